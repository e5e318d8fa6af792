// The gun battery's AI on stand-in units: orders and the choice of target. Turret turning and
// firing need a battery model and are shown in the battle tests.
#include "tests/game/ai/air/AiAirTestSupport.h"

using namespace air_test;

// Each test takes a battery from the world's factory, gives it orders or writes contacts into its
// unit's table, and calls Update by hand. The choice of a target falls in the sixtieth update, so
// the tests run 60 or 61 of them before they look. Results are read from the controller and from
// the control block it sent to its unit. Cases of one loop share the world, and each new battery
// takes over slot 0 from the one before.
class BatteryAi : public AirAiTest {};

TEST_F(BatteryAi, OrdersOnlySetTheStateTheConsoleShows) {
    struct OrderCase {
        CMessage order;
        int32_t orderState;
    };
    const OrderCase cases[] = {
        {Order(kMsgFormation), kAiFormation},
        {Order(kMsgRoute, 7, {CVector3(8, 0, 8), CVector3(16, 0, 16)}), kAiRoute},
        {Order(kMsgRoute, 0), kAiRoute},
        {Order(kMsgRoute, -4), kAiRoute},
        {Order(kMsgStop), kAiHold},
        {Order(kMsgRetreat), kAiRetreat},
        {Order(kMsgEscort, 0), kAiEscort},
        {Order(kMsgDefend), kAiDefend},
        {Order(kMsgRadar), kAiRadar},
        {Order(kMsgJamming), kAiJamming},
        {Order(kMsgSupply), kAiSupply},
        {Order(kMsgAttackMode, 4), kAiNone},
        {Order(kMsgScan, 0), kAiNone},
    };
    for (const OrderCase& c : cases) {
        CAiGGHoudai* ai = AddBattery(CVector3(0, 0, 0));
        ai->HandleOrder(c.order);
        // A single update, far from the first think: it shows that an order alone neither wakes
        // the engage mode nor moves the battery.
        ai->Update();
        EXPECT_EQ(ai->GetOrderState(), c.orderState) << c.order.Code;
        EXPECT_EQ(ai->GetAttackMode(), CAiGGHoudai::kIdleMode) << c.order.Code;
        EXPECT_EQ(Sent(ai).Forward, 0.0f);
        EXPECT_EQ(Sent(ai).Turn, 0.0f);
        EXPECT_EQ(Sent(ai).Strafe, 0.0f);
    }
}

TEST_F(BatteryAi, AnAttackOrderWaitsForTheNextThink) {
    CAiGGHoudai* ai = AddBattery(CVector3(0, 0, 0));
    AirUnit* enemy = AddEnemy(ai, 100);
    // An attack order names its target by the index in the world's unit list, so the enemy must be
    // added before the order is made.
    ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(enemy)));
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
    EXPECT_EQ(UnitOf(ai)->GetTarget(), enemy);
    ai->Update();
    EXPECT_EQ(Sent(ai).RadarToggle, 0);  // the attack step does not run yet
    // Counts from 1 because one update has already run; the loop ends with the sixtieth.
    for (int i = 1; i < 60; ++i) ai->Update();
    EXPECT_EQ(ai->GetAttackMode(), CAiGGHoudai::kEngageMode);
    EXPECT_EQ(Sent(ai).RadarToggle, 1);
}

TEST_F(BatteryAi, AttackersComeFirstThenTheNearestDetectedUnit) {
    struct Contact {
        float distance;
        int32_t side;
        int32_t type;
        bool detected;
        bool attacker;
    };
    struct ChoiceCase {
        const char* what;
        std::vector<Contact> contacts;
        int32_t chosen;  // position in contacts, -1 none
    };
    const int32_t pl = kUnitPowerLoader;
    // An attacker at 400 beats a detected unit at 50. Between two attackers the place in the table
    // decides, not the distance, so 300 is taken before 100. In the last case the own unit and the
    // map object are marked as attackers and still do not count.
    const ChoiceCase cases[] = {
        {"attacker before a nearer detected unit", {{50, 0, pl, true, false}, {400, 0, pl, true, true}}, 1},
        {"the first attacker in the table", {{300, 0, pl, true, true}, {100, 0, pl, true, true}}, 0},
        {"nearest detected", {{300, 0, pl, true, false}, {100, 2, kUnitTank, true, false}}, 1},
        {"equal distances: the earlier entry", {{100, 0, pl, true, false}, {100, 0, pl, true, false}}, 0},
        {"undetected, own side and map objects are passed over",
         {{50, 0, pl, false, false}, {60, 1, pl, true, true}, {70, 0, kUnitMapObject, true, true}}, -1},
    };
    for (const ChoiceCase& c : cases) {
        CAiGGHoudai* ai = AddBattery(CVector3(0, 0, 0));
        std::vector<AirUnit*> units;
        for (const Contact& k : c.contacts) {
            AirUnit* u = AddEnemy(ai, k.distance, k.type, k.side);
            UnitContact& entry = EntryAbout(ai, u);
            entry.Detected = k.detected;
            entry.AttackedBy = k.attacker;
            entry.KnownToSquad = 0;  // the battery goes by its own sensing only
            units.push_back(u);
        }
        // Up to and including the first think, which chooses the target.
        for (int i = 0; i < 60; ++i) ai->Update();
        EXPECT_EQ(ai->GetTargetUnit(), c.chosen < 0 ? nullptr : units[size_t(c.chosen)]) << c.what;
        EXPECT_EQ(ai->GetOrderState(), c.chosen < 0 ? kAiNone : kAiAttack) << c.what;
    }
}

TEST_F(BatteryAi, ADeadTargetEndsTheAttackAndAStandInWithoutTurretNeverShoots) {
    CAiGGHoudai* ai = AddBattery(CVector3(0, 0, 0));
    // Loaded, with a range of 1000 against an enemy at 100 straight ahead, so neither ammo, range
    // nor direction is what keeps the battery from firing.
    TestWeapon gun(kWeaponTankCannon, 1000, 10);
    Arm(ai, 6, &gun);
    AirUnit* enemy = AddEnemy(ai, 100);
    // One update more than the first think needs, so an attack step is sure to have run.
    for (int i = 0; i < 61; ++i) ai->Update();
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
    EXPECT_EQ(Sent(ai).Strafe, 0.0f);
    EXPECT_EQ(Sent(ai).Fire, 0);
    enemy->SetAlive(false);
    // The loss is noticed in the very next update and does not wait for a think.
    ai->Update();
    EXPECT_EQ(ai->GetOrderState(), kAiNone);
}
