// The contact update on a real map: ranges, cones, line of sight, detection and what a
// destroyed unit leaves in every table.
#include "game/units/ContactTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/battle/MapData.h"
#include "game/units/StaticUnit.h"
#include "game/units/UnitMgr.h"
#include "game/weapons/Weapon.h"
#include "tests/game/units/UnitTestSupport.h"

using namespace unit_test;

namespace {

// Sight lines between units run at this height, above the flattened cells at 0 and below the ridge
// cells at 100, so only a ridge can block them.
constexpr float kHeight = 10.0f;
const CVector3 kObserverAt{300.0f, kHeight, 500.0f};  // facing +z

// A unit built in the test: its sensors, radar switch, squad and weapons are set directly.
class ContactUnit : public CMapObjectUnit {
public:
    // Yaw and Model are set before Move is called, because Move rotates the model by the one and
    // writes the transform of the other. The box model's file has to be in the test folder by
    // then.
    ContactUnit(CModelMgr& models, CVector3 position, int32_t yaw = 0) {
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "Data\\Unit\\Box.yxf");
        Model = models.CreateModel(desc);
        Position = position;
        Yaw = yaw;
        Move(position);
        SetDurability(Spec.MaxDurability);
    }
    // The transform is rebuilt from a reset each time, so a second Move places the unit at the new
    // position instead of adding to the old one. Turning comes before shifting, which keeps the
    // rotation about the unit's own origin.
    void Move(CVector3 position) {
        Position = position;
        Model->ResetTransform();
        Model->RotateY(Yaw);
        Model->Move(position.x, position.y, position.z);
        Model->UpdateMatrix(0);
    }
    // Like the setters below, returns the unit so that calls can be chained onto Add. A range with
    // the switch off is a case of its own: radar 500 switched off does not detect a unit at 100.
    ContactUnit* Radar(float range, bool on) {
        Spec.RadarRange = range;
        RadarOn = on ? 1 : 0;
        return this;
    }
    // The angle is given as the full width of the cone and stored in radians: 60 degrees becomes
    // about 1.047 and reaches 30 degrees to either side of straight ahead.
    ContactUnit* Sensor(float range, float degrees) {
        Spec.SensorRange = range;
        Spec.SensorAngle = degrees * std::numbers::pi_v<float> / 180.0f;
        return this;
    }
    // Concealment shortens the radar range of whoever looks at this unit: with 100 here, a radar
    // of 500 finds it at 399 but not at 401.
    ContactUnit* Conceal(int32_t value) {
        Spec.Concealment = value;
        return this;
    }
    ContactUnit* Squad(CSquad* squad) {
        SetSquad(squad, nullptr, 0);
        return this;
    }
    ContactUnit* Arm(int32_t slot, CWeapon* weapon) {
        Weapons[slot] = weapon;
        return this;
    }
    // Sets the lock along with the target. The next contact update then marks TargetedBy in the
    // target's table, in the entry about this unit, not in this unit's own table.
    void LockOn(CUnit* target) {
        SetTarget(target);
        TargetLock = 2;
    }
};

// A point at a bearing (degrees from +z toward +x) and distance from the observer.
CVector3 Ahead(float degrees, float distance) {
    // Sine goes to x and cosine to z because bearing 0 is +z: Ahead(90, 50) is (350, 10, 500).
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    return {kObserverAt.x + distance * std::sin(r), kHeight, kObserverAt.z + distance * std::cos(r)};
}

// Each nonzero number gives a distinct non-null address, 0x1000 for 1 and 0x2000 for 2, with no
// squad behind it. Code that dereferences a unit's squad cannot be exercised with these.
CSquad* SquadTag(int n) { return reinterpret_cast<CSquad*>(uintptr_t(0x1000 * n)); }  // compared only

