// A map file's fog and sky values are read as they are; a battle is refused only when one that
// is not a number would reach the picture: fog start and end under linear fog, the density
// under exponential fog, the sky offset always. Switched-off fog, and a mission whose fixed
// palette replaces all three fog values, take any.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/battle/BattleMap.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"
#include "game/battle/MissionMgr.h"
#include "tests/game/battle/FloatValues.h"
#include "tests/game/battle/SampleGameFolder.h"

namespace {

using namespace float_values;
constexpr int32_t kExp = 1, kExp2 = 2, kLinear = 3;

struct FogCase {
    const char* name;
    std::function<void(MapEnvironment&)> change;
    bool fixedPalette;  // the mission's environment 3
    bool builds;
};

// A map with linear fog switched on, changed by the case: the sample's first, or an empty one.
CMapData FoggyMap(const FogCase& c, bool sample) {
    CMapData map;
    if (sample) { EXPECT_TRUE(map.Read("Data\\Mission\\Map00.dat")); }
    map.Environment().FogEnable = 1;
    map.Environment().FogMode = kLinear;
    c.change(map.Environment());
    return map;
}

const FogCase kFogOffStartNaN{"fog off, start NaN, end +Inf",
                              [](MapEnvironment& e) { e.FogEnable = 0, e.FogStart = kNaN, e.FogEnd = kInf; }, false, true};
const FogCase kLinearStartNaN{"linear fog, start NaN", [](MapEnvironment& e) { e.FogStart = kNaN; }, false, false};
const FogCase kFixedPaletteNaNs{"fixed palette, all three fog values not numbers",
                                [](MapEnvironment& e) { e.FogStart = kNaN, e.FogEnd = kInf, e.FogDensity = kNaN; }, true,
                                true};

TEST(MapFogAndSkyTest, OnlyValuesThePictureTakesMustBeNumbers) {
    const FogCase cases[] = {
        {"linear fog as the sample has it", [](MapEnvironment&) {}, false, true},
        kFogOffStartNaN,
        {"fog off, end +Inf", [](MapEnvironment& e) { e.FogEnable = 0, e.FogEnd = kInf; }, false, true},
        {"fog off, density NaN", [](MapEnvironment& e) { e.FogEnable = 0, e.FogDensity = kNaN; }, false, true},
        {"fog mode none, start NaN", [](MapEnvironment& e) { e.FogMode = 0, e.FogStart = kNaN; }, false, true},
        {"linear fog, density NaN", [](MapEnvironment& e) { e.FogDensity = kNaN; }, false, true},
        {"linear fog, start the lowest float", [](MapEnvironment& e) { e.FogStart = -3.4e38f; }, false, true},
        kLinearStartNaN,
        {"linear fog, end +Inf", [](MapEnvironment& e) { e.FogEnd = kInf; }, false, false},
        {"exponential fog, start and end NaN",
         [](MapEnvironment& e) { e.FogMode = kExp, e.FogStart = kNaN, e.FogEnd = kNaN; }, false, true},
        {"exponential fog, density NaN", [](MapEnvironment& e) { e.FogMode = kExp, e.FogDensity = kNaN; }, false, false},
        {"squared exponential fog, density -Inf",
         [](MapEnvironment& e) { e.FogMode = kExp2, e.FogDensity = -kInf; }, false, false},
        kFixedPaletteNaNs,
        {"sky offset the largest float", [](MapEnvironment& e) { e.SkyOffset = 3.4e38f; }, false, true},
        {"sky offset NaN", [](MapEnvironment& e) { e.SkyOffset = kNaN; }, false, false},
        {"fixed palette, sky offset +Inf", [](MapEnvironment& e) { e.SkyOffset = kInf; }, true, false},
    };
    for (const FogCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CMapData map = FoggyMap(c, false);
        CMapData read;
        ASSERT_TRUE(read.Decode(map.Encode())) << "the file reads whatever it holds";
        EXPECT_EQ(read.DrawnSettingsAreFinite(c.fixedPalette), c.builds);
    }
}

class MapFogAndSkyBattleTest : public sample_game::SampleGameFolder {
protected:
    // The sample's first mission on its map changed by the case; null when it is refused.
    std::unique_ptr<CMissionMgr> Build(const FogCase& c) {
        EXPECT_TRUE(FoggyMap(c, true).WriteTo("Data\\Mission\\Changed.dat"));
        CMissionData mission;
        EXPECT_TRUE(mission.Read("Data\\Mission\\Mission00.dat"));
        mission.SetEnvironment(c.fixedPalette ? 3 : 0);
        EXPECT_TRUE(mission.Save("Data\\Mission\\Mission.dat"));
        WriteMissionList({{"Mission.dat", "Changed.dat"}});
        auto manager = std::make_unique<CMissionMgr>(nullptr, nullptr, nullptr, ".");
        return manager->BuildMission(0, 0, nullptr) ? std::move(manager) : nullptr;
    }
};

// The battle is refused where the file's values would reach the picture, and the values it
// does not use are kept as the file has them.
TEST_F(MapFogAndSkyBattleTest, TheBattleTakesUnusedValuesAsTheyAre) {
    const auto off = Build(kFogOffStartNaN);
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(std::isnan(off->GetMap()->GetFogStart()));
    EXPECT_EQ(off->GetMap()->GetFogEnd(), kInf);

    EXPECT_EQ(Build(kLinearStartNaN), nullptr);

    const auto fixed = Build(kFixedPaletteNaNs);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->GetMap()->GetFogStart(), 400.0f);
    EXPECT_EQ(fixed->GetMap()->GetFogEnd(), 500.0f);
    EXPECT_EQ(fixed->GetMap()->GetFogDensity(), 0.005f);
}

}  // namespace
