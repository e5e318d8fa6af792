#pragma once
// A console over a hand-built battle: a world on a recording render context, the sample
// console pack in a program folder, a single-play squad whose member 0 is the player in a
// fake power loader, and an enemy unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "engine/core/MathTable.h"
#include "game/ai/AiMgr.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/ControllerSetup.h"
#include "game/battle/PlayerController.h"
#include "game/battle/SquadMgr.h"
#include "game/interface/ConsoleSystem.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/game/battle/BattleTestSupport.h"
#include "tests/support/TempFolder.h"

// A fake power loader whose limits and warning flags the tests set.
class ConsoleUnit : public FakeUnit {
public:
    using FakeUnit::FakeUnit;
    void SetMaxDurability(int32_t max) { Spec.MaxDurability = max; }
    void SetFlag(int32_t flag, bool on) { Warnings[flag] = on ? 1 : 0; }
    void SetSensorRange(float range) { Spec.SensorRange = range; }
    void SetName(const char* name) { std::snprintf(Spec.Name, sizeof Spec.Name, "%s", name); }
    uint8_t Flag(int32_t flag) const { return Warnings[flag]; }
};

class ConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The world with the squad and the console, Init run when asked (the pack written first
    // unless withoutPack).
    void Build(bool init = true, bool withoutPack = false);
    CSquad* AddSquad(int32_t type, int32_t country);
    ConsoleUnit* AddUnit(CSquadMember* member, int32_t side);
    // Called by Build before the mission is set up: more members and units.
    virtual void AddMembers() {}
    // One console update a frame, the world left as it is.
    void Updates(int count);

    CTempFolder temp;
    ContextFixture gfx;
    std::unique_ptr<CBattleWorld> world;
    std::unique_ptr<ConsoleSystem> console;
    int32_t playerSlot = 0;  // the player's member slot in the squad
    CSquad* squad = nullptr;
    ConsoleUnit* player = nullptr;
    ConsoleUnit* enemy = nullptr;
};