// Holds one loaded 256 by 256 map for the whole test and a unit manager that NewBattle can
// replace, so table-driven tests start each case with no units and flat ground.
class ContactTablesTest : public ::testing::Test {
protected:
    // The files are written before anything reads them, and the grid is set before the map loads.
    // The height map is two zero bytes for each of the 256 by 256 cells.
    void SetUp() override {
        folder.WriteUnitList({}, {});
        folder.WriteBoxModel("Box.yxf");
        folder.Write("Data/Map/Test/Landscape/Heightmap.raw", std::string(256 * 256 * 2, '\0'));
        data.SetMapFolder("Data\\Map\\Test");
        ASSERT_TRUE(data.SetGrid(256, 256));
        ASSERT_TRUE(map.Load(data, false));
        NewBattle();
    }

    // No units, flat cells.
    void NewBattle() {
        units = std::make_unique<UnitMgr>(UnitMgrLinks{.models = &models, .baseDirectory = "."});
        units->SetMap(&map);
        Flatten();
    }
    // The map outlives a battle, so a ridge raised for one case would still block sight in the
    // next without this.
    void Flatten() {
        for (int32_t col = 0; col < 256; ++col) {
            for (int32_t row = 0; row < 256; ++row) {
                map.GetCellPtrAt(col, row)->Height = 0;
            }
        }
    }

    // A negative index means the manager did not take the unit, and Entry could then find no slot
    // for it.
    ContactUnit* Add(CVector3 position, int32_t yaw = 0) {
        auto* unit = new ContactUnit(models, position, yaw);
        EXPECT_GE(units->AddUnit(unit), 0);
        return unit;
    }
    // A wall of cells 100 units high across the map, halfway between two points of
    // different z.
    void BuildRidgeBetween(const CVector3& a, const CVector3& b) {
        // Rows follow z and columns follow x. The wall fills every column, so no line between the
        // two points can pass around it; for z 500 and 700 it starts at the row holding z 600.
        const int32_t middle = CBattleMap::CellIndex((a.z + b.z) * 0.5f);
        for (int32_t col = 0; col < 256; ++col) {
            for (int32_t row = middle; row < middle + 2; ++row) {
                map.GetCellPtrAt(col, row)->Height = 100;
            }
        }
    }
    // Entries are directional: this is the row in the first unit's table that describes the
    // second, at the second unit's manager index. Swapping the arguments reads a different record.
    const UnitContact& Entry(CUnit* of, CUnit* about) { return of->GetContacts()[units->IndexOf(about)]; }

    UnitFolder folder;
    CMapData data;
    CBattleMap map;
    CModelMgr models{nullptr};
    // Declared last so that it is destroyed first, while the map and the models it was given
    // pointers to still exist.
    std::unique_ptr<UnitMgr> units;
};

// The flags are joined with OR, so one sum of bits equal to 0 proves them all clear. The distance
// is passed in because it tells slots apart: -2 for a living unit's own slot, -1 for an empty slot
// or a destroyed unit.
void ExpectCleared(const UnitContact& entry, float distance) {
    EXPECT_EQ(entry.Distance, distance);
    EXPECT_EQ(entry.InRadarRange | entry.InSensorAngle | entry.InSensorRange | entry.InAimCone | entry.Detected |
                  entry.KnownToSquad | entry.TargetedBy | entry.AttackedBy | entry.SeenBy,
              0);
    for (uint8_t w : entry.InWeaponRange) EXPECT_EQ(w, 0);
}

