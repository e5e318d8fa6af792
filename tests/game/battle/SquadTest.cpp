// Squads and members: creation, status codes, switching units on and off, shared
// detections, crew skills and ownership of the controllers.
#include "BattleTestSupport.h"

TEST_F(WorldTest, CreateSquadGivesFourMembersInSlotOrder) {
    // Takes index 0, so the squad under test must get 1 and a wrong constant 0 would be noticed.
    AddSquad(0, 0);
    CSquad* squad = world.GetSquadMgr()->CreateSquad(MakeSquadDesc(3, 1, "Hound"));
    EXPECT_EQ(squad->GetIndex(), 1);
    EXPECT_EQ(world.GetSquadCount(), 2);
    EXPECT_EQ(world.GetSquadAt(1), squad);
    EXPECT_EQ(squad->GetType(), 3);
    EXPECT_EQ(squad->GetCountry(), 1);
    EXPECT_STREQ(squad->GetName(), "Hound");
    EXPECT_EQ(squad->GetFormation(), 0);
    int32_t slot = 0;
    // The linked list and GetMember must lead to the same four objects in the same order; slots
    // outside 0 to 3 give null.
    for (auto* m = squad->GetFirstMember(); m; m = static_cast<CSquadMember*>(m->GetNext()), ++slot) {
        EXPECT_EQ(m->GetSlot(), slot);
        EXPECT_EQ(m->GetSquad(), squad);
        EXPECT_EQ(m->GetCountry(), 1);
        EXPECT_EQ(m->GetStatus(), 0);
        EXPECT_EQ(m->GetController(), nullptr);
        EXPECT_EQ(m->GetUnit(), nullptr);
        EXPECT_EQ(squad->GetMember(slot), m);
    }
    EXPECT_EQ(slot, 4);
    EXPECT_EQ(squad->GetMember(-1), nullptr);
    EXPECT_EQ(squad->GetMember(4), nullptr);
    EXPECT_EQ(world.GetSquadAt(2), nullptr);
}

