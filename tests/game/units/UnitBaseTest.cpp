// The unit base shared by every class (damage, life ratio, targets, frame information) and
// the two static units, the submarine and the map-object unit.
#include <gtest/gtest.h>

#include <cmath>

#include "game/battle/SquadMember.h"
#include "game/units/StaticUnit.h"
#include "tests/game/weapons/IdleBullet.h"
#include "game/weapons/Weapon.h"
#include "tests/game/units/UnitTestSupport.h"

using namespace unit_test;

namespace {

// A submarine whose state the tests set; Armoured switches to the hit every other class
// shares (Alive cleared at once, the attacker marked).
class TestUnit : public CSubmarine {
public:
    // Damage and maximum are set apart, so a unit can start worn: TestUnit(100) has 100 of 800.
    explicit TestUnit(int32_t durability = 800, int32_t maxDurability = 800) {
        Spec.MaxDurability = maxDurability;
        SetDurability(durability);
    }
    // With armoured set, the call goes straight to ApplyDamage and the submarine's own Damage is
    // bypassed; the hit point is then dropped. The flag is read on each hit, so a test may switch
    // it between hits.
    bool Damage(int32_t amount, const CVector3* point, CBullet* source) override {
        return armoured ? ApplyDamage(amount, source, false) : CSubmarine::Damage(amount, point, source);
    }
    // Passes the two-element classValues as the destination, so the two values after the version
    // in a file land there and the tests can read them back.
    bool LoadFrameInfo(const char* path) override { return ReadFrameInfo(path, classValues); }
    void SetModel(CModel* model) { Model = model; }
    void SetKillEffect(CEffect* effect) { KillEffect = effect; }
    // Joins a member without any squad, which is enough for a kill to be counted on that member.
    void Join(CSquadMember* member) { SetSquad(nullptr, member, 0); }
    // Fills a contact entry directly. The shared hit marks AttackedBy on the entry that holds the
    // attacker, so a test must call this first to see a mark.
    void Know(int32_t index, CUnit* other) { Contacts[index].Unit = other; }