TEST_F(ContactTablesTest, DetectionByRangeConeAndSight) {
    struct Case {
        const char* what;
        float bearing, distance;
        float radar, sensor;
        bool radarOn, ridge;
        int32_t concealment;
        bool detected;
        int blocked;  // -1: not looked at
    } cases[] = {
        {"near, behind, no sensors, ridge", 180, 29, 0, 0, false, true, 0, true, -1},
        {"near, ahead, no sensors, ridge", 0, 29, 0, 0, false, true, 0, true, -1},
        {"radar 500 less 100 at 399, behind a ridge", 180, 399, 500, 0, true, true, 100, true, -1},
        {"radar 500 less 100 at 401", 180, 401, 500, 0, true, false, 100, false, -1},
        {"radar off: radar range does not count", 180, 100, 500, 0, false, false, 0, false, -1},
        {"sensor straight ahead in the open", 0, 200, 0, 300, false, false, 0, true, 0},
        {"sensor 29 degrees off", 29, 200, 0, 300, false, false, 0, true, 0},
        {"sensor 31 degrees off", 31, 200, 0, 300, false, false, 0, false, -1},
        {"sensor beyond its range", 0, 301, 0, 300, false, false, 0, false, -1},
        {"sensor straight ahead behind a ridge", 0, 200, 0, 300, false, true, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewBattle();
        if (c.ridge) BuildRidgeBetween(kObserverAt, Ahead(c.bearing, c.distance));
        // The two units get different squads on purpose. Two units without a squad count as one
        // squad and would be detected in every case, whatever the sensors.
        ContactUnit* observer = Add(kObserverAt)->Radar(c.radar, c.radarOn)->Sensor(c.sensor, 60)->Squad(SquadTag(1));
        ContactUnit* other = Add(Ahead(c.bearing, c.distance))->Conceal(c.concealment)->Squad(SquadTag(2));
        units->UpdateContacts();
        const UnitContact& seen = Entry(observer, other);
        EXPECT_EQ(seen.Unit, other);
        EXPECT_NEAR(seen.Distance, c.distance, 0.05f);
        EXPECT_EQ(seen.Detected, c.detected);
        EXPECT_EQ(Entry(other, observer).SeenBy, c.detected);
        if (c.blocked >= 0) { EXPECT_EQ(seen.SightBlocked, c.blocked); }
    }
}

// Members of one squad know each other at any range and bearing, beyond the sensors; so do units
// that have no squad, which all share the same (none). A unit of a squad and one without are
// known only as the sensors and the radar allow.
TEST_F(ContactTablesTest, OneSquadKnowsItsOwnWhateverTheSensors) {
    const struct {
        const char* what;
        int observerSquad, otherSquad;  // 0: none
        bool detected;
    } cases[] = {
        {"the same squad", 1, 1, true},
        {"two squads", 1, 2, false},
        {"neither in a squad", 0, 0, true},
        {"only the observer in a squad", 1, 0, false},
        {"only the other in a squad", 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewBattle();
        ContactUnit* observer = Add(kObserverAt)->Sensor(300, 60)->Squad(c.observerSquad ? SquadTag(c.observerSquad) : nullptr);
        // Eight others behind it at 500, beyond its sensor: the table is written entry by entry
        // and four entries at a time.
        for (int k = 0; k < 8; ++k) {
            // The update runs after each addition, so the table is checked at every size from two
            // to nine units, covering full groups of four as well as the entries left over.
            // Bearings run from 176 to 183 degrees.
            ContactUnit* other = Add(Ahead(176.0f + float(k), 500))->Squad(c.otherSquad ? SquadTag(c.otherSquad) : nullptr);
            units->UpdateContacts();
            EXPECT_EQ(Entry(observer, other).Detected, c.detected) << k;
            EXPECT_EQ(Entry(other, observer).Detected, c.detected) << k;
            EXPECT_EQ(Entry(other, observer).SeenBy, c.detected) << k;
        }
    }
}

TEST_F(ContactTablesTest, SightFollowsCellsChangedBetweenFrames) {
    // The pair's line of sight is kept from frame to frame; a ridge raised, then lowered,
    // between two frames is seen at once.
    const CVector3 ahead = Ahead(0, 200);
    ContactUnit* observer = Add(kObserverAt)->Sensor(300, 60)->Squad(SquadTag(1));
    ContactUnit* other = Add(ahead)->Sensor(300, 60)->Squad(SquadTag(2));
    // Frame 2 changes nothing and must still report the ridge of frame 1, which checks the kept
    // result as well as its renewal.
    const bool blockedAfter[] = {false, true, true, false};
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 1) BuildRidgeBetween(kObserverAt, ahead);
        if (frame == 3) Flatten();
        units->UpdateContacts();
        EXPECT_EQ(Entry(observer, other).SightBlocked, blockedAfter[frame]);
        EXPECT_EQ(Entry(observer, other).Detected, !blockedAfter[frame]);
    }
}

