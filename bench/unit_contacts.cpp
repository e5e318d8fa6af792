// The contact update of a full battle: 128 units spread over a 1024-sample terrain with hills
// (4096 x 4096 units), with sensors of 600 units and 90 degrees, a few radars, and the line of
// sight walked over the cell heights for every contact inside a sensor cone. Reported as
// microseconds per battle frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "apps/unittool/ProbeUnit.h"
#include "game/battle/BattleMap.h"
#include "game/battle/MapData.h"
#include "game/units/UnitMgr.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kSide = 1024;

// Rolling hills up to about 60 units high.
std::string HillImage() {
    std::string bytes(size_t(kSide) * kSide * 2, '\0');
    for (int row = 0; row < kSide; ++row) {
        for (int col = 0; col < kSide; ++col) {
            double h = 30.0 + 15.0 * std::sin(col * 0.05) * std::cos(row * 0.037) + 15.0 * std::sin((col + row) * 0.013);
            uint16_t sample = uint16_t(std::lround(h * 1000.0));
            bytes[(size_t(row) * kSide + col) * 2] = char(sample & 0xFF);
            bytes[(size_t(row) * kSide + col) * 2 + 1] = char(sample >> 8);
        }
    }
    return bytes;
}

struct Battle {
    Battle() {
        platform::SetProgramFolder(folder.Path());
        folder.Write("Data/Map/Hills/Landscape/Heightmap.raw", HillImage());
        data.SetMapFolder("Data\\Map\\Hills");
        data.Environment().HeightScale = 65536.0f / 1000.0f;  // a sample of 1000 is one unit
        map.Load(data, false);
        units = std::make_unique<UnitMgr>(UnitMgrLinks{.baseDirectory = "."});
        units->SetMap(&map);
        // 16 x 8 units, 256 by 512 apart with a little scatter over the whole map, headings
        // turning by 37 degrees; two squads.
        for (int i = 0; i < kMaxUnits; ++i) {
            ProbeDesc desc;
            const float scatter = float((i * 97) % 100);
            desc.position = CVector3(128.0f + float(i % 16) * 256.0f + scatter, 3.0f,
                                     256.0f + float(i / 16) * 512.0f - scatter);
            desc.yawDegrees = float((i * 37) % 360);
            desc.sensorRange = 600.0f;
            desc.sensorDegrees = 90.0f;
            desc.radarRange = 1500.0f;
            desc.radarOn = i % 8 == 0;
            desc.squad = reinterpret_cast<CSquad*>(uintptr_t(i % 2 ? 0x1000 : 0x2000));  // compared only
            auto* unit = new CProbeUnit(desc);
            unit->SetMap(&map);
            unit->PlaceModel();
            units->AddUnit(unit);
        }
    }
    ~Battle() { platform::SetProgramFolder({}); }

    CTempFolder folder;
    CMapData data;
    CBattleMap map;
    std::unique_ptr<UnitMgr> units;
};

void BM_ContactUpdate128(benchmark::State& state) {
    Battle battle;
    for (auto _ : state) {
        battle.units->UpdateContacts();
        benchmark::ClobberMemory();
    }
    int detected = 0;
    for (int i = 0; i < battle.units->GetCount(); ++i) {
        const UnitContact* table = battle.units->GetAt(i)->GetContacts();
        for (int j = 0; j < kMaxUnits; ++j) detected += table[j].Detected;
    }
    state.counters["detected"] = detected;
}
BENCHMARK(BM_ContactUpdate128)->Unit(benchmark::kMicrosecond);

}  // namespace