    bool armoured = false;
    // The 7s differ from the 4 and 5 the test files hold, so values left alone by a rejected file
    // can be told from values read.
    int32_t classValues[2] = {7, 7};
};

// An attacker: a unit with a member, a weapon it owns and that weapon's projectile pool.
struct Attacker {
    // Completes the chain by which a hit finds whom to credit: projectile pool to weapon, weapon
    // to owning unit, unit to member.
    Attacker() {
        unit.Join(&member);
        weapon.SetOwner(&unit);
    }
    // The order of these members matters: each is built before the one that points to it and
    // destroyed after it, so the pool goes first and the member last.
    CSquadMember member{nullptr, nullptr, 0, 0};
    TestUnit unit;
    CWeapon weapon{0, 0};
    CIdleBullet pool{kBulletRifle, nullptr, &weapon};
};

TEST(UnitBase, StaticUnitsStartWithTheirTypeAndTheSharedDefaults) {
    CSubmarine submarine;
    CMapObjectUnit object;
    EXPECT_EQ(submarine.GetType(), kUnitSubmarine);
    EXPECT_EQ(object.GetType(), kUnitMapObject);
    for (CStaticUnit* unit : {static_cast<CStaticUnit*>(&submarine), static_cast<CStaticUnit*>(&object)}) {
        EXPECT_EQ(unit->GetState(), -1);
        EXPECT_TRUE(unit->IsAlive());
        EXPECT_EQ(unit->GetSelectedWeapon(), -1);
        EXPECT_EQ(unit->GetZoomFactor(), 1.0f);
        EXPECT_EQ(unit->GetControl().Forward, 1.0f);
        const UnitSpec* spec = unit->GetParam();
        EXPECT_EQ(spec->MaxDurability, 800);
        EXPECT_FLOAT_EQ(spec->SensorAngle, 1.0471976f);
        EXPECT_FLOAT_EQ(spec->Gravity, 0.01f);
        EXPECT_FLOAT_EQ(spec->ForwardSpeed, 0.3f);
        EXPECT_FLOAT_EQ(spec->ReverseSpeed, 0.1f);
        EXPECT_EQ(spec->BodyTurnSpeed, 128);
        EXPECT_EQ(spec->RadarRange, 0.0f);
        EXPECT_EQ(unit->GetContacts()[127].Unit, nullptr);
    }
}

// The ratio is durability over maximum, 400 / 800 = 0.5. A maximum of 0 or below must give 0
// instead of a division that yields infinity or a negative ratio.
TEST(UnitBase, LifeRatioFollowsDurabilityAndIsZeroWithoutAMaximum) {
    struct Case {
        int32_t max, value;
        float ratio;
    } cases[] = {{800, 400, 0.5f}, {800, 800, 1.0f}, {800, 0, 0.0f}, {0, 400, 0.0f}, {-5, 10, 0.0f}};
    for (const Case& c : cases) {
        TestUnit unit(800, c.max);
        unit.SetDurability(c.value);
        EXPECT_EQ(unit.GetDurability(), c.value);
        EXPECT_EQ(unit.GetLifeRatio(), c.ratio) << c.max << " " << c.value;
        EXPECT_FALSE(std::isnan(unit.GetLifeRatio()));
    }
}

// Two targets are needed to see the shift: the second call moves the first target into the
// previous slot.
TEST(UnitBase, SetTargetKeepsThePreviousTarget) {
    TestUnit unit, first, second;
    unit.SetTarget(&first);
    unit.SetTarget(&second);
    EXPECT_EQ(unit.GetPrevTarget(), &first);
    EXPECT_EQ(unit.GetTarget(), &second);
}

// Both setters return true although nothing is stored. The block's values differ from the defaults
// (Forward 1, Fire 0), so a stored block would show, and the weapon must not gain an owner either.
TEST(UnitBase, StaticUnitsIgnoreControlsAndWeapons) {
    TestUnit unit;
    ControlBlock block;
    block.Forward = -1.0f;
    block.Fire = 1;
    CWeapon weapon(0, 0);
    EXPECT_TRUE(unit.SetControl(&block));
    EXPECT_TRUE(unit.SetWeapon(1, &weapon));
    EXPECT_EQ(unit.GetControl().Forward, 1.0f);
    EXPECT_EQ(unit.GetControl().Fire, 0);
    EXPECT_EQ(unit.GetWeapon(1), nullptr);
    EXPECT_EQ(weapon.GetOwner(), nullptr);
    EXPECT_EQ(unit.NextWeapon(), -1);
    EXPECT_FALSE(unit.CollideMapObjects());
}

// 800 - 200 leaves 600, and 600 / 800 = 0.75. The attacker is in the contact table, so the unset
// AttackedBy shows that a static unit's own hit marks nobody, not that the attacker was unknown.
TEST(UnitBase, HitThatLeavesDurabilityChangesOnlyDurabilityAndRatio) {
    TestUnit unit;
    Attacker attacker;
    unit.Know(3, &attacker.unit);
    unit.Damage(200, nullptr, &attacker.pool);
    EXPECT_EQ(unit.GetDurability(), 600);
    EXPECT_FLOAT_EQ(unit.GetLifeRatio(), 0.75f);
    EXPECT_TRUE(unit.IsAlive());
    EXPECT_EQ(attacker.member.GetKills(), 0);
    EXPECT_EQ(unit.GetContacts()[3].AttackedBy, 0);
}

TEST(UnitBase, StaticUnitDiesOnItsNextUpdateAndStartsTheEffectOnce) {
    UnitFolder folder;
    folder.WriteBoxModel("Box.yxf");
    CModelMgr models(nullptr);
    TestUnit unit(100);
    ModelDesc desc;
    std::snprintf(desc.name, sizeof desc.name, "Data\\Unit\\Box.yxf");
    unit.SetModel(models.CreateModel(desc));
    ASSERT_NE(unit.GetModel(), nullptr);
    auto* effect = new CountingEffect;
    unit.SetKillEffect(effect);
    CSquadMember victimMember(nullptr, nullptr, 1, 0);
    unit.Join(&victimMember);
    Attacker attacker;

    // 500 exceeds the 100 left, so durability stops at 0. The kill is counted in this call, while
    // the unit stays alive until its next Update.
    unit.Damage(500, nullptr, &attacker.pool);
    EXPECT_EQ(unit.GetDurability(), 0);
    EXPECT_EQ(unit.GetLifeRatio(), 0.0f);
    EXPECT_TRUE(unit.IsAlive());
    EXPECT_EQ(attacker.member.GetKills(), 1);
    EXPECT_EQ(effect->starts, 0);

    // The unit still counts as alive here with durability 0, so a kill count resting on IsAlive
    // alone would rise to 2.
    unit.Damage(500, nullptr, &attacker.pool);  // nothing more
    EXPECT_EQ(attacker.member.GetKills(), 1);

    // The first Update after the fatal hit clears the alive flag, sets the destroyed state and
    // starts the effect on the model's first frame. The two later ones only advance the effect,
    // hence one start and two updates.
    unit.Update();
    EXPECT_FALSE(unit.IsAlive());
    EXPECT_EQ(unit.GetState(), CStaticUnit::kDestroyedState);
    EXPECT_EQ(effect->starts, 1);
    EXPECT_EQ(effect->attachedTo, unit.GetModel()->GetFirstFrame());
    unit.Update();
    unit.Update();
    EXPECT_EQ(effect->starts, 1);
    EXPECT_EQ(effect->updates, 2);
}

// The first hit leaves 200 and marks contact 5 and the warning lamp; the second takes durability
// to 0 and clears the alive flag without waiting for Update. The third hits a dead unit and must
// not add a kill.
TEST(UnitBase, SharedHitKillsAtOnceMarksTheAttackerAndCountsOneKill) {
    TestUnit unit(300);
    unit.armoured = true;
    Attacker attacker;
    unit.Know(5, &attacker.unit);
    unit.Damage(100, nullptr, &attacker.pool);
    EXPECT_EQ(unit.GetContacts()[5].AttackedBy, 1);
    EXPECT_EQ(unit.GetWarnings()[kAttackedLamp], 1);
    EXPECT_TRUE(unit.IsAlive());

    unit.Damage(5000, nullptr, &attacker.pool);
    EXPECT_EQ(unit.GetDurability(), 0);
    EXPECT_EQ(unit.GetLifeRatio(), 0.0f);
    EXPECT_FALSE(unit.IsAlive());
    unit.Damage(5000, nullptr, &attacker.pool);
    EXPECT_EQ(attacker.member.GetKills(), 1);
}

TEST(UnitBase, HitsOfAnySizeKeepDurabilityInRange) {
    TestUnit unit(10);
    // 10 - INT32_MIN is 2147483658, eleven past INT32_MAX, so the result is held at INT32_MAX. The
    // unit's maximum of 800 does not cap it.
    unit.Damage(INT32_MIN, nullptr, nullptr);  // a "repair" past the i32 range
    EXPECT_EQ(unit.GetDurability(), INT32_MAX);
    unit.armoured = true;
    unit.Damage(INT32_MAX, nullptr, nullptr);
    // The hit before brought durability to exactly 0; this one would take it far below, and it
    // must stay at 0.
    unit.Damage(INT32_MAX, nullptr, nullptr);
    EXPECT_EQ(unit.GetDurability(), 0);
    EXPECT_FALSE(unit.IsAlive());
}

// Both hits still cost durability, 800 - 10 - 10 = 780. The stranger has a full chain to its
// member but stands in no contact entry, so neither a contact nor the lamp is set.
TEST(UnitBase, HitWithoutASourceOrWithAnUnknownAttackerMarksNothing) {
    TestUnit unit;
    unit.armoured = true;
    Attacker stranger;
    unit.Damage(10, nullptr, nullptr);
    unit.Damage(10, nullptr, &stranger.pool);
    EXPECT_EQ(unit.GetDurability(), 780);
    EXPECT_EQ(unit.GetWarnings()[kAttackedLamp], 0);
    for (const UnitContact& entry : std::span(unit.GetContacts(), kMaxUnits)) {
        EXPECT_EQ(entry.AttackedBy, 0);
    }
}

TEST(UnitBase, FrameInformationNeedsVersionOne) {
    UnitFolder folder;
    folder.WriteBoxModel("Box.yxf");
    CModelMgr models(nullptr);
    ModelDesc desc;
    std::snprintf(desc.name, sizeof desc.name, "Data\\Unit\\Box.yxf");
    // One entry per weapon slot, holding the index of its frame in the model: slot 0 takes frame
    // 1, slot 2 takes frame 0. -1 means no frame, and 99 lies past the model's frames, so slot 3
    // must come out null.
    std::vector<int32_t> mounts = {1, -1, 0, 99, -1, -1, -1, -1, -1, -1, -1};
    // Lays out a file as the version, the two class values and then the first mountCount mounts;
    // 10 cuts off the last one.
    auto file = [&](int32_t version, size_t mountCount) {
        std::vector<int32_t> v = {version, 4, 5};
        v.insert(v.end(), mounts.begin(), mounts.begin() + long(mountCount));
        return v;
    };
    struct Case {
        const char* name;
        std::vector<int32_t> values;
        bool ok;
    } cases[] = {
        {"Good.PRM", file(1, 11), true},
        {"Version2.PRM", file(2, 11), false},
        {"Short.PRM", file(1, 10), true},  // the last mount is none
    };
    for (const Case& c : cases) {
        folder.WriteFrameInfo(c.name, c.values);
        TestUnit unit;
        unit.SetModel(models.CreateModel(desc));
        EXPECT_EQ(unit.LoadFrameInfo((std::string("Data\\Unit\\") + c.name).c_str()), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(unit.classValues[0], 4);
            EXPECT_EQ(unit.classValues[1], 5);
            EXPECT_EQ(unit.GetWeaponFrame(0), unit.GetModel()->GetFrame(1));
            EXPECT_EQ(unit.GetWeaponFrame(2), unit.GetModel()->GetFrame(0));
            EXPECT_EQ(unit.GetWeaponFrame(1), nullptr);
            EXPECT_EQ(unit.GetWeaponFrame(3), nullptr);  // beyond the frame list
        } else {
            // A wrong version must leave the unit as it was, with neither class values nor weapon
            // frames taken over.
            EXPECT_EQ(unit.classValues[0], 7);
            EXPECT_EQ(unit.GetWeaponFrame(0), nullptr);
        }
        // Each pass creates its own model; clearing the pointer after the release keeps the unit
        // from holding it when it goes out of scope.
        unit.GetModel()->Release();
        unit.SetModel(nullptr);
    }
    TestUnit unit;
    EXPECT_FALSE(unit.LoadFrameInfo("Data\\Unit\\Missing.PRM"));
}

}  // namespace