TEST(MemberStatus, FromAiOrderState) {
    const struct {
        // The second argument, 9 here, comes back for states that have no status of their own: 11,
        // 13 and -1. Among the others, 0, 1 and 5 give one more than the state, while 6 and 10
        // give two more.
        int32_t state, status;
    } cases[] = {{0, 1}, {1, 2}, {5, 6}, {6, 8}, {10, 12}, {11, 9}, {13, 9}, {-1, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(CSquadMember::StatusFromOrderState(c.state, 9), c.status) << c.state;
    }
}

TEST_F(WorldTest, MemberUpdateSetsStatusAndRunsControllerOnlyWhileAlive) {
    CSquad* squad = AddSquad(7, 0);
    CSquadMember* ai = squad->GetMember(0);
    CSquadMember* other = squad->GetMember(1);
    CSquadMember* empty = squad->GetMember(2);
    auto* brain = new FakeAi(&world);
    ai->AttachController(brain);
    auto* recorder = new RecordingController(&world, kControllerRemote);
    other->AttachController(recorder);
    empty->AttachController(new RecordingController(&world));
    FakeUnit* aiUnit = AddUnit(ai, 0);
    FakeUnit* otherUnit = AddUnit(other, 0);

    // The three members differ in what sets their status: an AI's order state 6 becomes 8, another
    // controller's living unit is simply active, and a member without a unit stays at 0 despite
    // its controller.
    brain->SetOrderState(6);
    squad->Update();
    EXPECT_EQ(ai->GetStatus(), 8);
    EXPECT_EQ(other->GetStatus(), kStatusActive);
    EXPECT_EQ(empty->GetStatus(), 0);
    EXPECT_EQ(recorder->updates, 1);
    EXPECT_EQ(otherUnit->updates, 1);

    // State 12 has no status of its own, so the member keeps the 8 it had.
    brain->SetOrderState(12);
    squad->Update();
    EXPECT_EQ(ai->GetStatus(), 8);

    // Switched off with durability left: out of action, the controller rests, the unit runs.
    CMessage off;
    off.Code = kMsgSwitchOff;
    other->Deliver(off);
    EXPECT_FALSE(otherUnit->IsAlive());
    EXPECT_FALSE(otherUnit->visible);
    squad->Update();
    EXPECT_EQ(other->GetStatus(), kStatusOutOfAction);
    // The controller ran in the first two updates only, while the unit ran in all three. The empty
    // order list shows that the member handles the switch itself and does not pass it on.
    EXPECT_EQ(recorder->updates, 2);
    EXPECT_EQ(otherUnit->updates, 3);
    EXPECT_TRUE(recorder->orders.empty());

    // The unit is still switched off; durability alone decides between out of action and
    // destroyed.
    otherUnit->SetDurability(0);
    squad->Update();
    EXPECT_EQ(other->GetStatus(), kStatusDestroyed);

    CMessage on;
    on.Code = kMsgSwitchOn;
    // Switching on brings back even a member that was already counted as destroyed.
    other->Deliver(on);
    EXPECT_TRUE(otherUnit->IsAlive());
    EXPECT_TRUE(otherUnit->visible);
    squad->Update();
    EXPECT_EQ(other->GetStatus(), kStatusActive);
    EXPECT_EQ(aiUnit->updates, 5);
}

TEST_F(WorldTest, DeliverPassesEveryOtherCodeToTheController) {
    CSquad* squad = AddSquad(7, 0);
    auto* recorder = new RecordingController(&world);
    squad->GetMember(3)->AttachController(recorder);
    CMessage message;
    for (int32_t code : {0, 1, 9, 10, 11, 12, 25, 26}) {
        message.Code = code;
        squad->GetMember(3)->Deliver(message);  // no unit: codes 10 and 11 do nothing
    }
    // Of the eight codes, 10 and 11 are held back, so 0, 1, 9, 12, 25 and 26 arrive, and 12 stands
    // at index 3.
    ASSERT_EQ(recorder->orders.size(), 6u);
    EXPECT_EQ(recorder->orders[3].Code, 12);
    squad->GetMember(2)->Deliver(message);  // no controller
}

TEST_F(WorldTest, DetectionsAreSharedAmongLivingMembers) {
    CSquad* squad = AddSquad(7, 0);
    FakeUnit* seer = AddUnit(squad->GetMember(0), 0);
    FakeUnit* mate = AddUnit(squad->GetMember(1), 0);
    FakeUnit* dead = AddUnit(squad->GetMember(2), 0);
    // A dead member neither gives nor receives: its own find at index 6 reaches nobody, and index
    // 5 is not passed to it.
    dead->SetAlive(false);
    seer->GetContacts()[5].Detected = 1;
    dead->GetContacts()[6].Detected = 1;

    squad->ShareDetections();
    EXPECT_EQ(seer->GetContacts()[5].KnownToSquad, 1);
    EXPECT_EQ(mate->GetContacts()[5].KnownToSquad, 1);
    EXPECT_EQ(dead->GetContacts()[5].KnownToSquad, 0);
    EXPECT_EQ(mate->GetContacts()[6].KnownToSquad, 0);
    EXPECT_EQ(mate->GetContacts()[4].KnownToSquad, 0);
}

TEST_F(WorldTest, DetectionsAreSharedAtEveryContactIndex) {
    CSquad* squad = AddSquad(7, 0);
    FakeUnit* members[kSquadSlots];
    for (int32_t slot = 0; slot < kSquadSlots; ++slot) members[slot] = AddUnit(squad->GetMember(slot), 0);
    struct Case {
        int seer;
        int index;
    };
    // The indices cover both ends of the contact table and the places around 64, so sharing that
    // works in blocks and drops an edge would fail. Each slot finds at least one of them, and the
    // finder itself must be marked as well.
    const Case cases[] = {{3, 0}, {0, 1}, {2, 63}, {1, 64}, {3, 65}, {0, 126}, {2, kMaxUnits - 1}};
    for (const Case& c : cases) members[c.seer]->GetContacts()[c.index].Detected = 1;

    squad->ShareDetections();
    for (int i = 0; i < kMaxUnits; ++i) {
        bool detected = false;
        for (const Case& c : cases) detected = detected || c.index == i;
        for (FakeUnit* member : members) {
            EXPECT_EQ(member->GetContacts()[i].KnownToSquad, detected ? 1 : 0) << "index " << i;
        }
    }
}

TEST_F(WorldTest, CrewSkillFactorsGoToCountryZeroPowerLoadersOnAttach) {
    const int32_t skills[kSkillValues] = {0, 50, 100, 75, 25, 60};
    auto attach = [&](int32_t country, int32_t type) {
        CSquad* squad = AddSquad(7, country);
        FakeUnit* unit = AddUnit(squad->GetMember(0), country, type);
        auto* controller = new RecordingController(&world);
        // Skills and unit must both be in place before attaching, because that is when the factors
        // are handed to the unit.
        controller->SetSkills(skills);
        squad->GetMember(0)->AttachController(controller);
        return unit;
    };
    FakeUnit* loader = attach(0, kUnitPowerLoader);
    // The factor is 0.8 + 0.004 * skill: 0 gives 0.8, 50 gives 1.0, 60 gives 1.04 and 100 gives
    // 1.2.
    const std::vector<float> expected = {0.8f, 1.0f, 1.2f, 1.1f, 0.9f, 1.04f};
    ASSERT_EQ(loader->crewSkills.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(loader->crewSkills[i], expected[i]) << i;
    }
    // Both conditions are needed: a power loader of country 1 and a country 0 unit of another type
    // receive no factors.
    EXPECT_TRUE(attach(1, kUnitPowerLoader)->crewSkills.empty());
    EXPECT_TRUE(attach(0, 1)->crewSkills.empty());
}

TEST(SquadOwnership, DestroyingTheWorldDeletesEveryControllerOnce) {
    // The counter is static and other tests destroy such controllers too, so it has to start again
    // from zero.
    RecordingController::destroyed = 0;
    {
        CBattleWorld world(nullptr, nullptr, nullptr, "");
        for (int s = 0; s < 2; ++s) {
            CSquad* squad = world.GetSquadMgr()->CreateSquad(MakeSquadDesc(7, s));
            for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
                squad->GetMember(slot)->AttachController(new RecordingController(&world));
            }
        }
    }
    // Two squads of four slots make 8. The world has left its scope by now, and a controller that
    // was leaked or deleted twice would change the count.
    EXPECT_EQ(RecordingController::destroyed, 8);
}
