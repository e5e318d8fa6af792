// renderdemo's sprite scene: the screenshot is written and shows the label's white text and
// the sprites' colours.
#include <gtest/gtest.h>

#include <string>

#include "tests/apps/renderdemo/RenderDemoRun.h"
#include "tests/support/TempFolder.h"

namespace {

// Pixel (x, y) from the top of a 24-bit bottom-up bitmap as 0xRRGGBB.
uint32_t Pixel(const std::string& bmp, int width, int height, int x, int y) {
    // Bitmap rows are padded to a multiple of four bytes. At width 800 a row is 2400 bytes and
    // needs no padding; at width 5 its 15 bytes would round up to 16.
    size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    // The 54 bytes of headers come first, then the rows from the bottom up, so y is flipped. For
    // (85, 85) in an 800 by 600 picture the offset is 54 + 514 * 2400 + 255 = 1233909.
    size_t at = 54 + size_t(height - 1 - y) * stride + size_t(x) * 3;
    // Bytes lie in blue, green, red order. The uint8_t casts stop a signed char above 0x7F from
    // spreading its sign into the other channels.
    return uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint8_t(bmp[at]);
}

}  // namespace

TEST(RenderDemo, SpriteSceneShotShowsSpritesAndTheLabel) {
    CTempFolder folder;
    std::string shot = (folder.Path() / "sprites.bmp").string();
    const int status = RunRenderDemo("--scene sprites --shot " + shot);
    if (status == kExitNoDisplay) GTEST_SKIP() << "no OpenGL display";
    ASSERT_EQ(status, 0);
    std::string bmp = CTempFolder::Read(shot);
    // Pixel checks no bounds, so the full size must be certain before the first read.
    ASSERT_EQ(bmp.size(), 54u + 800 * 600 * 3);
    // Only exact white counts, so a blended edge pixel of a letter adds nothing to the sum.
    int white = 0;
    for (int y = 420; y < 460; ++y)
        for (int x = 160; x < 640; ++x) white += Pixel(bmp, 800, 600, x, y) == 0xFFFFFF;
    EXPECT_GT(white, 300) << "the label's text";
    EXPECT_EQ(Pixel(bmp, 800, 600, 85, 85), 0x3060C0u) << "the small checker's first square";
    EXPECT_EQ(Pixel(bmp, 800, 600, 5, 5), 0x283848u) << "the clear colour";
}

TEST(RenderDemo, WidgetSceneShotShowsTheWidgets) {
    CTempFolder folder;
    std::string shot = (folder.Path() / "widgets.bmp").string();
    const int status = RunRenderDemo("--scene widgets --shot " + shot);
    if (status == kExitNoDisplay) GTEST_SKIP() << "no OpenGL display";
    ASSERT_EQ(status, 0);
    std::string bmp = CTempFolder::Read(shot);
    ASSERT_EQ(bmp.size(), 54u + 800 * 600 * 3);
    EXPECT_EQ(Pixel(bmp, 800, 600, 200, 85), 0x505050u) << "the button in its alternate state";
    EXPECT_EQ(Pixel(bmp, 800, 600, 300, 85), 0xC07020u) << "the pressed button";
    EXPECT_EQ(Pixel(bmp, 800, 600, 47, 137), 0x30C050u) << "the checked box's tick";
    int white = 0;
    for (int y = 380; y < 480; ++y)
        for (int x = 300; x < 540; ++x) white += Pixel(bmp, 800, 600, x, y) == 0xFFFFFF;
    EXPECT_GT(white, 100) << "the list's rows";
}
