/*
 * Builds a small battle with a console over it for the interface tests. SetUp readies the math
 * tables, render context and program folder; Build then creates world, player, enemy and console
 * in that order, since each step uses pointers from the ones before.
 */
#include "tests/game/interface/ConsoleFixture.h"

#include "apps/mkdata/ConsoleImages.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/units/UnitMgr.h"
#include "platform/files/GamePath.h"

void ConsoleFixture::SetUp() {
    InitMathTables();
    ASSERT_TRUE(gfx.Initialize(ContextFixture::GameDesc()));
    platform::SetProgramFolder(temp.Path());
}

void ConsoleFixture::TearDown() {
    // The console holds a raw pointer to the world, so it goes first.
    console.reset();
    world.reset();
    platform::SetProgramFolder({});
}

void ConsoleFixture::Build(bool init, bool withoutPack) {
    if (!withoutPack) {
        std::filesystem::create_directories(temp.Path() / "Data");
        ASSERT_TRUE(WriteConsolePack(temp.Path() / "Data" / "Console.dat"));
    }
    world = std::make_unique<CBattleWorld>(gfx.context.get(), nullptr, nullptr, ".");
    squad = AddSquad(kSquadSingle, 0);
    // A test that wants another slot sets playerSlot before Build; with 1, slot 0 is free for
    // AddMembers.
    player = AddUnit(squad->GetMember(playerSlot), 0);
    ControllerSetup setup;
    setup.Kind = kControllerPlayer;
    setup.Squad = squad;
    setup.Member = squad->GetMember(playerSlot);
    setup.Unit = player;
    squad->GetMember(playerSlot)->AttachController(world->GetAiMgr()->CreatePlayerController(setup));
    // With a null member the enemy joins the unit manager but no squad.
    enemy = AddUnit(nullptr, 1);
    AddMembers();
    world->SetupMission(nullptr);
    console = std::make_unique<ConsoleSystem>(world.get(), ".");
    // Init's result is dropped, so Build continues even if it fails.
    if (init) console->Init();
    world->SetConsole(console.get());
}

CSquad* ConsoleFixture::AddSquad(int32_t type, int32_t country) {
    return world->GetSquadMgr()->CreateSquad(MakeSquadDesc(type, country));
}

ConsoleUnit* ConsoleFixture::AddUnit(CSquadMember* member, int32_t side) {
    auto* unit = new ConsoleUnit(side);
    world->GetUnitMgr()->AddUnit(unit);
    if (member) member->SetUnit(unit);
    return unit;
}

void ConsoleFixture::Updates(int count) {
    for (int i = 0; i < count; ++i) console->Update(false);
}
