// The sample units of every kind: built by the unit manager from the written unit list, models
// and frame-information files, each finds the frames its class turns, and turning them moves
// the part that carries the weapons (the turret, the gun, the rotors), not the hull.
#include "apps/mkdata/VehicleSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "apps/mkdata/ListSteps.h"
#include "engine/core/Matrix.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "game/battle/MissionData.h"
#include "game/data/UnitData.h"
#include "game/units/CombatHeri.h"
#include "game/units/GunBattery.h"
#include "game/units/Tank.h"
#include "game/units/UnitMgr.h"
#include "game/units/WheelVehicle.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

// Long enough for a turn to pass the thresholds below; a change here shifts how far each driven
// part moves.
constexpr int kTurnSteps = 20;

// Builds the unit list and vehicle models into a temporary folder and lets a real UnitMgr create
// units from them. list_ is loaded separately, so the tests can walk the records and look up their
// data.
class VehicleStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const BuildContext context{GM_SAMPLE_DATA_DIR, folder_.Path()};
        std::vector<BuildStep> steps = ListBuildSteps();
        for (const BuildStep& step : VehicleBuildSteps()) steps.push_back(step);
        // Only the two named steps run, in the order of the joined list, with those from
        // ListBuildSteps first.
        for (const BuildStep& step : steps) {
            for (const char* name : {"unit list", "vehicle models"}) {
                if (std::strcmp(step.name, name) == 0) {
                    ASSERT_TRUE(step.run(context)) << name;
                }
            }
        }
        // Must come before the list is loaded and the manager made, as both work with paths below
        // the program folder.
        platform::SetProgramFolder(folder_.Path());
        // The source text is UTF-8, while the game's file paths are CP932, so the Japanese file
        // name is converted first.
        ASSERT_TRUE(list_.Load(platform::Utf8ToCp932("Data\\Unit\\ユニットリスト.dat").c_str()));
        units_ = std::make_unique<UnitMgr>(UnitMgrLinks{.models = &models_, .baseDirectory = "."});
    }
    // The manager holds a pointer to models_ and so goes first, while the models and the program
    // folder are still in place.
    void TearDown() override {
        units_.reset();
        platform::SetProgramFolder({});
    }

    // Places the unit at x and z 500, on height 0 unless told otherwise. The tests don't free the
    // result; units_ is reset in TearDown.
    CUnit* Create(int32_t country, int32_t type, int32_t reg, float height = 0.0f) {
        UnitSetup setup;
        setup.Country = country;
        setup.Type = type;
        setup.Reg = reg;
        setup.Position = CVector3(500, height, 500);
        return units_->CreateUnit(&setup);
    }

    // Every record of the list that is not a power loader, as "country/type/reg".
    template <class Visit>
    void ForEachListedUnit(Visit visit) {
        // Type 0 is left out by starting at 1, and a type with no records is passed over because
        // its count is 0. An ASSERT inside visit returns from that call alone, so the walk goes on
        // with the next record, and the trace names the one that failed.
        for (int32_t country = 0; country < 3; ++country) {
            for (int32_t type = 1; type < 25; ++type) {
                for (int32_t reg = 0; reg < list_.GetCount(country, type); ++reg) {
                    SCOPED_TRACE(std::to_string(country) + "/" + std::to_string(type) + "/" + std::to_string(reg));
                    visit(country, type, reg);
                }
            }
        }
    }

    CTempFolder folder_;
    CModelMgr models_{nullptr};
    CUnitData list_;
    std::unique_ptr<UnitMgr> units_;
};

// Needs an exact match and gives the first one. A missing model or frame gives null.
CFrame* FrameNamed(const CUnit* unit, const char* name) {
    const CModel* model = unit->GetModel();
    for (int32_t i = 0; model && i < model->GetFrameCount(); ++i) {
        if (std::strcmp(model->GetFrame(i)->GetName(), name) == 0) return model->GetFrame(i);
    }
    return nullptr;
}

// Where the frame stands from the unit's position (with no map under them units fall).
CVector3 Place(const CUnit* unit, const CFrame* frame) {
    // The fourth row of the matrix holds the translation. Taking off the unit's position cancels
    // its fall: with the unit at y = -3 and the frame at y = -1, the result is 2, the same as
    // before it fell.
    const CMatrix& m = frame->GetWorldMatrix();
    return CVector3(m.Get(4, 1), m.Get(4, 2), m.Get(4, 3)) - unit->GetPosition();
}

