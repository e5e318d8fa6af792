// The power-loader AI's fighting on a hand-built world: whom thinking picks and how the
// standing order and the AI setting shape that, and how the attack steps choose, aim and fire
// a weapon from hand-written contact entries.
#include <memory>
#include <vector>

#include "engine/core/Random.h"

#include "tests/game/ai/AiLoaderTestSupport.h"

using namespace ai_test;

namespace {

// A weapon whose firing, aim mode and line of fire the tests set.
class TestGun : public CWeapon {
public:
    // Sets up a loaded, raised gun with the given range, so the attack steps could fire it on the
    // first update. A test that wants it held back changes one of these states afterwards.
    TestGun(int32_t type, float range, uint32_t ammo = 10) : CWeapon(type, 0) {
        m_param.Range = range;
        SetAmmo(ammo);
        m_ready = kWeaponRaised;
    }
    // The answer comes from the flag alone, so a test can block the shot without putting any
    // obstacle on a map.
    bool CheckLineOfFire() override { return lineClear; }
    void SetFiring(bool on) { m_firing = on ? 1 : 0; }
    void SetAimMode(int32_t mode) { m_aimMode = mode; }

    bool lineClear = true;
};

// One unit to place in the world and what the loader under test knows of it. The defaults describe
// a live enemy loader 100 away that the squad knows and that has not hit anyone, so a case names
// only what differs. Designated initializers must follow the declaration order, so reordering
// these fields breaks the tables below.
struct Contact {
    int32_t side = 1;
    int32_t type = kUnitPowerLoader;
    float distance = 100.0f;
    bool known = true;
    bool alive = true;
    bool attacked = false;  // it has hit the unit
};

}  // namespace

class AiLoaderCombat : public AiLoaderTest {
protected:
    // The loader takes unit index 0, so the first contact of a test gets index 1. Several tests
    // write that 1 straight into Entry(1) and the attack order, so nothing may be added to the
    // world before it. Setting 1 is the aggressive one; tests of calmer behaviour lower it
    // themselves.
    void SetUp() override {
        ai = AddLoader(0, CVector3(100, 0, 100));  // unit index 0
        ai->SetAiSetting(1);
    }

    // Units at indices 1, 2, ... with the unit's entries about them.
    void AddContacts(const std::vector<Contact>& contacts) {
        // Fills the table of the loader that `ai` points to at this moment. A test that makes a
        // fresh loader has to assign it to `ai` first, or the entries land with the old one.
        for (const Contact& c : contacts) {
            FakeUnit* other = AddUnit(nullptr, c.side, c.type);
            const int32_t index = world.GetUnitIndex(other);
            // Contacts stand along +z from (100, 0, 100), so one at distance 300 has z = 400. The
            // route tests check exactly this sum.
            other->SetPosition(100, 0, 100 + c.distance);
            other->SetAlive(c.alive);
            // The distance is handed over rather than measured, so it holds even for loaders that
            // the case loops place at x = 200.
            UnitOf(ai)->Know(index, other, c.distance, c.known);
            UnitContact& entry = Entry(index);
            entry.Detected = 1;
            entry.AttackedBy = c.attacked ? 1 : 0;
            // Straight ahead in the loader's own frame: no turn is needed and the target lies
            // inside the firing window until a test changes it.
            entry.LocalDir = CVector3(0, 0, 1);
            others.push_back(other);
        }
    }
    // A reference into the unit's own table, indexed by the other unit's world index, so a test
    // can change an entry between the order and the update.
    UnitContact& Entry(int32_t index) { return UnitOf(ai)->GetContacts()[index]; }
    int32_t TargetIndex() const { return ai->GetTargetUnit() ? world.GetUnitIndex(ai->GetTargetUnit()) : -1; }

    CAiPowerLoader* ai = nullptr;
    std::vector<FakeUnit*> others;
};

// ---- Target choice

