// renderdemo's mesh scene: the screenshot shows the lit, textured ground and cubes, clear near
// the camera and fading into the fog colour towards the horizon.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "tests/apps/renderdemo/RenderDemoRun.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr uint32_t kFog = 0x8094A8;

uint32_t PixelAt(const std::string& bmp, int x, int y) {
    size_t stride = (size_t(kWidth) * 3 + 3) & ~size_t(3);
    size_t at = 54 + size_t(kHeight - 1 - y) * stride + size_t(x) * 3;
    return uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint8_t(bmp[at]);
}

int Channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

// The largest channel difference from the fog colour.
int FromFog(uint32_t rgb) {
    int most = 0;
    for (int shift : {16, 8, 0}) most = std::max(most, std::abs(Channel(rgb, shift) - Channel(kFog, shift)));
    return most;
}

}  // namespace

TEST(RenderDemo, MeshSceneShotShowsLitTexturedMeshesInFog) {
    CTempFolder folder;
    std::string shot = (folder.Path() / "meshes.bmp").string();
    const int status = RunRenderDemo("--scene meshes --shot " + shot);
    if (status == kExitNoDisplay) GTEST_SKIP() << "no OpenGL display";
    ASSERT_EQ(status, 0);
    std::string bmp = CTempFolder::Read(shot);
    ASSERT_EQ(bmp.size(), 54u + kWidth * kHeight * 3);
    EXPECT_EQ(PixelAt(bmp, 400, 20), kFog) << "the sky is the fog colour";
    // Near the camera the checker shows both of its colours, far from the fog colour.
    std::set<uint32_t> near;
    int nearFromFog = 0, farFromFog = 0;
    for (int x = 0; x < kWidth; x += 4) {
        uint32_t pixel = PixelAt(bmp, x, 590);
        near.insert(pixel & 0xF0F0F0);
        nearFromFog = std::max(nearFromFog, FromFog(pixel));
        farFromFog = std::max(farFromFog, FromFog(PixelAt(bmp, x, 182)));
    }
    EXPECT_GE(near.size(), 2u);
    EXPECT_GT(nearFromFog, 60);
    EXPECT_LT(farFromFog, 30) << "the ground at the horizon is almost fog";
    // The nearest cube's painted side: red, lit.
    uint32_t cube = PixelAt(bmp, 250, 335);
    EXPECT_GT(Channel(cube, 16), Channel(cube, 8) + 60);
}
