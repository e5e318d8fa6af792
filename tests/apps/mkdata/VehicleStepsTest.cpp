// The sample vehicles: built by the unit manager from the written unit list, models and
// frame-information files, each finds the frames its class turns and mounts its weapons on.
#include "apps/mkdata/VehicleSteps.h"

#include <gtest/gtest.h>

#include <cstring>

#include "apps/mkdata/ListSteps.h"
#include "apps/mkdata/ModelSteps.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "game/battle/MissionData.h"
#include "game/units/CombatHeri.h"
#include "game/units/GunBattery.h"
#include "game/units/Tank.h"
#include "game/units/UnitMgr.h"
#include "game/units/WheelVehicle.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

class VehicleStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const BuildContext context{GM_SAMPLE_DATA_DIR, folder_.Path()};
        std::vector<BuildStep> steps = ListBuildSteps();
        for (const BuildStep& step : ModelBuildSteps()) steps.push_back(step);
        for (const BuildStep& step : VehicleBuildSteps()) steps.push_back(step);
        for (const BuildStep& step : steps) {
            for (const char* name : {"unit list", "unit models", "vehicle frames"}) {
                if (std::strcmp(step.name, name) == 0) {
                    ASSERT_TRUE(step.run(context)) << name;
                }
            }
        }
        platform::SetProgramFolder(folder_.Path());
        units_ = std::make_unique<UnitMgr>(UnitMgrLinks{.models = &models_, .baseDirectory = "."});
    }
    void TearDown() override {
        units_.reset();
        platform::SetProgramFolder({});
    }

    template <class T>
    T* Create(int32_t country, int32_t type) {
        UnitSetup setup;
        setup.Country = country;
        setup.Type = type;
        setup.Reg = 0;
        setup.Position = CVector3(500, 0, 500);
        return dynamic_cast<T*>(units_->CreateUnit(&setup));
    }

    static const char* NameOf(const CFrame* frame) { return frame ? frame->GetName() : "(none)"; }

    CTempFolder folder_;
    CModelMgr models_{nullptr};
    std::unique_ptr<UnitMgr> units_;
};

TEST_F(VehicleStepsTest, TanksAndTrackedVehiclesFindTurretGunTracksAndMounts) {
    for (int32_t type : {kUnitTank, kUnitCaterpillar, kUnitTrackedCarrier}) {
        SCOPED_TRACE(type);
        CTankBase* vehicle = Create<CTankBase>(1, type);
        ASSERT_NE(vehicle, nullptr);
        EXPECT_STREQ(NameOf(vehicle->GetTurretFrame()), "UpperBody");
        EXPECT_STREQ(NameOf(vehicle->GetGunFrame()), "Mount06");
        EXPECT_STREQ(NameOf(vehicle->GetTrackFrame(0)), "TrackL");
        EXPECT_STREQ(NameOf(vehicle->GetTrackFrame(1)), "TrackR");
        EXPECT_STREQ(NameOf(vehicle->GetWeaponFrame(6)), "Mount06");
        EXPECT_EQ(vehicle->GetAnimStart(CTankBase::kReverseRange), 200);
    }
}

TEST_F(VehicleStepsTest, TrucksHaveNoTurretAndBatteriesAndHelicoptersTheirFrames) {
    for (int32_t country : {0, 1}) {
        CWheelVehicle* truck = Create<CWheelVehicle>(country, kUnitTruck);
        ASSERT_NE(truck, nullptr);
        EXPECT_EQ(truck->GetTurretFrame(), nullptr);
        EXPECT_STREQ(NameOf(truck->GetWeaponFrame(10)), "Mount10");
    }
    CGGHoudai* battery = Create<CGGHoudai>(1, kUnitGunBattery);
    ASSERT_NE(battery, nullptr);
    EXPECT_STREQ(NameOf(battery->GetTurretFrame()), "UpperBody");
    CCombatHeri* heli = Create<CCombatHeri>(1, kUnitCombatHeri);
    ASSERT_NE(heli, nullptr);
    EXPECT_STREQ(NameOf(heli->GetWeaponFrame(6)), "Mount06");
    EXPECT_EQ(heli->GetAimMatrix(), &heli->GetModel()->GetFrame(2)->GetWorldMatrix());
}

TEST_F(VehicleStepsTest, EveryVehicleOfTheListRunsItsFirstFrames) {
    for (int32_t type : {1, 2, 4, 5, 6, 13, 17, 18}) {
        UnitSetup setup;
        setup.Country = 1;
        setup.Type = type;
        setup.Position = CVector3(500, 250, 500);
        CUnit* unit = units_->CreateUnit(&setup);
        ASSERT_NE(unit, nullptr) << type;
        for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(unit->Update());
        EXPECT_TRUE(unit->IsAlive()) << type;
    }
}

}  // namespace
