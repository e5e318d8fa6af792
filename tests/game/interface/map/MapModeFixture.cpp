/*
 * Builds a mission with a console and a map mode attached to its world, then plays pointer and key
 * input into the map. Clicks, drags and held keys all go through Frame, which remembers the last
 * mouse block so that the next frame can tell which buttons changed. Step moves the battle instead
 * and leaves that input state alone.
 */
#include "tests/game/interface/map/MapModeFixture.h"

#include "engine/core/MathTable.h"
#include "game/ai/AiPowerLoader.h"
#include "game/battle/SquadMember.h"
#include "game/units/Unit.h"
#include "platform/files/GamePath.h"

void MapModeFixture::SetUp() {
    InitMathTables();
    platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
    manager = std::make_unique<CMissionMgr>(nullptr, nullptr, nullptr, ".");
    world = manager->BuildMission(0, kFirstMission, nullptr);
    ASSERT_NE(world, nullptr);
    console = std::make_unique<ConsoleSystem>(world, ".");
    console->Init();
    map = std::make_unique<MapMode>(world, console.get());
    world->SetConsole(console.get());
    world->SetMapMode(map.get());
    map->Open(1);
    // The first battle frame fills the contact tables the marks read.
    world->Update();
}

// The world may be null if SetUp stopped at its assertion. Otherwise it must let go of the map and
// console before they are destroyed, and the manager goes last because both were built on its
// world.
void MapModeFixture::TearDown() {
    if (world) {
        world->SetMapMode(nullptr);
        world->SetConsole(nullptr);
    }
    map.reset();
    console.reset();
    manager.reset();
    platform::SetProgramFolder({});
}

void MapModeFixture::Frame(int32_t x, int32_t y, bool left, bool right, std::initializer_list<int> keys,
                           int32_t wheel) {
    MouseBlock mouse{};
    mouse.screenX = mouse.clientX = x;
    mouse.screenY = mouse.clientY = y;
    mouse.deltaZ = wheel;
    mouse.buttons[0] = left ? 1 : 0;
    mouse.buttons[1] = right ? 1 : 0;
    // A change is flagged on press and on release alike. In Click the first frame has button 1,
    // changed 1, and the second has button 0, changed 1, which is the release.
    for (int b = 0; b < 2; ++b) mouse.changed[b] = mouse.buttons[b] != last.buttons[b] ? 1 : 0;
    KeyboardBlock keyboard{};
    for (int key : keys) keyboard.keys[key] = 0x80;
    map->SetInput(&keyboard, &mouse);
    map->Update();
    last = mouse;
}

void MapModeFixture::Click(int32_t x, int32_t y) {
    Frame(x, y, true);
    Frame(x, y);
}

void MapModeFixture::RightClick(int32_t x, int32_t y) {
    Frame(x, y, false, true);
    Frame(x, y);
}

void MapModeFixture::Drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Frame(x0, y0, true);
    Frame((x0 + x1) / 2, (y0 + y1) / 2, true);
    Frame(x1, y1, true);
    Frame(x1, y1);
}

// Both buttons are passed as up, so a button still held from an earlier Frame is released in the
// first of these frames.
void MapModeFixture::Hold(int frames, std::initializer_list<int> keys) {
    for (int i = 0; i < frames; ++i) Frame(last.clientX, last.clientY, false, false, keys);
}

void MapModeFixture::Step(int frames) {
    for (int i = 0; i < frames; ++i) world->Update();
}

CUnit* MapModeFixture::UnitOf(int32_t slot) const { return map->MemberUnit(slot); }

// Gives null for an empty slot and also for a member whose controller is of another type.
CAiPowerLoader* MapModeFixture::AiOf(int32_t slot) const {
    const CSquadMember* member = world->GetMember(world->GetPlayerSquadIndex(), slot);
    return member ? dynamic_cast<CAiPowerLoader*>(member->GetController()) : nullptr;
}

void MapModeFixture::ScreenOf(const CUnit* unit, int32_t out[2]) const {
    map->WorldToScreen(unit->GetPosition().x, unit->GetPosition().z, out);
}
