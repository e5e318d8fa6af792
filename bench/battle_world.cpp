// One step of a single-player battle world with 128 units in 32 squads on a 512-sample map
// (2048 x 2048 units) with ridges: the contact tables with line of sight, the projectile and
// cartridge checks, scan sharing in the player's squad and every member's update, the units
// driving slowly across the map. Reported as microseconds per world step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "apps/unittool/ProbeUnit.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/units/UnitMgr.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kSide = 512;
constexpr int kSquads = kMaxUnits / kMissionSquadMembers;

// Ridges running diagonally, up to about 40 units high.
std::string RidgeImage() {
    std::string bytes(size_t(kSide) * kSide * 2, '\0');
    for (int row = 0; row < kSide; ++row) {
        for (int col = 0; col < kSide; ++col) {
            const double h = 20.0 + 20.0 * std::sin((col - row) * 0.021) * std::sin(col * 0.008 + 1.0);
            const auto sample = uint16_t(std::lround(h * 1000.0));
            bytes[(size_t(row) * kSide + col) * 2] = char(sample & 0xFF);
            bytes[(size_t(row) * kSide + col) * 2 + 1] = char(sample >> 8);
        }
    }
    return bytes;
}

// Squads of four inert members; the probe units join them after the set-up.
CMissionData MakeMission() {
    CMissionData mission;
    for (int s = 0; s < kSquads; ++s) {
        MissionSquad squad;
        std::snprintf(squad.Name, sizeof squad.Name, "Squad %d", s);
        squad.Type = s == 0 ? 0 : 5;
        squad.Country = s % 2;
        for (MissionMember& member : squad.Members) {
            member.ControllerKind = 0;
            member.Unit.Reg = -1;
        }
        mission.Squads().push_back(squad);
    }
    return mission;
}

struct Battle {
    Battle() {
        platform::SetProgramFolder(folder.Path());
        folder.Write("Data/Map/Ridges/Landscape/Heightmap.raw", RidgeImage());
        mapData.SetMapFolder("Data\\Map\\Ridges");
        mapData.Environment().HeightScale = 65536.0f / 1000.0f;
        map.Load(mapData, false);
        world = std::make_unique<CBattleWorld>(nullptr, nullptr, nullptr, ".");
        world->AttachMap(&map);
        world->SetupMission(&mission);
        AddUnits();
    }
    ~Battle() {
        world.reset();
        platform::SetProgramFolder({});
    }

    // An 8 x 16 grid 240 units apart, sensors of 600 units and 90 degrees, every eighth
    // radar on, each unit driving at 0.2 units a frame on its own heading.
    void AddUnits() {
        for (int i = 0; i < kMaxUnits; ++i) {
            CSquad* squad = world->GetSquadAt(i / kMissionSquadMembers);
            CSquadMember* member = squad->GetMember(i % kMissionSquadMembers);
            ProbeDesc desc;
            desc.position = CVector3(100.0f + float(i % 8) * 240.0f, 3.0f, 100.0f + float(i / 8) * 120.0f);
            desc.yawDegrees = float((i * 53) % 360);
            desc.sensorRange = 600.0f;
            desc.sensorDegrees = 90.0f;
            desc.radarRange = 1500.0f;
            desc.radarOn = i % 8 == 0;
            desc.squad = squad;
            desc.speed = 0.2f;
            auto* unit = new CProbeUnit(desc);
            unit->SetMap(&map);
            unit->PlaceModel();
            world->GetUnitMgr()->AddUnit(unit);
            unit->SetSquad(squad, member, squad->GetCountry());
            member->SetUnit(unit);
        }
    }

    CTempFolder folder;
    CMapData mapData;
    CMissionData mission = MakeMission();
    CBattleMap map;
    std::unique_ptr<CBattleWorld> world;
};

void BM_WorldStep128(benchmark::State& state) {
    Battle battle;
    for (auto _ : state) {
        battle.world->Update();
        benchmark::ClobberMemory();
    }
    state.counters["units"] = double(battle.world->GetUnitCount());
    state.counters["frame"] = double(battle.world->GetFrame());
}
BENCHMARK(BM_WorldStep128)->Unit(benchmark::kMicrosecond);

}  // namespace
