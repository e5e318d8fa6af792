#pragma once
// Map mode over the sample game's first mission (the player and three computer squad mates,
// enemies further off), without a window: the map is driven through its input blocks one
// frame at a time, as the battle scene drives it.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "engine/core/InputBlocks.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionMgr.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MapMode.h"

class CAiPowerLoader;
class CUnit;

class MapModeFixture : public ::testing::Test {
protected:
    static constexpr int32_t kFirstMission = 10;

    void SetUp() override;
    void TearDown() override;

    // One map frame with the pointer at (x, y), the buttons held as given and the keys down.
    void Frame(int32_t x, int32_t y, bool left = false, bool right = false, std::initializer_list<int> keys = {},
               int32_t wheel = 0);
    // Press and release on the same spot (two frames), and the same with the right button.
    void Click(int32_t x, int32_t y);
    void RightClick(int32_t x, int32_t y);
    // Press at one corner, move to the other, release there.
    void Drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Frames with the keys held and the pointer still.
    void Hold(int frames, std::initializer_list<int> keys);
    // World steps (the map's own frames do not move the battle).
    void Step(int frames);

    CUnit* UnitOf(int32_t slot) const;
    CAiPowerLoader* AiOf(int32_t slot) const;
    // Where the unit's mark sits on the screen now.
    void ScreenOf(const CUnit* unit, int32_t out[2]) const;

    std::unique_ptr<CMissionMgr> manager;
    CBattleWorld* world = nullptr;
    std::unique_ptr<ConsoleSystem> console;
    std::unique_ptr<MapMode> map;
    MouseBlock last{};
};
