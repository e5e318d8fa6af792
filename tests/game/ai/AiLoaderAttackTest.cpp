// The power loader's attack: a target beyond the reach of every weapon it would pick keeps no
// distance (no weapon chosen, no class to keep the distance of), and a loader with nothing left
// to fire attacks on, never firing, until its target is gone; then its standing order resumes.
// An attack order is refused only when no weapon it carries has a round left: the rounds of a
// probe launcher, a sensor, a spare magazine or hand grenades count too, though the attack never
// fires them.
#include <memory>
#include <vector>

#include "tests/game/ai/AiArmedLoaderSupport.h"

namespace {

struct Carried {
    int32_t type;
    uint32_t ammo;
};

}  // namespace

class LoaderAttack : public ArmedLoader {};

TEST_F(LoaderAttack, ATargetBeyondEveryWeaponsReachKeepsNoDistance) {
    struct ReachCase {
        const char* what;
        std::vector<int32_t> types;  // weapons, in slots 1, 2, ...
        int32_t preference;          // the weapon preference of an attack-mode order
        float distance;
        float move;
    };
    const ReachCase cases[] = {
        {"a rifle out of reach", {kWeaponAssaultRifle}, 0, 900.0f, 0.0f},
        {"a rifle just out of reach", {kWeaponAssaultRifle}, 0, 601.0f, 0.0f},
        {"a rifle just within reach closes in to its class's distance", {kWeaponAssaultRifle}, 0, 599.0f, 1.0f},
        {"out of reach of rifle and missiles alike", {kWeaponAssaultRifle, kWeaponShoulderMissile}, 0, 2000.0f, 0.0f},
        {"within reach the weapon class's distance is kept", {kWeaponAssaultRifle}, 0, 155.0f, 0.0f},
        {"long range preferred, only a rifle, out of its reach: the long range's distance is kept", {kWeaponAssaultRifle}, 3,
         2000.0f, 1.0f},
        {"a sniper rifle, which the normal attack never picks, draws no one nearer", {kWeaponSniperRifle}, 0, 2000.0f, 0.0f},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<Gun>> owned;
        std::vector<Gun*> guns;
        for (int32_t type : c.types) {
            owned.push_back(std::make_unique<Gun>(type, type == kWeaponShoulderMissile ? 1500.0f : kRifleRange));
            guns.push_back(owned.back().get());
        }
        CAiPowerLoader* ai = Armed(1, CVector3(100, 0, 100), guns);
        FakeUnit* enemy = EnemyAhead(ai, c.distance);
        ai->HandleOrder(Order(kMsgAttackMode, c.preference));
        ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(enemy)));
        ai->Update();
        EXPECT_EQ(ai->GetOrderState(), kAiAttack);
        EXPECT_EQ(ai->GetControl()->Forward, c.move);
        Disarm(ai);
    }
}

TEST_F(LoaderAttack, ALoaderWithNothingLeftToFireAttacksOnUntilItsTargetIsGone) {
    struct DryCase {
        const char* what;
        CMessage standing;  // the order before the fight
        int32_t orderWhileDry;
        int32_t orderAfter;  // once the target is gone
    };
    const DryCase cases[] = {
        {"in formation: the attack is a task, the formation rejoined after it", Order(kMsgFormation), kAiFormation, kAiFormation},
        {"escorting: the attack is a task, the escort taken up after it", Order(kMsgEscort, 0), kAiEscort, kAiEscort},
        {"holding, which the attack replaced: stands without an order after it", Order(kMsgStop), kAiAttack, kAiNone},
    };
    for (const DryCase& c : cases) {
        SCOPED_TRACE(c.what);
        AddLoader(0, CVector3(100, 0, 400));  // the leader, and the escorted unit
        Gun rifle(kWeaponAssaultRifle, kRifleRange);
        Gun probe(kWeaponProbe, 800.0f);  // rounds the attack never fires
        CAiPowerLoader* ai = Armed(1, CVector3(150, 0, 100), {&rifle, &probe});
        FakeUnit* enemy = EnemyAhead(ai, 300);
        ai->HandleOrder(c.standing);
        ai->Think();
        ASSERT_EQ(ai->GetActiveState(), kAiAttack);
        ai->Update();
        EXPECT_EQ(ai->GetControl()->Fire, 1) << "fights while it has rounds";

        rifle.SetAmmo(0);
        for (int frame = 0; frame < 180; ++frame) {
            ai->Update();
            EXPECT_EQ(ai->GetControl()->Fire, 0);
            EXPECT_EQ(ai->GetActiveState(), kAiAttack) << "frame " << frame;
        }
        EXPECT_EQ(ai->GetOrderState(), c.orderWhileDry);

        enemy->SetAlive(false);
        ai->Update();
        EXPECT_EQ(ai->GetOrderState(), c.orderAfter);
        EXPECT_EQ(ai->GetTaskState(), kAiNone);
        Disarm(ai);
        ai->ForgetUnit(enemy);
        UnitOf(ai)->SetTarget(nullptr);
    }
}

TEST_F(LoaderAttack, AnAttackOrderIsRefusedOnlyWhenNoWeaponHasARoundLeft) {
    const struct {
        const char* what;
        std::vector<Carried> weapons;  // in slots 1, 2, ...
        bool attacks;
    } rows[] = {
        {"a probe launcher's rounds alone", {{kWeaponProbe, 5}}, true},
        {"an empty probe launcher and an empty rifle", {{kWeaponProbe, 0}, {kWeaponAssaultRifle, 0}}, false},
        {"no weapon", {}, false},
        {"a probe launcher and one rifle round", {{kWeaponProbe, 5}, {kWeaponAssaultRifle, 1}}, true},
        {"a sensor and an empty rifle", {{kWeaponHandSensor, 5}, {kWeaponAssaultRifle, 0}}, true},
        {"a spare magazine and an empty submachine gun", {{kWeaponSpareMagazine, 10}, {kWeaponSubMachineGun, 0}}, true},
        {"hand grenades alone", {{kWeaponHandGrenade, 3}}, true},
        {"one grenade launcher round", {{kWeaponGrenadeLauncher, 1}}, true},
        {"one shoulder missile", {{kWeaponShoulderMissile, 1}}, true},
        {"one sniper round", {{kWeaponSniperRifle, 1}}, true},
        {"an empty rifle and one shoulder machine gun round", {{kWeaponAssaultRifle, 0}, {kWeaponShoulderMachineGun, 1}}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::unique_ptr<Gun>> owned;
        std::vector<Gun*> guns;
        for (const Carried& c : row.weapons) {
            owned.push_back(std::make_unique<Gun>(c.type, kRifleRange, c.ammo));
            guns.push_back(owned.back().get());
        }
        CAiPowerLoader* ai = Armed(1, CVector3(150, 0, 100), guns);
        FakeUnit* enemy = EnemyAhead(ai, 300);
        ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(enemy)));
        EXPECT_EQ(ai->GetOrderState(), row.attacks ? kAiAttack : kAiNone);
        Disarm(ai);
        ai->ForgetUnit(enemy);
        UnitOf(ai)->SetTarget(nullptr);
    }
}