TEST_F(ContactTablesTest, EntriesCarryDirectionsCentresAndWeaponRanges) {
    CWeapon shortGun(0, 0), longGun(0, 1);
    shortGun.SetData({.Range = 100});
    longGun.SetData({.Range = 300});
    // A yaw of 16384 is a quarter turn, which puts the other unit, 150 away on +x, straight ahead.
    // That distance lies between the two weapon ranges, so slot 0 falls short, slot 6 reaches, and
    // empty slot 1 stays 0.
    ContactUnit* observer = Add(kObserverAt, 16384)->Arm(0, &shortGun)->Arm(6, &longGun);  // facing +x
    ContactUnit* other = Add({kObserverAt.x + 150, kHeight, kObserverAt.z});
    units->UpdateContacts();
    const UnitContact& e = Entry(observer, other);
    EXPECT_NEAR(e.Distance, 150.0f, 0.01f);
    EXPECT_NEAR(e.WorldDir.x, 1.0f, 1e-4);
    EXPECT_NEAR(e.LocalDir.z, 1.0f, 1e-4);  // straight ahead in the observer's own frame
    EXPECT_NEAR(Entry(other, observer).WorldDir.x, -1.0f, 1e-4);
    EXPECT_NEAR(Entry(other, observer).LocalDir.x, -1.0f, 1e-4);  // on the other's left
    EXPECT_EQ(e.InAimCone, 1);
    EXPECT_EQ(Entry(other, observer).InAimCone, 0);
    EXPECT_EQ(e.InWeaponRange[0], 0);
    EXPECT_EQ(e.InWeaponRange[6], 1);
    EXPECT_EQ(e.InWeaponRange[1], 0);
    // With two units in the battle, slot 5 is unused and has a null Unit, while a destroyed unit's
    // slot keeps its pointer.
    ExpectCleared(observer->GetContacts()[units->IndexOf(observer)], -2.0f);
    ExpectCleared(observer->GetContacts()[5], -1.0f);
    EXPECT_EQ(observer->GetContacts()[5].Unit, nullptr);
}

TEST_F(ContactTablesTest, DetectionAmongManyUnitsIsMutualAndIndexed) {
    // An observer amid a ring of 24 units every 15 degrees (from 5) at 200; its 60-degree sensor
    // sees those within 30 degrees of straight ahead. Members of its own squad at 500 are always known.
    ContactUnit* observer = Add(kObserverAt)->Sensor(300, 60)->Squad(SquadTag(1));
    std::vector<ContactUnit*> ring;
    for (int i = 0; i < 24; ++i) {
        ring.push_back(Add(Ahead(float(i) * 15.0f + 5.0f, 200))->Squad(SquadTag(2)));
    }
    ContactUnit* mate = Add(Ahead(180, 500))->Squad(SquadTag(1));
    units->UpdateContacts();
    for (int i = 0; i < 24; ++i) {
        const float bearing = float(i) * 15.0f + 5.0f;
        // Folds the bearing to the angle off straight ahead: 335 becomes 25. Only bearings 5, 20,
        // 335 and 350 fall inside the 30 degrees.
        const float off = std::min(bearing, 360.0f - bearing);
        EXPECT_EQ(Entry(observer, ring[i]).Detected, off < 30.0f) << i;
    }
    EXPECT_EQ(Entry(observer, mate).Detected, 1);
    EXPECT_EQ(Entry(mate, observer).Detected, 1);
    // Checks every pair from both sides: slot b of any table must describe unit b, and what a
    // detects must appear as SeenBy in b's table. Distances are compared exactly, so both entries
    // have to carry the same value.
    for (int32_t a = 0; a < units->GetCount(); ++a) {
        CUnit* ua = units->GetAt(a);
        for (int32_t b = 0; b < units->GetCount(); ++b) {
            CUnit* ub = units->GetAt(b);
            ASSERT_EQ(ua->GetContacts()[b].Unit, ub);
            if (a != b) {
                EXPECT_EQ(ua->GetContacts()[b].Detected, ub->GetContacts()[a].SeenBy) << a << " " << b;
                EXPECT_EQ(ua->GetContacts()[b].Distance, ub->GetContacts()[a].Distance);
            }
        }
    }
}

