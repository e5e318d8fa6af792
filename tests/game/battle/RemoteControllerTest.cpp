// The remote player's input ring and the inert controller.
#include "BattleTestSupport.h"
#include "game/ai/AiMgr.h"
#include "game/battle/ControllerSetup.h"
#include "game/battle/NullController.h"
#include "game/battle/RemoteController.h"
#include "game/shell/InputRecorder.h"

namespace {

// Builds a state in which only the forward axis is set, so the Forward value in the unit's control
// block shows which pushed state reached it.
ActionState Input(float forward) {
    ActionState state{};
    state.forward = forward;
    return state;
}

class RemoteTest : public WorldTest {
protected:
    // Puts a remote controller on slot 1 of a network squad. The unit has to exist first, because
    // the setup hands its pointer to the factory.
    void SetUp() override {
        squad = AddSquad(kSquadNetHound, 1);
        unit = AddUnit(squad->GetMember(1), 1);
        ControllerSetup setup;
        setup.Kind = kControllerRemote;
        setup.Side = 1;
        setup.Squad = squad;
        setup.Member = squad->GetMember(1);
        setup.Unit = unit;
        setup.AiNumber = 4;
        remote = world.GetAiMgr()->CreateRemoteController(setup);
        // Attached controllers are deleted along with the world, so the fixture keeps a bare
        // pointer and must not delete it.
        squad->GetMember(1)->AttachController(remote);
    }

    CSquad* squad = nullptr;
    FakeUnit* unit = nullptr;
    CRemoteController* remote = nullptr;
};

TEST_F(RemoteTest, FactoryCopiesTheSetUp) {
    EXPECT_EQ(remote->GetKind(), kControllerRemote);
    EXPECT_EQ(remote->GetSide(), 1);
    EXPECT_EQ(remote->GetSquad(), squad);
    EXPECT_EQ(remote->GetMember(), squad->GetMember(1));
    EXPECT_EQ(remote->GetUnit(), unit);
    EXPECT_EQ(remote->GetAiNumber(), 4);
    EXPECT_EQ(remote->GetRefCount(), 1);
    EXPECT_EQ(remote->GetPlayer(), 0);
    remote->SetPlayer(3);
    EXPECT_EQ(remote->GetPlayer(), 3);
}

TEST_F(RemoteTest, EmptyRingAppliesNothing) {
    // The result tells whether a waiting state was applied. With nothing waiting the unit receives
    // no control block at all, not a neutral one.
    EXPECT_FALSE(remote->Update());
    EXPECT_EQ(unit->controls, 0);
    world.PushRemoteInput(squad->GetIndex(), 1, Input(1.0f));
    EXPECT_TRUE(remote->Update());
    EXPECT_FALSE(remote->Update());
    EXPECT_EQ(unit->controls, 1);
    EXPECT_EQ(unit->GetControl().Forward, 1.0f);
}

TEST_F(RemoteTest, OneStatePerFrameInPushOrder) {
    for (float f : {1.0f, -1.0f, 0.5f}) {
        world.PushRemoteInput(squad->GetIndex(), 1, Input(f));
    }
    // Each world update takes a single state from the ring. The fourth update finds it empty, so
    // the count stays at 3 and the last block is not sent again.
    for (float f : {1.0f, -1.0f, 0.5f}) {
        world.Update();
        EXPECT_EQ(unit->GetControl().Forward, f);
    }
    EXPECT_EQ(unit->controls, 3);
    world.Update();
    EXPECT_EQ(unit->controls, 3);
}

TEST_F(RemoteTest, RingWrapsAt128) {
    // Pushing exactly kRingSize states brings the ring back to where it looks empty, so fewer than
    // 128 may wait at a time or the whole backlog is lost.
    for (int i = 0; i < CRemoteController::kRingSize; ++i) {
        remote->PushInput(Input(1.0f));
    }
    EXPECT_FALSE(remote->Update());  // 128 waiting states look like none

    for (int round = 0; round < 3; ++round) {  // across the wrap, order holds
        // A round of 100 fits in the ring, but three rounds make 300 pushes over 128 places.
        // Counted from the first round, state 28 of the second and state 56 of the third land on
        // the starting place again.
        for (int i = 0; i < 100; ++i) {
            remote->PushInput(Input(static_cast<float>(i)));
        }
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(remote->Update());
            ASSERT_EQ(unit->GetControl().Forward, static_cast<float>(i));
        }
        EXPECT_FALSE(remote->Update());
    }
}

