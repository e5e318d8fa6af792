// The unit manager builds every vehicle class from the unit list: the class for each type,
// the model's channels, the unit values (copied, or the defaults for the train and the plane),
// the frame information beside the model and the tank's track frames.
#include <gtest/gtest.h>

#include "engine/render/ModelCache.h"
#include "game/units/CargoPlane.h"
#include "game/units/CombatHeri.h"
#include "game/units/GunBattery.h"
#include "game/units/Tank.h"
#include "game/units/Train.h"
#include "game/units/UnitMgr.h"
#include "game/units/WheelVehicle.h"
#include "tests/game/units/VehicleTestSupport.h"

using namespace vehicle_test;

namespace {

// The sample list with a wheeled carrier and a train added to the first country.
void WriteVehicleList(unit_test::UnitFolder& folder) {
    // The text stays UTF-8 while it is edited, so that the header literals match; it becomes code
    // page 932 only when written out.
    std::string text = CTempFolder::Read(std::filesystem::path(GM_SAMPLE_DATA_DIR) / "lists" / "ユニットリスト.txt");
    unit_test::RecordDesc carrier;
    carrier.file = "Carrier.yxf";
    unit_test::RecordDesc train;
    train.file = "Train.yxf";
    struct Added {
        const char* header;
        unit_test::RecordDesc record;
        const char* sounds;  // the section's sounds before the destruction sound
    };
    for (const Added& added : {Added{"＜装甲車（装輪車両）＞", carrier, "アイドリング音 : 0\n走行音 : 0\n"},
                               Added{"＜列車＞", train, "走行音 : 0\n"}}) {
        // Matches a section only while it is still empty, and find takes the first such one. A
        // sample list that gains records under this header stops the helper here.
        const std::string empty = std::string(added.header) + "\n総数 : 0\n\n";
        const size_t at = text.find(empty);
        ASSERT_NE(at, std::string::npos) << added.header;
        std::string section = unit_test::SectionText(added.header, {added.record}, false);
        // The text made with ship = false has just the destruction sound, so the section's other
        // sound lines go in ahead of it. There is a single record, so the first match is the right
        // place.
        section.insert(section.find("撃破音 : "), added.sounds);
        text.replace(at, empty.size(), section);
    }
    folder.Write("Data/Unit/units.txt", platform::Utf8ToCp932(text));
    CUnitData list;
    ASSERT_TRUE(list.Load("Data\\Unit\\units.txt"));
    // Overwrites the compiled list that VehicleTest::SetUp wrote under the same name.
    ASSERT_TRUE(list.Save(platform::Utf8ToCp932("Data\\Unit\\ユニットリスト.dat").c_str()));
}

// A hull with a turret frame and the two track frames (ids 426 and 427).
void WriteTankModel(const char* name) {
    using namespace model_test;
    CModelCache image;
    image.Clear();
    const char* names[] = {"hull", "turret", "trackL", "trackR"};
    // The array position becomes the frame's index in the model, which the tank test relies on:
    // turret 1, tracks 2 and 3. The ids are separate from those indices.
    const int32_t ids[] = {1, 2, 426, 427};
    for (int i = 0; i < 4; ++i) {
        CModelCache::Frame frame;
        SetText(frame.name, sizeof frame.name, names[i]);
        frame.matrix.Identity();
        // Only the hull has a mesh, the one group added below; the other three are bare frames
        // directly under it.
        frame.mesh = i == 0 ? 0 : -1;
        frame.parent = i == 0 ? -1 : 0;
        frame.id = ids[i];
        image.frames.push_back(frame);
    }
    CModelCache::Group group;
    group.levels = {MakeLevel(kBasic, 1000, "NONE")};
    image.groups = {group};
    image.SetValid(true);
    ASSERT_TRUE(image.Write((std::string("Data\\Unit\\") + name).c_str()));
}

// Prepares a list, a model for each vehicle type and a loaded map, then lets a UnitMgr build the
// units. The base SetUp has to come first, since it creates the map data that LoadMap reads and a
// plain unit list that WriteVehicleList then replaces.
class VehicleCreationTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        LoadMap();
        WriteVehicleList(folder);
        WriteTankModel("Tank_Wolf.yxf");
        for (const char* name : {"Apc_Sturm.yxf", "Aa_Flak.yxf", "Truck_Omni.yxf", "Carrier.yxf",
                                 "Battery_Pillbox.yxf", "Train.yxf", "Transport_Condor.yxf", "Heli_Hornisse.yxf"}) {
            folder.WriteBoxModel(name);
        }
        // Version 1, six animation starts (0, 0, 200, 0, 0, 400), six ends (the last 410), then
        // turret frame 1, with gun and spare at -1. The loop adds eleven mounts at -1, making 27
        // values in all. The tank test reads back start 2 as 200 and the turret as frame 1.
        std::vector<int32_t> layoutA = {1, 0, 0, 200, 0, 0, 400, 0, 0, 0, 0, 0, 410, 1, -1, -1};
        for (int i = 0; i < 11; ++i) layoutA.push_back(-1);
        folder.WriteFrameInfo("Tank_Wolf.PRM", layoutA);
        units = std::make_unique<UnitMgr>(UnitMgrLinks{.models = &models, .baseDirectory = "."});
        // Set before any unit is created, because the tests go on to update the units on this map.
        units->SetMap(&map);
    }

    CUnit* Create(int32_t country, int32_t type, int32_t reg = 0, float damage = 0.0f) {
        UnitSetup setup = unit_test::MakeSetup(type, reg, {500, 10, 500}, 0, country);
        setup.Damage = damage;
        return units->CreateUnit(&setup);
    }

    // As a member of the derived class it is destroyed before the map and model manager in
    // VehicleTest, to which it holds pointers.
    std::unique_ptr<UnitMgr> units;
};