TEST_F(ContactTablesTest, DestroyedUnitIsClearedFromEveryTable) {
    ContactUnit* observer = Add(kObserverAt)->Sensor(300, 60);
    ContactUnit* victim = Add(Ahead(0, 100))->Sensor(300, 360);
    ContactUnit* third = Add(Ahead(90, 100))->Sensor(300, 360);
    observer->LockOn(victim);
    third->SetTarget(victim);
    units->UpdateContacts();
    ASSERT_EQ(Entry(observer, victim).Detected, 1);
    ASSERT_EQ(Entry(observer, victim).TargetedBy, 0);
    ASSERT_EQ(Entry(victim, observer).TargetedBy, 1);

    // The unit's own Update has to follow the damage before it is asserted dead, and the next
    // contact update then clears the tables and drops the targets held on it.
    victim->Damage(100000, nullptr, nullptr);
    victim->Update();
    ASSERT_FALSE(victim->IsAlive());
    units->UpdateContacts();
    for (CUnit* other : {static_cast<CUnit*>(observer), static_cast<CUnit*>(third)}) {
        ExpectCleared(Entry(other, victim), -1.0f);
        EXPECT_EQ(Entry(other, victim).Unit, victim);
    }
    // Covers the whole table, the victim's own slot included, which now reads -1 instead of the -2
    // it has for a living unit.
    for (const UnitContact& entry : std::span(victim->GetContacts(), kMaxUnits)) {
        ExpectCleared(entry, -1.0f);
    }
    EXPECT_EQ(observer->GetTarget(), nullptr);
    EXPECT_EQ(third->GetTarget(), nullptr);
    // The survivors have no squad, so they still know each other; clearing the victim must not
    // touch their entries.
    EXPECT_EQ(Entry(third, observer).Detected, 1);
}

TEST_F(ContactTablesTest, CoincidentCentresKeepTheLastDirection) {
    ContactUnit* a = Add(kObserverAt)->Sensor(300, 60);
    ContactUnit* b = Add(Ahead(90, 50));
    units->UpdateContacts();
    // At distance 0 there is no vector to normalise, and dividing by it would give NaN. The +x
    // direction from the previous update has to survive, so the first UpdateContacts above is
    // essential.
    b->Move(kObserverAt);
    units->UpdateContacts();
    const UnitContact& e = Entry(a, b);
    EXPECT_EQ(e.Distance, 0.0f);
    EXPECT_EQ(e.Detected, 1);
    EXPECT_NEAR(e.WorldDir.x, 1.0f, 1e-4);
    for (const UnitContact* entry : {&e, &Entry(b, a)}) {
        EXPECT_FALSE(std::isnan(entry->WorldDir.x) || std::isnan(entry->LocalDir.x) || std::isnan(entry->LocalDir.z));
    }
    // Coincident from the very first frame: no direction at all, still no NaN.
    ContactUnit* c = Add(Ahead(0, 120));
    ContactUnit* d = Add(Ahead(0, 120));
    units->UpdateContacts();
    EXPECT_EQ(Entry(c, d).Distance, 0.0f);
    EXPECT_FALSE(std::isnan(Entry(c, d).WorldDir.x));
    // Without an earlier direction to fall back on, the pair cannot count as inside a sensor cone.
    EXPECT_EQ(Entry(c, d).InSensorAngle, 0);
}

TEST_F(ContactTablesTest, AttackMarkStaysUntilEitherUnitLeaves) {
    ContactUnit* target = Add(kObserverAt);
    ContactUnit* attacker = Add(Ahead(0, 200));
    units->UpdateContacts();
    // No weapon fires here, so the mark is written straight into the live table entry. The update
    // must carry it over rather than reset it like a value worked out anew each frame.
    const_cast<UnitContact&>(Entry(target, attacker)).AttackedBy = 1;
    units->UpdateContacts();
    EXPECT_EQ(Entry(target, attacker).AttackedBy, 1);
    attacker->SetAlive(false);
    units->UpdateContacts();
    EXPECT_EQ(Entry(target, attacker).AttackedBy, 0);
}

}  // namespace
