// Unit creation by the unit manager: identity, spec, durability, model placement, the unit
// index, refused types and the 128-unit limit.
#include "game/units/UnitMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/Model.h"
#include "game/units/StaticUnit.h"
#include "tests/game/units/UnitTestSupport.h"

using namespace unit_test;

namespace {

// Creates units through a real UnitMgr reading a unit list compiled into a temporary program
// folder, then compares what comes back with the records written there. SetUp must finish the list
// and the box model first, because the manager and its units draw on those files. The tests then
// follow a unit from its setup through creation and indexing to removal, including the requests
// that are refused. Each test gets its own folder, model manager and unit manager, so indices
// start at 0 every time.
class UnitMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordDesc submarine;
        submarine.name = "Sub";
        submarine.durability = 1000;
        submarine.radar = 500;
        submarine.sensor = 300;
        submarine.angleDegrees = 90;
        submarine.concealment = 100;
        // The fraction is there to be lost: BodyTurnSpeed holds whole numbers, so 200.75 is
        // expected to arrive as 200.
        submarine.turnSpeed = 200.75f;
        RecordDesc noModel;
        // Only Box.yxf is written below, so this record asks for a model that cannot be loaded.
        noModel.file = "Missing.yxf";
        RecordDesc object;
        object.name = "Tower";
        object.durability = 250;
        // Records are numbered from 1 in the text but from 0 in UnitSetup::Reg, so Reg 0 is Sub
        // with type name TN-1, and Reg 1 is the record without a model.
        folder.WriteUnitList({submarine, noModel}, {object});
        folder.WriteBoxModel("Box.yxf");
        mgr = std::make_unique<UnitMgr>(UnitMgrLinks{.models = &models, .baseDirectory = "."});
    }

    UnitFolder folder;
    // Declared before mgr, which keeps a pointer to it, so that the manager is destroyed first.
    CModelMgr models{nullptr};
    std::unique_ptr<UnitMgr> mgr;
};

TEST_F(UnitMgrTest, SubmarineTakesItsRecordAndSetup) {
    UnitSetup setup = MakeSetup(kUnitSubmarine, 0, {100, 5, 200}, 16384);
    setup.Damage = 0.25f;
    CUnit* unit = mgr->CreateUnit(&setup);
    ASSERT_NE(unit, nullptr);
    EXPECT_NE(dynamic_cast<CSubmarine*>(unit), nullptr);
    EXPECT_STREQ(unit->GetTypeName(), "TN-1");
    EXPECT_EQ(unit->GetCountry(), 0);
    EXPECT_EQ(unit->GetSide(), 0);
    EXPECT_EQ(unit->GetSquad(), nullptr);
    // A quarter of the record's 1000 is taken off at creation: 1000 * (1 - 0.25) = 750.
    EXPECT_EQ(unit->GetDurability(), 750);
    EXPECT_FLOAT_EQ(unit->GetLifeRatio(), 0.75f);
    const UnitSpec* spec = unit->GetParam();
    EXPECT_STREQ(spec->Name, "Sub");
    EXPECT_EQ(spec->MaxDurability, 1000);
    EXPECT_EQ(spec->RadarRange, 500.0f);
    EXPECT_EQ(spec->SensorRange, 300.0f);
    EXPECT_NEAR(spec->SensorAngle, 1.5707964f, 1e-6);
    EXPECT_EQ(spec->Concealment, 100);
    EXPECT_EQ(spec->BodyTurnSpeed, 200);
    EXPECT_EQ(spec->Armour[0], 1);
    EXPECT_EQ(spec->Armour[4], 5);
    EXPECT_EQ(spec->Gravity, 0.01f);
    EXPECT_EQ(spec->SlotMode[10], kSlotNone);
    // A quarter turn: the model faces +x, and its bounds centre sits on the position.
    ASSERT_NE(unit->GetModel(), nullptr);
    EXPECT_NEAR(unit->GetFront().x, 1.0f, 1e-5);
    EXPECT_NEAR(unit->GetFront().z, 0.0f, 1e-5);
    EXPECT_NEAR(unit->GetRight().z, -1.0f, 1e-5);
    CVector3 centre = unit->GetCenter();
    EXPECT_NEAR(centre.x, 100.0f, 1e-4);
    EXPECT_NEAR(centre.y, 5.0f, 1e-4);
    EXPECT_NEAR(centre.z, 200.0f, 1e-4);
}

