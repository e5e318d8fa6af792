// A computer loader refuses an attack order only when no round it carries is one the attack
// ever fires (a probe launcher's, a sensor's, a spare magazine's, a hand grenade's): with one
// round of any weapon the attack fires beside them, it attacks as the order says.
#include <memory>
#include <vector>

#include "tests/game/ai/mends/LoaderMendFixture.h"

namespace {

struct Carried {
    int32_t type;
    uint32_t ammo;
};

}  // namespace

TEST_F(LoaderMend, AnAttackOrderIsRefusedOnlyWhenNoRoundLeftIsOneTheAttackFires) {
    const struct {
        const char* what;
        std::vector<Carried> weapons;  // in slots 1, 2, ...
        bool attacks;
    } rows[] = {
        {"a probe launcher's rounds alone", {{kWeaponProbe, 5}}, false},
        {"a probe launcher and one rifle round", {{kWeaponProbe, 5}, {kWeaponAssaultRifle, 1}}, true},
        {"a sensor and an empty rifle", {{kWeaponHandSensor, 5}, {kWeaponAssaultRifle, 0}}, false},
        {"a spare magazine and an empty submachine gun", {{kWeaponSpareMagazine, 10}, {kWeaponSubMachineGun, 0}}, false},
        {"hand grenades alone", {{kWeaponHandGrenade, 3}}, false},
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
