// The power-loader models the unit list names, as the build writes them: every kind wears its
// own livery over the same frames, the player's side one scheme and the enemy's clearly others,
// so that friend and foe are told apart at a glance.
#include "apps/mkdata/LoaderSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/ModelCache.h"
#include "platform/files/FileIo.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The sample list's loader files: the player's side (the list's first country), then the enemy's.
const std::vector<std::string> kPlayers = {"PL_Guardian.yxf", "PL_GuardianB.yxf", "PL_Striker.yxf", "PL_Vanguard.yxf",
                                           "PL_Phantom.yxf"};
const std::vector<std::string> kEnemies = {"PL_Guernica.yxf", "PL_GuernicaC.yxf", "PL_GuernicaB.yxf", "PL_GuernicaA.yxf",
                                           "PL_GuernicaR.yxf"};

struct Colour {
    float r = 0, g = 0, b = 0;
};

float Distance(const Colour& a, const Colour& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// A written model: its frame names in order and the diffuse colour of each frame's solid.
struct Written {
    std::string bytes;
    std::vector<std::string> frames;
    std::map<std::string, Colour> colours;
};

Written Read(const fs::path& file) {
    Written out;
    out.bytes = CTempFolder::Read(file);
    CModelCache image;
    if (!image.Parse(out.bytes, "")) return out;
    for (const CModelCache::Frame& frame : image.frames) {
        out.frames.emplace_back(frame.name);
        if (frame.mesh < 0) continue;
        const gfx::D3DCOLORVALUE& d = image.groups[size_t(frame.mesh)].levels[0].materials[0].material.Diffuse;
        out.colours[frame.name] = {d.r, d.g, d.b};
    }
    return out;
}

class LoaderStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const BuildContext context{GM_SAMPLE_DATA_DIR, folder_.Path()};
        for (const BuildStep& step : LoaderBuildSteps()) ASSERT_TRUE(step.run(context)) << step.name;
        for (const std::vector<std::string>* side : {&kPlayers, &kEnemies}) {
            for (const std::string& name : *side) models_[name] = Read(folder_.Path() / "Data" / "Unit" / name);
        }
    }

    CTempFolder folder_;
    std::map<std::string, Written> models_;
};

TEST_F(LoaderStepsTest, EveryKindWearsItsOwnLiveryOverTheSameFrames) {
    const Written& first = models_.at(kPlayers[0]);
    ASSERT_GT(first.frames.size(), size_t(loader_model::kGripFrames[1]));
    std::set<std::string> bytes;
    for (const auto& [name, model] : models_) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(bytes.insert(model.bytes).second) << "the same bytes as another kind";
        // The frames the loader and its weapons look for keep their places in every kind.
        ASSERT_GE(model.frames.size(), first.frames.size());
        for (int32_t i = 0; i <= loader_model::kGripFrames[1]; ++i) EXPECT_EQ(model.frames[size_t(i)], first.frames[size_t(i)]) << i;
        EXPECT_EQ(model.frames[size_t(loader_model::kUpperBodyFrame)], "UpperBody");
        EXPECT_EQ(model.frames[size_t(loader_model::kFirstMountFrame)], "Mount00");
    }
}

TEST_F(LoaderStepsTest, ThePlayersSideWearsOneSchemeAndTheEnemysClearlyOthers) {
    const Colour hull = models_.at(kPlayers[0]).colours.at("Chest");
    const Colour accent = models_.at(kPlayers[0]).colours.at("ShoulderPlateL");
    for (const std::string& name : kPlayers) {
        SCOPED_TRACE(name);
        EXPECT_LT(Distance(models_.at(name).colours.at("Chest"), hull), 0.01f);
        EXPECT_LT(Distance(models_.at(name).colours.at("ShoulderPlateL"), accent), 0.01f);
        EXPECT_GT(hull.b, hull.r);  // cool plates
    }
    for (const std::string& name : kEnemies) {
        SCOPED_TRACE(name);
        const Colour enemyHull = models_.at(name).colours.at("Chest");
        const Colour enemyAccent = models_.at(name).colours.at("ShoulderPlateL");
        // Far off a machine is little more than its plates and shoulders: both differ plainly.
        EXPECT_GT(Distance(enemyHull, hull), 0.35f);
        EXPECT_GT(Distance(enemyAccent, accent), 0.35f);
        EXPECT_GE(enemyHull.r, enemyHull.b);  // warm or grey plates, never the player's blue
    }
}

// Every enemy kind is told from the others by its plates or its shoulders and head, not by its
// stripes alone.
TEST_F(LoaderStepsTest, EveryEnemyKindHasItsOwnPaint) {
    for (size_t a = 0; a < kEnemies.size(); ++a) {
        for (size_t b = a + 1; b < kEnemies.size(); ++b) {
            SCOPED_TRACE(kEnemies[a] + " and " + kEnemies[b]);
            const Written& one = models_.at(kEnemies[a]);
            const Written& two = models_.at(kEnemies[b]);
            const float plates = Distance(one.colours.at("Chest"), two.colours.at("Chest"));
            const float shoulders = Distance(one.colours.at("ShoulderPlateL"), two.colours.at("ShoulderPlateL"));
            EXPECT_GT(std::max(plates, shoulders), 0.2f);
        }
    }
}

}  // namespace