TEST_F(RemoteTest, BlockFromActionsWithoutTargetKeys) {
    ActionState state{};
    state.mouseY = 0.25f;
    state.mouseX = -0.5f;
    state.forward = -1.0f;
    state.strafe = 1.0f;
    state.actions[4] = state.actions[5] = state.actions[8] = state.actions[9] = 1;
    state.actions[10] = state.actions[11] = 1;
    CUnit* enemy = AddLooseUnit(0);
    // The unit needs a known enemy here; without one, the null target checked below would prove
    // nothing about remote input.
    unit->Know(0, enemy, 10.0f);
    // The expected WeaponSelect[2] comes from this selection: the pushed state carries no weapon
    // number of its own.
    unit->SetSelected(2);
    remote->PushInput(state);
    ASSERT_TRUE(remote->Update());
    const ControlBlock& c = unit->GetControl();
    EXPECT_EQ(c.Forward, -1.0f);
    EXPECT_EQ(c.Turn, -0.5f);
    EXPECT_EQ(c.Pitch, 0.25f);
    EXPECT_EQ(c.Strafe, 1.0f);
    EXPECT_EQ(c.Dash, 1);
    EXPECT_EQ(c.Fire, 1);
    EXPECT_EQ(c.RangeCycle, 1);
    EXPECT_EQ(c.RadarToggle, 1);
    EXPECT_EQ(c.WeaponSelect[2], 1);
    EXPECT_EQ(unit->GetTarget(), nullptr);

    // With only action 7 set, the selection moves to the unit's nextWeapon. Entry 2 must drop back
    // to 0, so nothing of the previous block's selection may linger.
    state = ActionState{};
    state.actions[7] = 1;
    unit->nextWeapon = 5;
    remote->PushInput(state);
    remote->Update();
    EXPECT_EQ(unit->GetControl().WeaponSelect[2], 0);
    EXPECT_EQ(unit->GetControl().WeaponSelect[5], 1);
}

TEST_F(RemoteTest, WithoutUnitNothingIsConsumed) {
    remote->SetUnit(nullptr);
    remote->PushInput(Input(1.0f));
    // True does not mean that a state was taken: without a unit the state stays in the ring, and
    // the update after SetUnit still finds and applies it.
    EXPECT_TRUE(remote->Update());
    remote->SetUnit(unit);
    EXPECT_TRUE(remote->Update());
    EXPECT_EQ(unit->controls, 1);
}

TEST_F(RemoteTest, PushRemoteInputReachesOnlyRemoteControllers) {
    CSquadMember* inert = squad->GetMember(2);
    FakeUnit* inertUnit = AddUnit(inert, 1);
    ControllerSetup setup;
    setup.Unit = inertUnit;
    inert->AttachController(world.GetAiMgr()->CreateNullController(setup));

    // The result does not say that the input arrived. An inert controller and an unknown squad
    // both give true, and only a member without a controller gives false. The zero counts below
    // also show that nothing strayed into slot 1's ring.
    EXPECT_TRUE(world.PushRemoteInput(squad->GetIndex(), 2, Input(1.0f)));
    EXPECT_FALSE(world.PushRemoteInput(squad->GetIndex(), 3, Input(1.0f)));  // no controller
    EXPECT_TRUE(world.PushRemoteInput(9, 1, Input(1.0f)));                   // no such squad
    world.Update();
    EXPECT_EQ(inertUnit->controls, 0);
    EXPECT_EQ(unit->controls, 0);
}

TEST_F(WorldTest, InertControllerDrivesNothingAndIgnoresOrders) {
    CSquad* squad = AddSquad(7, 0);
    FakeUnit* unit = AddUnit(squad->GetMember(0), 0);
    ControllerSetup setup;
    setup.Side = 0;
    setup.Squad = squad;
    setup.Member = squad->GetMember(0);
    setup.Unit = unit;
    CNullController* inert = world.GetAiMgr()->CreateNullController(setup);
    squad->GetMember(0)->AttachController(inert);
    EXPECT_EQ(inert->GetKind(), kControllerInert);

    CMessage order;
    order.Destination = 0x01;
    for (int32_t code : {kMsgRoute, kMsgAttack, kMsgStop, kMsgRadar}) {
        order.Code = code;
        world.DeliverMessage(-1, -1, order);
    }
    // The orders are delivered before these frames, so any effect on the controls would show up in
    // them. The unit itself still updates each frame and its member counts as active.
    for (int i = 0; i < 3; ++i) {
        world.Update();
    }
    EXPECT_EQ(unit->controls, 0);
    EXPECT_EQ(unit->updates, 3);
    EXPECT_EQ(squad->GetMember(0)->GetStatus(), kStatusActive);
    const unsigned char zero[sizeof(ControlBlock)] = {};
    // Comparing the bytes of the whole block covers every control, not just the ones an order
    // would be expected to change.
    EXPECT_EQ(std::memcmp(&unit->GetControl(), zero, sizeof(ControlBlock)), 0);
}

}  // namespace