TEST_F(UnitMgrTest, UnitsGetIndicesInCreationOrder) {
    UnitSetup setups[] = {MakeSetup(kUnitSubmarine, 0), MakeSetup(kUnitMapObject, 0), MakeSetup(kUnitSubmarine, 1)};
    for (int i = 0; i < 3; ++i) {
        CUnit* unit = mgr->CreateUnit(&setups[i]);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(mgr->IndexOf(unit), i);
        EXPECT_EQ(mgr->GetAt(i), unit);
    }
    EXPECT_NE(dynamic_cast<CMapObjectUnit*>(mgr->GetAt(1)), nullptr);
    EXPECT_EQ(mgr->GetAt(2)->GetModel(), nullptr);  // its model file is missing: no model, still a unit
    EXPECT_EQ(mgr->GetCount(), 3);
}

TEST_F(UnitMgrTest, TypesWithoutAClassAndUnknownKeysMakeNothing) {
    // Reg 2 is one past the two submarine records from SetUp, and Reg -1 lies before the first.
    UnitSetup setups[] = {MakeSetup(7, 0),  MakeSetup(12, 0), MakeSetup(19, 0), MakeSetup(-1, 0),
                          MakeSetup(25, 0), MakeSetup(kUnitSubmarine, 2), MakeSetup(kUnitSubmarine, -1),
                          MakeSetup(kUnitSubmarine, 0, {}, 0, 3), MakeSetup(kUnitMapObject, 2, {}, 0, 1)};
    for (const UnitSetup& setup : setups) {
        EXPECT_EQ(mgr->CreateUnit(&setup), nullptr) << setup.Type << " " << setup.Reg;
    }
    EXPECT_EQ(mgr->CreateUnit(nullptr), nullptr);
    // Refused requests must not use up a slot or shift later indices.
    EXPECT_EQ(mgr->GetCount(), 0);
}

TEST_F(UnitMgrTest, TheUnitAfterTheHundredAndTwentyEighthIsRefused) {
    UnitSetup setup = MakeSetup(kUnitMapObject, 0);
    for (int i = 0; i < kMaxUnits; ++i) {
        ASSERT_NE(mgr->CreateUnit(&setup), nullptr) << i;
    }
    EXPECT_EQ(mgr->CreateUnit(&setup), nullptr);
    auto* extra = new CSubmarine;
    EXPECT_EQ(mgr->AddUnit(extra), -1);
    // A refused unit gets no owner, so the caller still holds its reference and has to release it.
    EXPECT_EQ(extra->GetOwner(), nullptr);
    extra->Release();
    EXPECT_EQ(mgr->GetCount(), kMaxUnits);
}

// Durability is 250 * (1 - damage), so 0.5 leaves 125. Values that are not finite count as no
// damage: infinity keeps all 250, whereas the finite 1e30 is limited to 1 and leaves 0.
TEST_F(UnitMgrTest, DamageFractionOutsideItsRangeNeverLeavesTheIntegerRange) {
    struct Case {
        float damage;
        int32_t durability;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 250},
                 {std::numeric_limits<float>::infinity(), 250},
                 {-1e30f, 250},  // a fraction outside 0 to 1 counts as the nearest end
                 {1e30f, 0},
                 {1.0f, 0},
                 {0.5f, 125}};
    for (const Case& c : cases) {
        UnitSetup setup = MakeSetup(kUnitMapObject, 0);
        setup.Damage = c.damage;
        CUnit* unit = mgr->CreateUnit(&setup);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetDurability(), c.durability) << c.damage;
        EXPECT_TRUE(std::isfinite(unit->GetLifeRatio())) << c.damage;
    }
}

TEST_F(UnitMgrTest, DeleteUnitTakesTheUnitOutOfTheList) {
    UnitSetup setup = MakeSetup(kUnitMapObject, 0);
    CUnit* first = mgr->CreateUnit(&setup);
    CUnit* second = mgr->CreateUnit(&setup);
    first->AddRef();
    mgr->DeleteUnit(first);
    // Null is ignored: the count below drops only for the first unit.
    mgr->DeleteUnit(nullptr);
    EXPECT_EQ(mgr->GetCount(), 1);
    // Later units move down to close the gap, here from index 1 to 0, so an index is not a lasting
    // handle.
    EXPECT_EQ(mgr->GetAt(0), second);
}

}  // namespace