float Distance(const CVector3& a, const CVector3& b) { return (a - b).Length(); }

// Runs the unit for kTurnSteps frames under one control block.
void Drive(CUnit* unit, float strafe, float pitch) {
    // The control block is handed over again before each Update. A failed ASSERT leaves only this
    // helper; the caller carries on, though the test is marked as failed.
    ControlBlock control;
    control.Strafe = strafe;
    control.Pitch = pitch;
    for (int i = 0; i < kTurnSteps; ++i) {
        unit->SetControl(&control);
        ASSERT_TRUE(unit->Update());
    }
}

TEST_F(VehicleStepsTest, EveryListedUnitIsBuiltWithItsModelAndRunsItsFirstFrames) {
    int built = 0;
    ForEachListedUnit([&](int32_t country, int32_t type, int32_t reg) {
        if (type == 7 || type == 9 || type == 10 || type == 11 || type == 12) return;  // kinds without a unit
        // Starts high up, since there is no map to stand on and the units fall while they run.
        CUnit* unit = Create(country, type, reg, 250.0f);
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(unit->GetModel(), nullptr);
        EXPECT_NE(FrameNamed(unit, "Hull"), nullptr);
        for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(unit->Update());
        // Reached only when the unit and its model exist, because the ASSERTs above return early.
        ++built;
    });
    // Keeps the test from passing on an empty or shortened list, where the visitor would check
    // little or nothing.
    EXPECT_GE(built, 16);
}

TEST_F(VehicleStepsTest, TurretsTurnTheWeaponMountAndTrackedGunsRaiseIt) {
    ForEachListedUnit([&](int32_t country, int32_t type, int32_t reg) {
        if (type != kUnitTank && type != kUnitCaterpillar && type != kUnitTrackedCarrier) return;
        // The cast gives null both for a unit that was not created and for one of another class,
        // so one ASSERT covers both.
        auto* vehicle = dynamic_cast<CTankBase*>(Create(country, type, reg));
        ASSERT_NE(vehicle, nullptr);
        ASSERT_STREQ(vehicle->GetTurretFrame()->GetName(), "Turret");
        ASSERT_STREQ(vehicle->GetGunFrame()->GetName(), "Gun");
        ASSERT_NE(vehicle->GetWeaponFrame(6), nullptr);
        EXPECT_EQ(vehicle->GetAnimStart(CTankBase::kReverseRange), 200);
        EXPECT_EQ(vehicle->GetAnimStart(CTankBase::kDestroyedRange), 400);
        const UnitKey key{country, type, reg};
        // Vehicles that can't drive forward are not asked for track frames.
        if (list_.GetData(&key)->ForwardSpeed > 0) {
            EXPECT_STREQ(vehicle->GetTrackFrame(0)->GetName(), "TrackL");
            EXPECT_STREQ(vehicle->GetTrackFrame(1)->GetName(), "TrackR");
        }
        // One frame without control comes first, so that the places taken below come from updated
        // matrices and the later difference is due to the turn alone.
        ASSERT_TRUE(vehicle->Update());
        const CVector3 hull = Place(vehicle, FrameNamed(vehicle, "Hull"));
        const CVector3 muzzle = Place(vehicle, vehicle->GetWeaponFrame(6));
        Drive(vehicle, 1.0f, 0.0f);
        // A mount at distance r from the turning axis moves 2 r sin(angle / 2). At r = 1.5 the
        // limit of 0.3 takes a turn of about 11.5 degrees, while the hull has to stay within a
        // thousandth.
        EXPECT_GT(Distance(Place(vehicle, vehicle->GetWeaponFrame(6)), muzzle), 0.3f);
        EXPECT_LT(Distance(Place(vehicle, FrameNamed(vehicle, "Hull")), hull), 1e-3f);
        if (type != kUnitTank) {  // the tracked vehicles raise their guns
            // Taken after the turn, so the rise measured below comes from the pitch alone. A
            // negative pitch raises the gun.
            const float low = Place(vehicle, vehicle->GetWeaponFrame(6)).y;
            Drive(vehicle, 0.0f, -1.0f);
            EXPECT_GT(Place(vehicle, vehicle->GetWeaponFrame(6)).y, low + 0.2f);
        }
    });
}