TEST_F(AiLoaderCombat, ThinkingAttacksTheNearestLiveEnemyTheSquadKnows) {
    struct Case {
        const char* what;
        std::vector<Contact> contacts;
        int32_t target;  // position in contacts, -1 none
    };
    // Where a contact at 50 loses to one at 300, the nearer one is ruled out by its type, side,
    // knowledge or life, not by distance. The tie shows that an equal distance must not replace
    // the candidate already found.
    const Case cases[] = {
        {"the nearer of two", {{.distance = 200}, {.distance = 100}}, 1},
        {"the lower index on a tie", {{.distance = 100}, {.distance = 100}}, 0},
        {"never a map object", {{.type = kUnitMapObject, .distance = 50}, {.distance = 300}}, 1},
        {"never one the squad does not know", {{.distance = 50, .known = false}, {.distance = 300}}, 1},
        {"never a unit of its own side", {{.side = 0, .distance = 50}, {.distance = 300}}, 1},
        {"never a destroyed one", {{.distance = 50, .alive = false}, {.distance = 300}}, 1},
        {"nobody when no entry qualifies", {{.side = 0}, {.known = false}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ai = AddLoader(1, CVector3(200, 0, 100));
        ai->SetAiSetting(1);
        // The expected target is a position in this case's contacts, so units of earlier cases
        // have to leave the list first.
        others.clear();
        AddContacts(c.contacts);
        ai->Think();
        EXPECT_EQ(ai->GetTargetUnit(), c.target < 0 ? nullptr : others[size_t(c.target)]);
        // With no order standing, the attack becomes the order itself instead of a task on top of
        // one.
        EXPECT_EQ(ai->GetOrderState(), c.target < 0 ? kAiNone : kAiAttack);
        EXPECT_EQ(UnitOf(ai)->GetTarget(), ai->GetTargetUnit());
    }
}

TEST_F(AiLoaderCombat, TheAiSettingAndTheOrderDecideWhetherThinkingAttacks) {
    // An attack started by thinking can land in two places. It replaces a hold as the order, but
    // goes on top of a formation or escort as a task, so that the order is still there when the
    // fight ends.
    struct Case {
        const char* what;
        int32_t setting;
        CMessage order;
        int32_t attackMode;
        bool attacked;
        int32_t orderState, taskState;
    };
    const CMessage formation = Order(kMsgFormation);
    const CMessage escort = Order(kMsgEscort, 0);
    // The formation rows show the three settings apart: 1 attacks unprovoked, 0 only after being
    // hit, -1 not even then. Escorting overrides this, and both 0 and -1 attack there without
    // having been hit. A cease fire holds back even an aggressive loader that was hit.
    const Case cases[] = {
        {"aggressive in formation: a task on top", 1, formation, kAttackNormal, false, kAiFormation, kAiAttack},
        {"aggressive holding: the attack stands", 1, Order(kMsgStop), kAiAttack, false, kAiAttack, kAiNone},
        {"aggressive but ceasing fire: nothing", 1, formation, kAttackCeaseFire, true, kAiFormation, kAiNone},
        {"normal in formation: ignores an enemy", 0, formation, kAttackNormal, false, kAiFormation, kAiNone},
        {"normal in formation: answers fire", 0, formation, kAttackNormal, true, kAiFormation, kAiAttack},
        {"normal escorting: attacks", 0, escort, kAttackNormal, false, kAiEscort, kAiAttack},
        {"passive escorting: attacks", -1, escort, kAttackNormal, false, kAiEscort, kAiAttack},
        {"passive in formation: never answers", -1, formation, kAttackNormal, true, kAiFormation, kAiNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAiPowerLoader* fresh = AddLoader(1, CVector3(200, 0, 100));
        ai = fresh;
        AddContacts({{.attacked = c.attacked}});
        fresh->SetAiSetting(c.setting);
        fresh->HandleOrder(c.order);
        // Only a cease fire sends this extra order; the other values in the column leave the
        // attack mode as it is.
        if (c.attackMode == kAttackCeaseFire) fresh->HandleOrder(Order(kMsgAttackMode, 7));
        fresh->Think();
        EXPECT_EQ(fresh->GetOrderState(), c.orderState);
        EXPECT_EQ(fresh->GetTaskState(), c.taskState);
    }
}

TEST_F(AiLoaderCombat, AnEnemyTheUnitCannotSeeItselfIsApproachedFirst) {
    AddContacts({{.distance = 300}});
    // Set after AddContacts and before thinking: the squad still knows the enemy, but this unit
    // has no view of it. That difference turns a plain attack into an attack with a route as its
    // task.
    Entry(1).SightBlocked = 1;
    ai->Think();
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
    EXPECT_EQ(ai->GetTaskState(), kAiRoute);
    EXPECT_EQ(ai->GetRouteCount(), 1);
    // The loader's z of 100 plus the distance of 300: the route leads to the enemy's own position.
    EXPECT_EQ(ai->GetRoutePoint(0).z, 400.0f);
    EXPECT_EQ(ai->GetMovePhase(), kPhaseTurn);
}

TEST_F(AiLoaderCombat, AnUnknownAttackerIsLookedForWhereItStands) {
    ai->SetAiSetting(0);
    // The hit gives a loader with setting 0 its reason to act, but the squad does not know the
    // attacker. So only its place is used, as a route to z = 100 + 250 = 350, and no target is
    // set.
    AddContacts({{.distance = 250, .known = false, .attacked = true}});
    ai->Think();
    EXPECT_EQ(ai->GetOrderState(), kAiRoute);
    EXPECT_EQ(ai->GetRoutePoint(0).z, 350.0f);
    EXPECT_EQ(ai->GetTargetUnit(), nullptr);
}

TEST_F(AiLoaderCombat, AnsweringFireKeepsSnipingAndDrawsNoStrafe) {
    ai->SetAiSetting(0);
    AddContacts({{.attacked = true}});
    ai->HandleOrder(Order(kMsgAttackMode, 5));
    // The index moves with each number drawn, so an equal index afterwards proves that no strafe
    // was drawn. The generator belongs to the world, and an extra draw would shift the later
    // random results of a battle.
    const int32_t drawn = world.GetRandom()->index;
    ai->Think();
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
    EXPECT_EQ(ai->GetAttackMode(), kAttackSnipe);
    EXPECT_EQ(world.GetRandom()->index, drawn);
}

// ---- Weapon choice and firing

TEST_F(AiLoaderCombat, TheAttackStepsChooseTheirWeaponBySlotClassRangeAndAmmunition) {
    // The defaults make a weapon usable against the contact at 100: it reaches 500 and has rounds.
    // A case spoils one of the two to have the weapon skipped.
    struct Slot {
        int32_t slot, type;
        float range = 500.0f;
        uint32_t ammo = 10;
    };
    struct Case {
        const char* what;
        std::vector<Slot> weapons;
        int32_t mode, preference;
        int32_t selected;  // -1 none
    };
    // With the contact at 100, the row with empty and short weapons leaves only slot 0: slot 3 has
    // no rounds and slot 1 reaches just 50. The long preference is strict, so a loader with
    // nothing but a grenade launcher selects no weapon at all instead of falling back on it. A
    // normal attack searches from the highest slot, sniping from the lowest once no sniper rifle
    // is found.
    const Case cases[] = {
        {"normal: the highest usable slot", {{0, kWeaponGrenadeLauncher}, {1, kWeaponAssaultRifle}}, 6, 0, 1},
        {"normal: never the sniper rifle", {{1, kWeaponAssaultRifle}, {3, kWeaponSniperRifle}}, 6, 0, 1},
        {"normal: only a sniper rifle", {{3, kWeaponSniperRifle}}, 6, 0, -1},
        {"normal: empty and short weapons skipped",
         {{0, kWeaponGrenadeLauncher}, {1, kWeaponAssaultRifle, 50.0f}, {3, kWeaponShoulderMissile, 500.0f, 0}}, 6, 0, 0},
        {"normal: preference long", {{1, kWeaponAssaultRifle}, {2, kWeaponShoulderMissile}}, 6, 3, 2},
        {"normal: preference long, only close weapons", {{0, kWeaponGrenadeLauncher}}, 6, 3, -1},
        {"snipe: the sniper rifle first", {{1, kWeaponAssaultRifle}, {3, kWeaponSniperRifle}}, 1, 0, 3},
        {"snipe: else the lowest usable slot", {{1, kWeaponAssaultRifle}, {2, kWeaponHandSensor}}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The guns live for one case, while the unit keeps plain pointers to them; hence the slots
        // are emptied at the end of each pass.
        std::vector<std::unique_ptr<TestGun>> guns;
        CAiPowerLoader* fresh = AddLoader(1, CVector3(200, 0, 100));
        ai = fresh;
        AddContacts({{}});
        for (const Slot& s : c.weapons) {
            guns.push_back(std::make_unique<TestGun>(s.type, s.range, s.ammo));
            UnitOf(fresh)->SetWeaponAt(s.slot, guns.back().get());
        }
        // The preference and the sniping mode come in the same kind of message, so a sniping case
        // sends two of them before the attack order.
        fresh->HandleOrder(Order(kMsgAttackMode, c.preference));
        if (c.mode == kAttackSnipe) fresh->HandleOrder(Order(kMsgAttackMode, 5));
        fresh->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(others.back())));
        fresh->Update();
        const ControlBlock& control = *fresh->GetControl();
        for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
            // The whole row is compared, so a second weapon selected along with the right one also
            // fails.
            EXPECT_EQ(control.WeaponSelect[slot], slot == c.selected ? 1 : 0) << "slot " << slot;
        }
        EXPECT_EQ(control.Fire, c.selected >= 0 ? 1 : 0);
        for (int32_t slot = 0; slot < kWeaponSlots; ++slot) UnitOf(fresh)->SetWeaponAt(slot, nullptr);
    }
}

TEST_F(AiLoaderCombat, FiringWaitsForAReadyWeaponAClearLineAndTheLastShot) {
    struct Case {
        const char* what;
        int32_t type;
        int32_t ready;
        bool firing, lineClear;
        float lateral;
        uint8_t fire;
        float strafe;
    };
    // Each row after the first changes one condition of a shot that would otherwise be fired. A
    // gun still firing stops the launcher but not the rifle, which goes on shooting. A lateral
    // offset of 0.15 against a forward part of 1 is already too far off to fire.
    const Case cases[] = {
        {"a ready rifle fires", kWeaponAssaultRifle, kWeaponRaised, false, true, 0.0f, 1, 0.0f},
        {"a rifle being raised does not", kWeaponAssaultRifle, kWeaponRaising, false, true, 0.0f, 0, 0.0f},
        {"a rifle keeps firing", kWeaponAssaultRifle, kWeaponRaised, true, true, 0.0f, 1, 0.0f},
        {"a launcher waits for its shot", kWeaponGrenadeLauncher, kWeaponRaised, true, true, 0.0f, 0, 0.0f},
        {"a blocked line steps aside", kWeaponAssaultRifle, kWeaponRaised, false, false, 0.0f, 0, 1.0f},
        {"outside the window", kWeaponAssaultRifle, kWeaponRaised, false, true, 0.15f, 0, 0.0f},
        {"a sensor never fires", kWeaponHandSensor, kWeaponRaised, false, true, 0.0f, 0, 0.0f},
    };
    TestGun* gun = nullptr;
    std::unique_ptr<TestGun> held;
    AddContacts({{}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        held = std::make_unique<TestGun>(c.type, 500.0f);
        gun = held.get();
        gun->SetReady(c.ready);
        gun->SetFiring(c.firing);
        gun->lineClear = c.lineClear;
        UnitOf(ai)->SetWeaponAt(1, gun);
        ai->HandleOrder(Order(kMsgAttack, 1));
        // Settles the side step before the update. It shows up as a strafe of 1 only in the row
        // with the blocked line; the others must stay at 0 despite it.
        ai->PickStrafe(false);
        Entry(1).LocalDir = CVector3(c.lateral, 0.0f, 1.0f);
        ai->Update();
        EXPECT_EQ(ai->GetControl()->Fire, c.fire);
        EXPECT_EQ(ai->GetControl()->Strafe, c.strafe);
    }
    // The gun dies with this function, before the fixture's unit does, so the slot must not keep
    // pointing to it.
    UnitOf(ai)->SetWeaponAt(1, nullptr);
}

TEST_F(AiLoaderCombat, TheBodyTurnsTowardTheTarget) {
    struct Case {
        const char* what;
        int32_t mode;
        float lateral, forward;
        float turn;
    };
    // In a normal attack an offset of 0.05 gives full turn, 0.02 only a slight correction of 0.01,
    // and 0.0005 none, which keeps the body from trembling around the target. Sniping is stricter,
    // and 0.02 is already full turn. For a target behind, a normal attack turns right whichever
    // side it is on, while sniping takes the shorter way.
    const Case cases[] = {
        {"far to the left", kAttackNormal, -0.05f, 1.0f, -1.0f},
        {"a little to the left", kAttackNormal, -0.02f, 1.0f, -0.01f},
        {"far to the right", kAttackNormal, 0.05f, 1.0f, 1.0f},
        {"straight ahead", kAttackNormal, 0.0005f, 1.0f, 0.0f},
        {"straight behind", kAttackNormal, 0.0f, -1.0f, 1.0f},
        {"behind on the left turns right", kAttackNormal, -0.05f, -1.0f, 1.0f},
        {"sniping: a little to the left is far", kAttackSnipe, -0.02f, 1.0f, -1.0f},
        {"sniping: behind on the left turns left", kAttackSnipe, -0.05f, -1.0f, -1.0f},
    };
    TestGun rifle(kWeaponAssaultRifle, 500.0f);
    UnitOf(ai)->SetWeaponAt(1, &rifle);
    AddContacts({{}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A cease fire and a new attack make a normal attack again.
        ai->HandleOrder(Order(kMsgAttackMode, c.mode == kAttackSnipe ? 5 : 7));
        ai->HandleOrder(Order(kMsgAttack, 1));
        Entry(1).LocalDir = CVector3(c.lateral, 0.0f, c.forward);
        ai->Update();
        EXPECT_EQ(ai->GetControl()->Turn, c.turn);
    }
    UnitOf(ai)->SetWeaponAt(1, nullptr);
}

TEST_F(AiLoaderCombat, AGrenadeLauncherAimsHigherTheFartherTheTarget) {
    struct Case {
        float distance;
        float bias;
    };
    // The ends are held: below the first step the bias stays at -0.15, even for a negative
    // distance, and from 220 on it stays at 0.235. The pair 219.9 and 220 pins the last step. The
    // values are compared exactly, so smoothing the curve would fail here.
    const Case table[] = {{-1.0f, -0.15f}, {10.0f, -0.15f}, {20.0f, -0.05f}, {125.0f, 0.138f},
                          {219.9f, 0.23f}, {220.0f, 0.235f}, {250.0f, 0.235f}};
    for (const Case& c : table) EXPECT_EQ(CAiPowerLoader::GrenadeBias(c.distance), c.bias) << c.distance;

    // Aiming level at a target 250 away: a rifle pitches down toward the point below its
    // centre, a grenade launcher up.
    TestGun rifle(kWeaponAssaultRifle, 500.0f), launcher(kWeaponGrenadeLauncher, 500.0f);
    // An unrotated aim placed at x = z = 100, where the loader stands, so the pitch comes from the
    // target and the weapon's bias alone.
    CMatrix& aim = UnitOf(ai)->aim;
    aim.Identity();
    aim.Set(4, 1, 100.0f);
    aim.Set(4, 3, 100.0f);
    AddContacts({{.distance = 250}});
    for (TestGun* gun : {&rifle, &launcher}) {
        UnitOf(ai)->SetWeaponAt(1, gun);
        ai->HandleOrder(Order(kMsgAttack, 1));
        ai->Update();
        // Positive pitch points down. At 250 the launcher's bias of 0.235 outweighs the slight
        // drop to the aiming point and turns the sign round.
        EXPECT_EQ(ai->GetControl()->Pitch, gun == &rifle ? 0.1f : -0.1f);
    }
    UnitOf(ai)->SetWeaponAt(1, nullptr);
}

TEST_F(AiLoaderCombat, TheNormalAttackKeepsTheDistanceOfItsWeaponClass) {
    struct Case {
        const char* what;
        int32_t type;
        float distance;
        float move;
    };
    // The same distance gives opposite answers by class: at 100 a rifle backs off while a launcher
    // still closes in, and at 200 a rifle closes in while a missile backs off. At 155 the rifle is
    // within ten of its wanted distance and stands still.
    const Case cases[] = {
        {"a rifle closes in from far", kWeaponAssaultRifle, 200.0f, 1.0f},
        {"a rifle holds within ten", kWeaponAssaultRifle, 155.0f, 0.0f},
        {"a rifle backs off when near", kWeaponAssaultRifle, 100.0f, -1.0f},
        {"a grenade launcher keeps closer", kWeaponGrenadeLauncher, 100.0f, 1.0f},
        {"a missile keeps farther", kWeaponShoulderMissile, 200.0f, -1.0f},
    };
    AddContacts({{}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A range of 1000 covers every distance in the table, so no row fails for want of a usable
        // weapon.
        TestGun gun(c.type, 1000.0f);
        UnitOf(ai)->SetWeaponAt(1, &gun);
        ai->HandleOrder(Order(kMsgAttack, 1));
        // Only the entry changes and the enemy stays where it was placed, so the move is shown to
        // follow the entry's distance.
        Entry(1).Distance = c.distance;
        ai->Update();
        EXPECT_EQ(ai->GetControl()->Forward, c.move);
        UnitOf(ai)->SetWeaponAt(1, nullptr);
    }
}

TEST_F(AiLoaderCombat, AnAttackEndsWhenItsTargetHasNoContactEntry) {
    // A unit outside the world's list has no entry in any table: as good as lost, and the
    // formation resumes.
    FakeUnit stray(1);
    TestGun rifle(kWeaponAssaultRifle, 500.0f);
    UnitOf(ai)->SetWeaponAt(1, &rifle);
    ai->HandleOrder(Order(kMsgFormation));
    // A hand-made entry under an index the world has not given out. Thinking reads the table and
    // picks the unit, but the attack step, starting from the unit, finds no entry for it.
    UnitOf(ai)->Know(5, &stray, 100.0f);
    ai->Think();
    ASSERT_EQ(ai->GetTargetUnit(), &stray);
    ASSERT_EQ(ai->GetTaskState(), kAiAttack);
    ai->Update();
    EXPECT_EQ(ai->GetTaskState(), kAiNone);
    EXPECT_EQ(ai->GetOrderState(), kAiFormation);
    UnitOf(ai)->SetWeaponAt(1, nullptr);
    // The stray unit is a local and dies before the fixture. The contact entry, the unit's target
    // and the AI's own memory each have to let go of it first.
    UnitOf(ai)->Know(5, nullptr, 0.0f, false);
    UnitOf(ai)->SetTarget(nullptr);
    ai->ForgetUnit(&stray);
}
