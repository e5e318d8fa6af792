// battlerun --shot of map mode on the sample game: the overview map, the squad's marks, a
// route of three numbered points and the command menu with its move sub-menu open. The
// picture stays in the build folder (shots/map-mode.bmp) to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

// Pixel (x, y), y from the top, of an 800 x 600 24-bit bottom-up BMP.
Rgb At(const std::string& bmp, int x, int y) {
    const size_t at = 54 + (size_t(599 - y) * 800 + size_t(x)) * 3;
    return {uint8_t(bmp[at + 2]), uint8_t(bmp[at + 1]), uint8_t(bmp[at])};
}

// Pixels of the box within `tolerance` of a colour on every channel.
int Count(const std::string& bmp, int left, int top, int right, int bottom, Rgb colour, int tolerance) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const Rgb c = At(bmp, x, y);
            n += std::abs(c.r - colour.r) <= tolerance && std::abs(c.g - colour.g) <= tolerance &&
                 std::abs(c.b - colour.b) <= tolerance;
        }
    return n;
}

TEST(MapModeShot, TheMapShowsMarksRoutesAndTheMenu) {
    ASSERT_TRUE(fs::exists(fs::path(GM_SAMPLE_GAME_DIR) / "Data")) << "no sample game";
    CTempFolder temp;
    fs::create_directories(temp.Path() / "game");
    fs::copy(fs::path(GM_SAMPLE_GAME_DIR) / "Data", temp.Path() / "game" / "Data", fs::copy_options::recursive);
    fs::create_directories(SHOT_DIR);
    const fs::path picture = fs::path(SHOT_DIR) / "map-mode.bmp";
    const fs::path script = fs::path(__FILE__).parent_path() / "map-mode-session.txt";
    const ToolRun run = RunToolCommand("ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE "' --data '" +
                                       (temp.Path() / "game").string() + "' --input '" + script.string() +
                                       "' --steps 376 --shot '" + picture.string() + "' --at 375");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string bmp = CTempFolder::Read(picture);
    ASSERT_EQ(bmp.size(), 54u + 800u * 600u * 3u);

    // The overview map: hill colours where no panel lies.
    const Rgb ground = At(bmp, 480, 470);
    EXPECT_GT(ground.g, ground.b);
    EXPECT_GT(ground.g, 60);
    // The three numbered route markers in their blue, where the script put the points.
    for (const auto& point : {std::pair{200, 400}, std::pair{260, 380}, std::pair{300, 420}})
        EXPECT_GT(Count(bmp, point.first - 8, point.second - 8, point.first + 8, point.second + 8, {40, 116, 255}, 40),
                  60)
            << point.first;
    // The squad's heading symbols in the friends' blue around the members (x 150-174, y 450).
    EXPECT_GT(Count(bmp, 138, 432, 190, 460, {80, 176, 255}, 40), 40);
    // The menu's dark box with its move sub-menu beside it.
    for (const auto& spot : {std::pair{95, 283}, std::pair{185, 240}}) {
        const Rgb c = At(bmp, spot.first, spot.second);
        EXPECT_GT(c.b, c.r) << spot.first;
        EXPECT_LT(c.r + c.g, 160) << spot.first;
    }
}

}  // namespace
