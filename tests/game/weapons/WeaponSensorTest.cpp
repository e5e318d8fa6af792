// Sensors and pocket equipment: the hand sensor's boost while raised, the multi-sensor's
// 30-second boost over its full length, the probe launcher's drops and the spare magazines.
#include <gtest/gtest.h>

#include "game/units/PowerLoader.h"
#include "game/weapons/WeaponGun.h"
#include "game/weapons/WeaponHandSensor.h"
#include "game/weapons/WeaponPocket.h"
#include "tests/game/weapons/WeaponTestSupport.h"

using namespace weapon_test;

namespace {

// A power loader whose model and detection the tests set.
class Owner : public CPowerLoader {
public:
    // These are the unboosted values. The tests read them back through GetParam(), where a
    // sensor's boost shows up as a change.
    Owner(float radar, float angle) {
        Spec.RadarRange = radar;
        Spec.SensorAngle = angle;
    }
    void SetModelForTest(CModel* model) { Model = model; }
};

// The sensor tests hang equipment on an Owner and watch its radar range and sensor angle. An owner
// with radar gains range and keeps its angle; one without gains angle and keeps a range of 0.
class SensorTest : public WeaponFolder {
protected:
    // The defaults set the sums the tests expect: a radar range of 200 becomes 250, and a sensor
    // angle of 1 becomes 11. Casting to T also checks that the type number yields the expected
    // class.
    template <class T>
    T* Made(int32_t type, uint32_t radarCorrection = 50, uint32_t sensorCorrection = 10) {
        auto* w = dynamic_cast<T*>(Make(type));
        EXPECT_NE(w, nullptr);
        w->GetData().RadarCorrection = radarCorrection;
        w->GetData().SensorCorrection = sensorCorrection;
        return w;
    }
};

// The boost is present in state 4 only and is taken back on leaving it. In the last row, 4, 4, 2,
// 2, 4 gives 250, 250, 200, 200, 250: repeating a state neither adds the 50 again nor subtracts it
// twice.
TEST_F(SensorTest, TheHandSensorBoostsWhileRaisedAndReady) {
    const struct {
        const char* name;
        float radar;
        std::vector<int32_t> states;
        std::vector<float> radarAfter, angleAfter;
    } cases[] = {
        {"raised and stowed on a radar", 200, {0, 2, 4, 0}, {200, 200, 250, 200}, {1, 1, 1, 1}},
        {"raised and stowed without radar", 0, {0, 2, 4, 0}, {0, 0, 0, 0}, {1, 1, 11, 1}},
        {"lowered while being raised", 200, {0, 2, 0}, {200, 200, 200}, {1, 1, 1}},
        {"ready twice counts once", 200, {4, 4, 2, 2, 4}, {250, 250, 200, 200, 250}, {1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner(c.radar, 1.0f);
        auto* sensor = Made<CWeaponHandSensor>(kWeaponHandSensor);
        sensor->SetOwner(&owner);
        for (size_t i = 0; i < c.states.size(); ++i) {
            sensor->SetReady(c.states[i]);
            // The state is set before the update, so each expected value is the one after both
            // steps.
            sensor->Update();
            EXPECT_EQ(sensor->GetReady(), c.states[i]);
            EXPECT_FLOAT_EQ(owner.GetParam()->RadarRange, c.radarAfter[i]) << i;
            EXPECT_FLOAT_EQ(owner.GetParam()->SensorAngle, c.angleAfter[i]) << i;
        }
    }
}

TEST_F(SensorTest, TheHandSensorNeitherShootsNorBlocks) {
    auto* sensor = Made<CWeaponHandSensor>(kWeaponHandSensor);
    // Pull and release report true although nothing fires, so the result of a pull does not tell
    // whether a shot was made. The line of fire is reported as not clear, unlike that of the
    // multi-sensor and the inert equipment.
    EXPECT_TRUE(sensor->PullTrigger());
    EXPECT_FALSE(sensor->IsFiring());
    EXPECT_TRUE(sensor->ReleaseTrigger());
    EXPECT_FALSE(sensor->CheckLineOfFire());
    EXPECT_EQ(sensor->GetStartChannel(), -1);
    EXPECT_EQ(sensor->GetLoopChannel(), -1);
}

// Frame 0 uses the sensor, which boosts for the updates of frames 0 to 1799 and ends in the
// update of frame 1799; a pull at 100 does nothing, one at 1800 starts the second boost, one
// at 3700 finds no round left.
TEST_F(SensorTest, TheMultiSensorBoostsFor1800Updates) {
    const struct {
        const char* name;
        float radar;
        uint8_t radarSwitch;
    } cases[] = {{"radar switched off", 200, 0}, {"radar on", 200, 1}, {"no radar", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner(c.radar, 1.0f);
        owner.SetRadarState(c.radarSwitch);
        auto* multi = Made<CWeaponPocketMultiSensor>(kWeaponMultiSensor);
        multi->SetOwner(&owner);
        multi->GetData().FireInterval = 10;
        // Two rounds for two boosts. Had the pull on frame 100 cost a round, none would be left
        // for the one on 1800.
        multi->SetAmmo(2);
        for (int i = 0; i < 10; ++i) multi->Update();  // at rest

        std::vector<bool> boosted;
        std::vector<bool> pulls;
        for (int frame = 0; frame <= 3700; ++frame) {
            const bool held = frame == 0 || frame == 100 || frame == 1800 || frame == 3700;
            if (held) {
                pulls.push_back(multi->PullTrigger());
            } else {
                multi->ReleaseTrigger();
            }
            multi->Update();
            // The boost is read from the owner, after the update, and must agree with what the
            // sensor says of itself. An owner with radar shows it as 200 + 50, one without as an
            // angle of 1 + 10.
            const bool on = c.radar > 0 ? owner.GetParam()->RadarRange == 250.0f : owner.GetParam()->SensorAngle == 11.0f;
            EXPECT_EQ(multi->IsActive(), on) << frame;
            boosted.push_back(on);
            if (c.radar > 0) { EXPECT_EQ(owner.GetRadarState(), 1) << "switched on by the use, never off"; }
        }
        for (int frame = 0; frame <= 3700; ++frame) {
            // The update of the frame that starts a boost counts as its first, so the 1800th falls
            // on 1799 and the boost is already gone when that frame is read. The second runs from
            // 1800 and is gone on 1800 + 1799 = 3599.
            const bool expected = frame < 1799 || (frame >= 1800 && frame < 3599);
            ASSERT_EQ(boosted[size_t(frame)], expected) << frame;
        }
        // The pull on frame 100 reports true although the boost is already running; only the one
        // without a round reports false.
        EXPECT_EQ(pulls, (std::vector<bool>{true, true, true, false}));
        EXPECT_EQ(multi->GetAmmo(), 0u);
        // Both values are back where they began, so two boosts leave no remainder behind.
        EXPECT_FLOAT_EQ(owner.GetParam()->RadarRange, c.radar);
        EXPECT_FLOAT_EQ(owner.GetParam()->SensorAngle, 1.0f);
        EXPECT_EQ(multi->GetAimMode(), kAimTarget);
        EXPECT_TRUE(multi->CheckLineOfFire());
    }
}

TEST_F(SensorTest, TheProbeLauncherDropsFromItsOwnersBody) {
    const struct {
        const char* name;
        bool target;
        int32_t room;  // -1: no pool
        bool dropped;
    } cases[] = {
        {"no target: dropped all the same", false, 10, true},
        {"at the target", true, 10, true},
        {"every probe out", false, 0, false},
        {"no pool", false, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner(0, 1.0f);
        owner.SetModelForTest(FirstWeaponModel());
        Owner target(0, 1.0f);
        if (c.target) owner.SetTarget(&target);
        auto* launcher = Made<CWeaponPocketProve>(kWeaponProbe);
        launcher->SetOwner(&owner);
        auto* pool = c.room >= 0 ? new FakePool(c.room) : nullptr;
        launcher->SetBulletPool(pool);
        launcher->SetAmmo(3);
        // The interval comes from the weapon's own data here, and that many updates bring the
        // launcher to rest before the pull.
        const int32_t interval = launcher->GetData().FireInterval;
        for (int i = 0; i < interval; ++i) launcher->Update();
        // The pull reports true even when no probe can leave; the ammunition shows whether one
        // did. Unlike a gun such as the rifle, the launcher keeps its round when it has no pool.
        EXPECT_TRUE(launcher->PullTrigger());
        launcher->Update();
        EXPECT_EQ(launcher->GetAmmo(), c.dropped ? 2u : 3u);
        if (pool && !pool->calls.empty()) {
            // The launcher has no model of its own, so the first frame of its owner's model serves
            // as the muzzle. The owner therefore needs a model before the drop.
            EXPECT_EQ(pool->calls[0].muzzle, owner.GetModel()->GetFirstFrame());
            EXPECT_EQ(pool->calls[0].target, c.target ? &target : nullptr);
        }
        EXPECT_EQ(launcher->GetModel(), nullptr);
        EXPECT_TRUE(launcher->Draw());
    }
}

TEST_F(SensorTest, InertEquipmentDoesNothing) {
    for (int32_t type : {kWeaponPassiveSensor, kWeaponSpareMagazine}) {
        CWeapon* w = Make(type);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->PullTrigger());
        EXPECT_TRUE(w->Update());
        EXPECT_TRUE(w->CheckLineOfFire());
        EXPECT_FALSE(w->IsFiring());
        EXPECT_EQ(w->GetAmmo(), 0u);
    }
}

// The quarter is rounded down: 30 / 4 gives 7, hence 37, and two spares for a magazine of 8 add 2
// each, hence 12. Reg 0 feeds the hand on the pocket's side, and a left pocket facing an empty
// left hand turns to a two-handed weapon in the right. Reg 1 feeds the shoulder on the pocket's
// side.
TEST_F(SensorTest, SpareMagazinesAddAQuarterOfTheFedWeaponsMagazine) {
    const struct {
        const char* name;
        int32_t weaponSlot, weaponType;
        uint32_t magazine;
        std::vector<std::pair<int32_t, int32_t>> spares;  // (pocket slot, Reg)
        uint32_t ammo;
    } cases[] = {
        {"right pocket feeds the right-hand rifle", 1, kWeaponAssaultRifle, 30, {{5, 0}}, 37},
        {"left pocket with an empty left hand feeds the hand cannon", 1, kWeaponHandCannon, 8, {{4, 0}}, 10},
        {"both pockets feed the hand cannon", 1, kWeaponHandCannon, 8, {{4, 0}, {5, 0}}, 12},
        {"left pocket with an empty left hand passes over a one-hand rifle", 1, kWeaponAssaultRifle, 30, {{4, 0}}, 30},
        {"other magazines feed the shoulder", 2, kWeaponShoulderCannon, 12, {{4, 1}}, 15},
        {"a magazine for an empty slot is lost", 1, kWeaponAssaultRifle, 30, {{4, 1}}, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPowerLoader loader;
        // Even slots are on the left, so slot 2 asks for the left model.
        CWeapon* weapon = Make(c.weaponType, 0, c.weaponSlot % 2 == 0);
        ASSERT_NE(weapon, nullptr);
        weapon->GetData().Magazine = int32_t(c.magazine);
        // Fills the weapon from the magazine size just set, so the expected sums start from that
        // number.
        weapon->Reload();
        // The weapon goes in before the spares, so it is already in its slot when they are fitted.
        loader.SetWeapon(c.weaponSlot, weapon);
        std::vector<std::unique_ptr<CWeaponPocketMagazine>> spares;
        for (const auto& [slot, reg] : c.spares) {
            // The loader is handed a plain pointer, so this vector keeps the spares alive until
            // the ammunition is checked.
            spares.push_back(std::make_unique<CWeaponPocketMagazine>());
            spares.back()->SetKey(0, kWeaponSpareMagazine, reg);
            // If this size were the one used, a spare would add 250 rounds.
            spares.back()->GetData().Magazine = 1000;  // its own magazine does not count
            loader.SetWeapon(slot, spares.back().get());
        }
        EXPECT_EQ(weapon->GetAmmo(), c.ammo);
    }
}

}  // namespace
