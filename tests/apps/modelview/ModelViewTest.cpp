/*
 * Runs modelview as a separate process on models written into a temporary folder, and judges it by
 * its exit status, its printed line and the bytes of the picture it leaves. Status 77 means that
 * no OpenGL display was to be had and skips the test, so it is looked at before any check for
 * success. The pictures are 800 x 600 with three bytes a pixel after a 54-byte header, which is
 * why the pixel loops start at byte 54.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "apps/mkdata/LoaderSteps.h"
#include "apps/mkdata/ModelSteps.h"
#include "engine/render/ModelCache.h"
#include "platform/files/GamePath.h"
#include "tests/apps/modelview/BobbingBox.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

using Pixel = std::array<uint8_t, 3>;  // blue, green, red

}  // namespace

// Judges the rendering without a reference picture: it counts how often each colour other than the
// background occurs, takes the commonest as the floor, then looks for enough pixels of half that
// colour as the shadow.
TEST(ModelViewTest, WritesAPictureOfTheLitAnimatedShadowedModel) {
    CTempFolder folder;
    WriteBobbingBox(folder.Path() / "a.yxf");
    // The OpenGL driver's own leftovers at exit are not this test's subject.
    ToolRun run = RunToolCommand("cd '" + folder.Path().string() + "' && ASAN_OPTIONS=detect_leaks=0 " MODELVIEW_EXE
                                 " a.yxf --shot out.bmp");
    if (run.status == 77) GTEST_SKIP() << "no OpenGL display";
    ASSERT_EQ(run.status, 0);
    // Thirty updates of a looping ten-tick set.
    EXPECT_NE(run.output.find("animation time 10.0"), std::string::npos) << run.output;
    std::string bmp = CTempFolder::Read(folder.Path() / "out.bmp");
    // A row is 800 * 3 = 2400 bytes, a multiple of four, so BMP adds no padding and the pixels can
    // be walked in threes. The whole file is 1440054 bytes.
    ASSERT_EQ(bmp.size(), 54u + 800 * 600 * 3);
    // In the file's order of blue, green, red. It must equal the colour modelview clears to, or
    // the background would be counted and could pass for the floor.
    const Pixel clear = {0x80, 0x70, 0x60};
    std::map<Pixel, int> counts;
    for (size_t i = 54; i + 3 <= bmp.size(); i += 3) {
        Pixel p = {uint8_t(bmp[i]), uint8_t(bmp[i + 1]), uint8_t(bmp[i + 2])};
        if (p != clear) ++counts[p];
    }
    // The next statement reads the first entry, so an all-background picture has to stop here.
    ASSERT_FALSE(counts.empty());
    // The lit floor is the commonest colour; the plate's shadow halves it on part of the floor.
    Pixel floor = counts.begin()->first;
    // floor is a key of the map from the start, so counts[floor] inserts nothing while the map is
    // being walked.
    for (const auto& [p, n] : counts)
        if (n > counts[floor]) floor = p;
    EXPECT_GT(floor[2], 0x60);
    int shadowed = 0;
    // Each channel is doubled and compared with a tolerance of 2, because halving rounds: a floor
    // value of 181 may be 90 in the shadow, and 90 * 2 = 180.
    for (const auto& [p, n] : counts)
        if (std::abs(p[0] * 2 - floor[0]) <= 2 && std::abs(p[1] * 2 - floor[1]) <= 2 && std::abs(p[2] * 2 - floor[2]) <= 2)
            shadowed += n;
    EXPECT_GT(shadowed, 1000);
}

// The sample loader held standing and mid-stride: the two pictures differ where the legs and
// arms move. Both are kept under shots/models.
TEST(ModelViewTest, HoldsTheAnimationAtAGivenTime) {
    CTempFolder folder;
    CModelCache image;
    FillLoaderModel(image);
    ASSERT_TRUE(WriteModelImage(folder.Path() / "PL_Guardian.yxf", image));
    std::map<std::string, std::string> pictures;
    // The times stay text because they go into the command line and into the expected output
    // alike: "30" must come back as "animation time 30.0".
    for (const auto& [name, time] : {std::pair{"standing", "30"}, std::pair{"walking", "55"}}) {
        const std::string shot = std::string("loader-") + name + ".bmp";
        ToolRun run = RunToolCommand("cd '" + folder.Path().string() + "' && ASAN_OPTIONS=detect_leaks=0 " MODELVIEW_EXE
                                     " PL_Guardian.yxf --shot " + shot + " --time " + time);
        if (run.status == 77) GTEST_SKIP() << "no OpenGL display";
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("animation time ") + time + ".0"), std::string::npos) << run.output;
        pictures[name] = CTempFolder::Read(folder.Path() / shot);
        std::filesystem::create_directories(std::filesystem::path(SHOT_DIR) / "models");
        std::filesystem::copy_file(folder.Path() / shot, std::filesystem::path(SHOT_DIR) / "models" / shot,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The loop below indexes both pictures by the length of one, so equal sizes are a
    // precondition.
    ASSERT_EQ(pictures["standing"].size(), pictures["walking"].size());
    size_t changed = 0;
    // Counts differing bytes, not pixels. A pixel adds at most three, so a count above 3000 means
    // at least 1001 changed pixels.
    for (size_t i = 54; i < pictures["standing"].size(); ++i) changed += pictures["standing"][i] != pictures["walking"][i];
    EXPECT_GT(changed, 3000u);
}

TEST(ModelViewTest, RefusesMissingFilesAndBadArguments) {
    CTempFolder folder;
    std::string cd = "cd '" + folder.Path().string() + "' && ";
    // No a.yxf exists in this folder, yet the status is 2 and not 1: a bad command line is refused
    // before the model is missed.
    EXPECT_EQ(RunToolCommand(cd + MODELVIEW_EXE " a.yxf").status, 2);
    EXPECT_EQ(RunToolCommand(cd + MODELVIEW_EXE " a.yxf --shot out.bmp --time soon").status, 2);
    EXPECT_EQ(RunToolCommand(cd + MODELVIEW_EXE " a.yxf --shot out.bmp --time -1").status, 2);
    // Without a display the run may end with 77 before the model is looked for, so both statuses
    // pass.
    int missing = RunToolCommand(cd + MODELVIEW_EXE " none.yxf --shot out.bmp").status;
    EXPECT_TRUE(missing == 1 || missing == 77);
}

// The user's own files anywhere: an absolute path and one above the current folder are taken
// for the model and the picture alike; a picture that cannot be written is named.
TEST(ModelViewTest, TakesPathsOutsideTheCurrentFolder) {
    CTempFolder folder;
    std::filesystem::create_directories(folder.Path() / "models");
    std::filesystem::create_directories(folder.Path() / "elsewhere");
    WriteBobbingBox(folder.Path() / "models" / "a.yxf");
    // Running from a sibling folder makes ../out.bmp land in the temporary folder itself, where
    // the size check looks.
    const std::string cd = "cd '" + (folder.Path() / "elsewhere").string() + "' && ";
    ToolRun run = RunToolCommand(cd + "{ ASAN_OPTIONS=detect_leaks=0 " MODELVIEW_EXE " '" + (folder.Path() / "models" / "a.yxf").string() +
                                 "' --shot ../out.bmp 2>&1; }");
    if (run.status == 77) GTEST_SKIP() << "no OpenGL display";
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "out.bmp"), 54u + 800 * 600 * 3);
    // The model is now given by a relative path, the other form to be accepted, and standard error
    // is merged in because the refusal is read from the output.
    run = RunToolCommand(cd + "{ ASAN_OPTIONS=detect_leaks=0 " MODELVIEW_EXE " ../models/a.yxf --shot /nonexistent/out.bmp 2>&1; }");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("modelview: cannot write /nonexistent/out.bmp: the folder /nonexistent does not exist"), std::string::npos)
        << run.output;
}
