// renderdemo's world scene: the screenshot shows the sky box above, the textured terrain below
// and the model standing on the ground in the middle.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/apps/renderdemo/RenderDemoRun.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

uint32_t PixelAt(const std::string& bmp, int x, int y) {
    size_t stride = (size_t(kWidth) * 3 + 3) & ~size_t(3);
    size_t at = 54 + size_t(kHeight - 1 - y) * stride + size_t(x) * 3;
    return uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint8_t(bmp[at]);
}

int Red(uint32_t rgb) { return int((rgb >> 16) & 0xFF); }
int Green(uint32_t rgb) { return int((rgb >> 8) & 0xFF); }
int Blue(uint32_t rgb) { return int(rgb & 0xFF); }

}  // namespace

TEST(RenderDemo, WorldSceneShowsTerrainUnderTheSkyWithTheModelOnIt) {
    CTempFolder folder;
    std::string shot = (folder.Path() / "world.bmp").string();
    const int status = RunRenderDemo("--scene world --shot " + shot);
    if (status == kExitNoDisplay) GTEST_SKIP() << "no OpenGL display";
    ASSERT_EQ(status, 0);
    std::string bmp = CTempFolder::Read(shot);
    ASSERT_EQ(bmp.size(), 54u + kWidth * kHeight * 3);
    std::set<uint32_t> colours;
    for (int x = 0; x < kWidth; x += 8) {
        const uint32_t sky = PixelAt(bmp, x, 10), ground = PixelAt(bmp, x, 560);
        EXPECT_GT(Blue(sky), Red(sky) + 40) << "sky at " << x;
        EXPECT_GT(Green(ground), Blue(ground) + 10) << "ground at " << x;
        for (int y = 0; y < kHeight; y += 8) colours.insert(PixelAt(bmp, x, y) & 0xF8F8F8);
    }
    EXPECT_GT(colours.size(), 60u) << "tiles, detail and light give the ground many shades";
    // The model shows its lit red material, unlike the ground around it.
    const uint32_t model = PixelAt(bmp, 400, 335), beside = PixelAt(bmp, 440, 335);
    EXPECT_GT(Red(model), Green(model) + 80);
    EXPECT_GT(Red(model), Blue(model) + 80);
    EXPECT_LT(Red(model), 250) << "lit, not white";
    EXPECT_GT(Green(beside), Red(beside));
}
