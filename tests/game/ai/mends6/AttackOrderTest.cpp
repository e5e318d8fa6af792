// A computer loader refuses an attack order only when no weapon it carries has a round left: the
// rounds of a probe launcher, a sensor, a spare magazine or hand grenades count too, though the
// attack never fires them.
#include <memory>
#include <vector>

#include "tests/game/ai/mends/LoaderMendFixture.h"

namespace {

struct Carried {
    int32_t type;
    uint32_t ammo;
};

}  // namespace

TEST_F(LoaderMend, AnAttackOrderIsRefusedOnlyWhenNoWeaponHasARoundLeft) {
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