TEST_F(VehicleStepsTest, WheeledVehiclesBatteriesAndTheHelicopterTurnTheRightFrames) {
    ForEachListedUnit([&](int32_t country, int32_t type, int32_t reg) {
        CUnit* unit = nullptr;
        if (type == kUnitWheelVehicle || type == kUnitTruck || type == kUnitMlrs) {
            auto* wheeled = dynamic_cast<CWheelVehicle*>(Create(country, type, reg));
            ASSERT_NE(wheeled, nullptr);
            EXPECT_NE(FrameNamed(wheeled, "Wheel5"), nullptr);
            // Returns before the shared checks below, which need a weapon frame.
            if (type == kUnitTruck) {  // trucks carry nothing and have no turret
                EXPECT_EQ(wheeled->GetTurretFrame(), nullptr);
                EXPECT_EQ(wheeled->GetWeaponFrame(6), nullptr);
                return;
            }
            ASSERT_NE(wheeled->GetTurretFrame(), nullptr);
            unit = wheeled;
        } else if (type == kUnitGunBattery) {
            auto* battery = dynamic_cast<CGGHoudai*>(Create(country, type, reg));
            ASSERT_NE(battery, nullptr);
            ASSERT_STREQ(battery->GetTurretFrame()->GetName(), "Turret");
            unit = battery;
        } else if (type == kUnitCombatHeri) {
            unit = Create(country, type, reg, 250.0f);  // in the air: the turret turns and the rotors run
            ASSERT_NE(dynamic_cast<CCombatHeri*>(unit), nullptr);
            for (const char* name : {"MainRotor", "TailRotor", "GearL", "GearR"}) ASSERT_NE(FrameNamed(unit, name), nullptr);
            ASSERT_NE(unit->GetWeaponFrame(7), nullptr);
            // Compares addresses: the aim matrix has to be the turret frame's own world matrix, so
            // that it follows each turn, and an equal copy would fail.
            EXPECT_EQ(unit->GetAimMatrix(), &FrameNamed(unit, "Turret")->GetWorldMatrix());
        } else {
            return;
        }
        ASSERT_NE(unit->GetWeaponFrame(6), nullptr);
        ASSERT_TRUE(unit->Update());
        // Picks the mount that has to move with the turn: frame 7 for the helicopter, frame 6 for
        // the others.
        const int32_t turned = type == kUnitCombatHeri ? 7 : 6;  // the helicopter's gun sits in its turret
        const CVector3 muzzle = Place(unit, unit->GetWeaponFrame(turned));
        // Copied by value on purpose. A reference would follow the frame, and the comparison after
        // the drive would find no change.
        const CMatrix rotor = type == kUnitCombatHeri ? FrameNamed(unit, "MainRotor")->GetWorldMatrix() : CMatrix();
        const CMatrix tail = type == kUnitCombatHeri ? FrameNamed(unit, "TailRotor")->GetWorldMatrix() : CMatrix();
        Drive(unit, 1.0f, 0.0f);
        EXPECT_GT(Distance(Place(unit, unit->GetWeaponFrame(turned)), muzzle), 0.05f);
        if (type == kUnitCombatHeri) {  // both rotors spin about their own axes, in place
            const CMatrix& now = FrameNamed(unit, "MainRotor")->GetWorldMatrix();
            // A turn about the y axis changes entries (1,1) and (1,3) and leaves (2,2) alone. Both
            // changes are summed because one can be tiny: from 0 to 0.02 radians the cosine moves
            // by 0.0002 but the sine by 0.02.
            EXPECT_GT(std::fabs(now.Get(1, 1) - rotor.Get(1, 1)) + std::fabs(now.Get(1, 3) - rotor.Get(1, 3)), 0.01f);
            EXPECT_NEAR(now.Get(2, 2), rotor.Get(2, 2), 1e-3f);
            const CMatrix& tailNow = FrameNamed(unit, "TailRotor")->GetWorldMatrix();
            // The tail rotor turns about the x axis, so here row 2 changes and (1,1) stays.
            EXPECT_GT(std::fabs(tailNow.Get(2, 2) - tail.Get(2, 2)) + std::fabs(tailNow.Get(2, 3) - tail.Get(2, 3)), 0.01f);
            EXPECT_NEAR(tailNow.Get(1, 1), tail.Get(1, 1), 1e-3f);
        }
    });
}

}  // namespace
