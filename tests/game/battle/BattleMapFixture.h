#pragma once
// A battle map on a terrain written into a temporary program folder: the height image at
// Data/Map/Test/Landscape/Heightmap.raw and a map data object naming that folder.
#include "game/battle/BattleMap.h"
#include "game/battle/MapData.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

// Heights (0-65535) of a side x side image, by file row and column.
inline std::string HeightImage(int32_t side, const std::function<uint16_t(int32_t, int32_t)>& sample) {
    std::string bytes(size_t(side) * size_t(side) * 2, '\0');
    for (int32_t fr = 0; fr < side; ++fr) {
        for (int32_t c = 0; c < side; ++c) {
            uint16_t s = sample(fr, c);
            bytes[(size_t(fr) * side + c) * 2] = char(s & 0xFF);
            bytes[(size_t(fr) * side + c) * 2 + 1] = char(s >> 8);
        }
    }
    return bytes;
}

class BattleMapFixture : public ::testing::Test {
protected:
    static constexpr int32_t kSide = 256;

    void SetUp() override {
        platform::SetProgramFolder(folder.Path());
        data.SetMapFolder("Data\\Map\\Test");
        data.Environment().HeightScale = 65536.0f;  // a sample is its height in units
    }
    void TearDown() override { platform::SetProgramFolder({}); }

    void WriteTerrain(const std::string& image) { folder.Write("Data/Map/Test/Landscape/Heightmap.raw", image); }
    void WriteFlatTerrain(int32_t side = kSide) {
        WriteTerrain(HeightImage(side, [](int32_t, int32_t) { return uint16_t(0); }));
    }

    // A flat terrain with a free cell grid of the terrain's size in the data.
    bool LoadFlat() {
        WriteFlatTerrain();
        data.SetGrid(kSide, kSide);
        return map.Load(data, false);
    }

    void Block(int32_t col, int32_t row) { map.GetCellPtrAt(col, row)->Flags |= CBattleMap::kSteepBits; }
    void SetHeight(int32_t col, int32_t row, int32_t height) { map.GetCellPtrAt(col, row)->Height = height; }

    CTempFolder folder;
    CMapData data;
    CBattleMap map;
};
