#pragma once
// A flat battle map of 256 x 256 free cells (1024 units a side) for the controllers' line and
// steering checks: the height image goes to a temporary program folder, and the test blocks
// the cells it needs.
#include <gtest/gtest.h>

#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MapData.h"
#include "platform/files/GamePath.h"
#include "tests/game/battle/BattleMapFixture.h"
#include "tests/support/TempFolder.h"

namespace ai_test {

class FlatMap {
public:
    static constexpr int32_t kSide = 256;

    FlatMap() {
        platform::SetProgramFolder(folder.Path());
        folder.Write("Data/Map/Test/Landscape/Heightmap.raw",
                     HeightImage(kSide, [](int32_t, int32_t) { return uint16_t(0); }));
        data.SetMapFolder("Data\\Map\\Test");
        data.Environment().HeightScale = 65536.0f;
        data.SetGrid(kSide, kSide);
        loaded = map.Load(data, false);
    }
    ~FlatMap() { platform::SetProgramFolder({}); }

    // Blocks the cells and rebuilds the obstacle outlines that steering goes round.
    void Block(std::initializer_list<std::pair<int32_t, int32_t>> cells) {
        for (const auto& [col, row] : cells) map.GetCellPtrAt(col, row)->Flags |= CBattleMap::kSteepBits;
        map.BuildObstacleOutlines();
    }

    CTempFolder folder;
    CMapData data;
    CBattleMap map;
    bool loaded = false;
};

}  // namespace ai_test