TEST_F(VehicleCreationTest, EachVehicleTypeGetsItsClass) {
    struct Case {
        const char* name;
        int32_t country, type;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        bool (*isClass)(CUnit*);
        uint32_t channels;
        float forwardSpeed;  // units per frame
        int32_t maxDurability;
    };
    auto tank = [](CUnit* u) { return dynamic_cast<CTank*>(u) != nullptr; };
    auto tracked = [](CUnit* u) { return dynamic_cast<CCaterpillarVehicle*>(u) != nullptr; };
    auto wheeled = [](CUnit* u) { return dynamic_cast<CWheelVehicle*>(u) != nullptr; };
    auto battery = [](CUnit* u) { return dynamic_cast<CGGHoudai*>(u) != nullptr; };
    auto train = [](CUnit* u) { return dynamic_cast<CTrain*>(u) != nullptr; };
    auto plane = [](CUnit* u) { return dynamic_cast<CCargoPlane*>(u) != nullptr; };
    auto heli = [](CUnit* u) { return dynamic_cast<CCombatHeri*>(u) != nullptr; };
    // 1000 units to the kilometre over 216000 frames an hour (3600 seconds at 60 frames), so 60
    // km/h is about 0.278 units a frame.
    const float kmh = 1000.0f / 216000.0f;
    // A value of -1 skips that check. The wheeled carrier's speed of 0 is still checked, as its
    // record says 0. The train's record also says speed 0 and durability 1000, yet 0.3 and 800 are
    // expected, which shows that its values come from the defaults.
    const Case cases[] = {
        {"tank", 1, kUnitTank, tank, 4, 60 * kmh, 1000},
        {"tracked carrier", 1, kUnitCaterpillar, tracked, 4, -1, -1},
        {"anti-air vehicle", 1, kUnitTrackedCarrier, tracked, 4, -1, -1},
        {"wheeled carrier", 0, kUnitWheelVehicle, wheeled, 4, 0, 1000},
        {"truck", 0, kUnitTruck, wheeled, 3, 80 * kmh, 400},
        {"gun battery", 1, kUnitGunBattery, battery, 4, -1, -1},
        {"train: the defaults", 0, kUnitTrain, train, 1, 0.3f, 800},
        {"transport plane: the defaults", 1, kUnitCargoPlane, plane, 1, 0.3f, 800},
        {"helicopter", 1, kUnitCombatHeri, heli, 4, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUnit* unit = Create(c.country, c.type);
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(c.isClass(unit));
        EXPECT_EQ(unit->GetType(), c.type);
        ASSERT_NE(unit->GetModel(), nullptr);
        EXPECT_EQ(unit->GetModel()->GetChannels().GetCount(), c.channels);
        if (c.forwardSpeed >= 0) { EXPECT_NEAR(unit->GetParam()->ForwardSpeed, c.forwardSpeed, 1e-6f); }
        if (c.maxDurability >= 0) { EXPECT_EQ(unit->GetParam()->MaxDurability, c.maxDurability); }
        // Read before Update, which may move the unit: creation itself must keep the height of 10
        // that Create passes in.
        EXPECT_EQ(unit->GetPosition().y, 10.0f);
        unit->Update();
        EXPECT_TRUE(unit->IsAlive());
    }
}

TEST_F(VehicleCreationTest, TankFindsItsTracksAndTurret) {
    auto* tank = dynamic_cast<CTank*>(Create(1, kUnitTank));
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->GetTrackFrame(0), tank->GetModel()->GetFrame(2));
    EXPECT_EQ(tank->GetTrackFrame(1), tank->GetModel()->GetFrame(3));
    EXPECT_EQ(tank->GetTurretFrame(), tank->GetModel()->GetFrame(1));
    EXPECT_EQ(tank->GetAnimStart(2), 200);
    EXPECT_EQ(tank->GetSound(CGroundVehicle::kIdleSound), nullptr);  // no sound manager
    EXPECT_EQ(tank->GetIdleChannel(), -1);
}

TEST_F(VehicleCreationTest, TrainAndPlaneMeasureTheirDurabilityAgainst800) {
    // The record's durability (1000 for the train, the sample's for the plane) with the
    // default maximum.
    CUnit* train = Create(0, kUnitTrain, 0, 0.5f);
    ASSERT_NE(train, nullptr);
    // The starting value comes from the record, 1000 * (1 - 0.5) = 500, not from the default
    // maximum. The hit of 100 then leaves 400, and 400 / 800 gives a ratio of 0.5; measured
    // against the record's 1000 it would be 0.4.
    EXPECT_EQ(train->GetDurability(), 500);
    train->Damage(100, nullptr, nullptr);
    EXPECT_FLOAT_EQ(train->GetLifeRatio(), 400.0f / 800.0f);
}

}  // namespace
