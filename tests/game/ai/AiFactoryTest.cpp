// The AI manager's choice of controller for every controller kind and unit type, and what the
// AI factories copy into the controllers they make.
#include <string>

#include "game/ai/AiCombatHeri.h"
#include "game/ai/AiGGHoudai.h"
#include "game/ai/AiTank.h"
#include "game/battle/NullController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/RemoteController.h"
#include "tests/game/ai/AiLoaderTestSupport.h"

namespace {

// Runs the AI manager's CreateController over a table of controller kinds and unit types and
// compares the class of each result, told by ClassOf through dynamic_cast, with the expected name.
// AI controllers are also checked for the squad, member, number and setting placed in the
// ControllerSetup. A second test looks at a new power loader AI before any order and after one
// Update. Both tests release what they were given while the unit it was made for is still alive.
constexpr int32_t kNoUnit = -1;

// The class a controller is: "inert", "player", "remote" or the AI class's name.
std::string ClassOf(const CUnitController* c) {
    if (!c) return "none";
    // A dynamic_cast also matches derived classes, so a class that derives from another in this
    // chain has to be tested before its base.
    if (dynamic_cast<const CAiPowerLoader*>(c)) return "CAiPowerLoader";
    if (dynamic_cast<const CAiTank*>(c)) return "CAiTank";
    if (dynamic_cast<const CAiWheelVehicle*>(c)) return "CAiWheelVehicle";
    if (dynamic_cast<const CAiTrack*>(c)) return "CAiTrack";
    if (dynamic_cast<const CAiTrain*>(c)) return "CAiTrain";
    if (dynamic_cast<const CAiCombatHeri*>(c)) return "CAiCombatHeri";
    if (dynamic_cast<const CAiGGHoudai*>(c)) return "CAiGGHoudai";
    if (dynamic_cast<const CPlayerController*>(c)) return "player";
    if (dynamic_cast<const CRemoteController*>(c)) return "remote";
    if (dynamic_cast<const CNullController*>(c)) return "inert";
    return "unknown";
}

// One row: the setup's kind and unit type, and the ClassOf name expected. With kNoUnit the setup
// gets a null unit, and "none" stands for a null result.
struct FactoryCase {
    int32_t kind;
    int32_t unitType;
    const char* made;
};

}  // namespace

class AiFactory : public WorldTest {};

TEST_F(AiFactory, EachKindAndUnitTypeGetsItsController) {
    std::vector<FactoryCase> cases = {
        {kControllerInert, kUnitTank, "inert"},
        {kControllerPlayer, kUnitPowerLoader, "player"},
        {kControllerRemote, kUnitPowerLoader, "remote"},
        {kControllerAi, kNoUnit, "none"},
        {7, kUnitPowerLoader, "none"},
        {kControllerAi, 0, "CAiPowerLoader"},
        {kControllerAi, 1, "CAiTank"},
        {kControllerAi, 2, "CAiTank"},
        {kControllerAi, 3, "CAiWheelVehicle"},
        {kControllerAi, 4, "CAiTank"},
        {kControllerAi, 5, "CAiTrack"},
        {kControllerAi, 6, "CAiGGHoudai"},
        {kControllerAi, 8, "CAiWheelVehicle"},
        {kControllerAi, 13, "CAiTrain"},
        {kControllerAi, 18, "CAiCombatHeri"},
    };
    // With the AI rows above, these cover unit types 0 to 24 once each; a type without an AI class
    // still yields a controller, not null.
    for (int32_t type : {7, 9, 10, 11, 12, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24}) {
        cases.push_back({kControllerAi, type, "inert"});
    }
    CSquad* squad = AddSquad(1, 0);
    for (const FactoryCase& c : cases) {
        FakeUnit unit(0, c.unitType < 0 ? 0 : c.unitType);
        ControllerSetup setup;
        setup.Kind = c.kind;
        setup.Squad = squad;
        setup.Member = squad->GetMember(1);
        setup.Unit = c.unitType == kNoUnit ? nullptr : &unit;
        setup.AiNumber = 3;
        setup.AiSetting = -1;
        CUnitController* made = world.GetAiMgr()->CreateController(setup);
        EXPECT_EQ(ClassOf(made), c.made) << c.kind << " / " << c.unitType;
        // The cast gives null for a null result as well as for a controller outside CAiBase, so
        // those rows check the class name alone.
        if (const auto* ai = dynamic_cast<const CAiBase*>(made)) {
            EXPECT_EQ(ai->GetAiSetting(), -1) << c.made;
            EXPECT_EQ(ai->GetKind(), kControllerAi) << c.made;
            EXPECT_EQ(ai->GetSquad(), squad) << c.made;
            EXPECT_EQ(ai->GetMember(), squad->GetMember(1)) << c.made;
            EXPECT_EQ(ai->GetAiNumber(), 3) << c.made;
        }
        if (made) made->Release();
    }
}

TEST_F(AiFactory, ANewPowerLoaderAiStandsReadyForOrders) {
    CSquad* squad = AddSquad(1, 0);
    FakeUnit unit(0);
    ControllerSetup setup;
    setup.Kind = kControllerAi;
    setup.Squad = squad;
    setup.Member = squad->GetMember(0);
    setup.Unit = &unit;
    // The static_cast is unchecked: it relies on a FakeUnit built without a type getting a power
    // loader AI.
    auto* ai = static_cast<CAiPowerLoader*>(world.GetAiMgr()->CreateController(setup));
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->GetOrderState(), kAiNone);
    EXPECT_EQ(ai->GetTaskState(), kAiNone);
    EXPECT_EQ(ai->GetAttackMode(), kAttackNormal);
    EXPECT_EQ(ai->GetWeaponPreference(), 0);
    EXPECT_EQ(ai->GetMovePhase(), kPhaseIdle);
    // The caller holds the sole reference, so the single Release at the end drops the last one.
    EXPECT_EQ(ai->GetRefCount(), 1);
    // Standing: every frame hands the unit a block with no action in it.
    ai->Update();
    // The count proves that Update delivered a block, so the zeros below are read from it.
    EXPECT_EQ(unit.controls, 1);
    EXPECT_EQ(unit.GetControl().Forward, 0.0f);
    EXPECT_EQ(unit.GetControl().Turn, 0.0f);
    EXPECT_EQ(unit.GetControl().Fire, 0);
    ai->Release();
}
