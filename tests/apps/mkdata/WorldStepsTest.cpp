// The sample scenery: a height image of every allowed side builds a terrain whose every patch
// has its tile picture, the sky box has its six faces, and the opening movie plays.
#include "apps/mkdata/WorldSteps.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/LandScape.h"
#include "engine/render/ModelMgr.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/d3dx/Image.h"
#include "platform/files/GamePath.h"
#include "platform/video/MovieDecoder.h"
#include "tests/support/TempFolder.h"

namespace {

// Makes a fresh temporary folder the program folder for each test, so game paths such as
// Map\SkyBox\Sky_01.dds resolve inside it. The folder member is built before SetUp and destroyed
// after TearDown, so the global setting is cleared while the folder still exists.
class WorldStepsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(folder.Path()); }
    void TearDown() override { platform::SetProgramFolder({}); }

    // The decoded picture's size, or 0 x 0 when the file is missing or not an image.
    std::pair<uint32_t, uint32_t> ImageSize(const std::filesystem::path& file) const {
        const std::string bytes = CTempFolder::Read(file);
        d3dx::Image image;
        // Missing, empty and undecodable files all end as 0 x 0, so a caller needs only one check,
        // a width above 0.
        if (bytes.empty() || !d3dx::DecodeImage(bytes.data(), bytes.size(), &image)) return {0, 0};
        return {image.info.Width, image.info.Height};
    }

    CTempFolder folder;
};

TEST_F(WorldStepsTest, SceneryOfEverySideBuildsTheTerrainWithAllItsTiles) {
    for (int side : kTerrainSides) {
        SCOPED_TRACE(side);
        // The same folder in two forms: mapFolder goes into the backslash names the engine takes,
        // native into std::filesystem calls. If they named different places, the terrain would not
        // find what WriteMapScenery wrote.
        const std::string mapFolder = SampleMapFolder(side);
        const std::filesystem::path native = folder.Path() / "Data" / "Map" / ("Terrain" + std::to_string(side));
        ASSERT_TRUE(WriteMapScenery(native, side));
        // Two bytes per sample and no header: side 256 gives 256 * 256 * 2 = 131072 bytes.
        EXPECT_EQ(std::filesystem::file_size(native / "Landscape" / "Heightmap.raw"), uint64_t(side) * side * 2);

        CModelMgr models(nullptr);
        LandScapeDesc desc;
        std::snprintf(desc.heightMap, sizeof desc.heightMap, "%s\\Landscape\\Heightmap.raw", mapFolder.c_str());
        std::snprintf(desc.tilePrefix, sizeof desc.tilePrefix, "%s\\Landscape\\T", mapFolder.c_str());
        desc.heightScale = 153.0f;
        CLandScape* land = models.CreateLandScape(desc);
        ASSERT_NE(land, nullptr);
        // A patch covers 64 samples a side, so side 256 gives 4 patches along each axis and 16
        // tile pictures to look for below.
        const int patches = side / 64;
        ASSERT_EQ(land->GetPatchCount(), patches);
        // Hills inside, the ground level at the border.
        const float middle = land->GetSizeX() * 0.5f;
        EXPECT_GT(land->GetHeightAt(middle, middle, nullptr), 10.0f);
        EXPECT_LT(land->GetHeightAt(middle, 8.0f, nullptr), 5.0f);
        EXPECT_LT(land->GetHeightAt(land->GetSizeX() - 8.0f, middle, nullptr), 5.0f);
        for (int j = 0; j < patches; ++j)
            for (int i = 0; i < patches; ++i) {
                char name[260];
                // The name comes from the same function and prefix as the terrain's own
                // description, so the loop asks for the engine's names and not for a copy of the
                // naming rule.
                ASSERT_TRUE(CLandScape::TileName(desc.tilePrefix, i, j, name));
                const auto path = platform::ResolveGamePath(name, platform::PathUse::Read);
                ASSERT_TRUE(path) << name;
                EXPECT_GT(ImageSize(*path).first, 0u) << name;
            }
        EXPECT_GT(ImageSize(native / "Landscape" / "Detail.dds").first, 0u);
        land->Release();
    }
}

TEST_F(WorldStepsTest, SkyBoxHasItsSixSquareFaces) {
    ASSERT_TRUE(WriteMapScenery(folder.Path() / "Map", 256));
    for (int n = 1; n <= 6; ++n) {
        char name[260];
        std::snprintf(name, sizeof name, "%s_0%d.dds", "Map\\SkyBox\\Sky", n);
        const auto path = platform::ResolveGamePath(name, platform::PathUse::Read);
        ASSERT_TRUE(path) << name;
        const auto size = ImageSize(*path);
        EXPECT_GT(size.first, 0u);
        // A face that failed to decode is 0 x 0 and would pass as square; the width check before
        // this one rules that out.
        EXPECT_EQ(size.first, size.second);
    }
}

TEST_F(WorldStepsTest, OnlyAllowedSidesAreWritten) {
    // 128 and 2048 divide evenly into patches of 64 and are refused all the same, so divisibility
    // alone does not make a side allowed.
    for (int side : {0, 128, 600, 2048}) {
        EXPECT_TRUE(HeightMapSamples(side).empty());
        EXPECT_FALSE(WriteHeightMap(folder.Path() / "h.raw", side));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "h.raw"));
}

TEST_F(WorldStepsTest, OpeningMovieIsTwoSecondsOfPicturesAndSound) {
    bool ran = false;
    // ran stays false both when no step bears this name and when the step fails, so renaming the
    // step fails the test too.
    for (const BuildStep& step : WorldBuildSteps())
        if (std::string(step.name) == "Opening movie") ran = step.run(BuildContext{{}, folder.Path()});
    ASSERT_TRUE(ran);
    const std::string image = CTempFolder::Read(folder.Path() / "Data" / "Movie" / "Opening.mpg");
    EXPECT_LT(image.size(), 600000u) << "a small file";
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
    CMovieDecoder decoder(bytes, image.size());
    ASSERT_TRUE(decoder.IsOpen());
    EXPECT_EQ(decoder.GetWidth(), 320);
    EXPECT_EQ(decoder.GetHeight(), 240);
    MovieFrame frame;
    int frames = 0;
    while (decoder.ReadFrame(frame)) ++frames;
    // 50 pictures in two seconds are 25 a second.
    EXPECT_EQ(frames, 50);
    std::vector<int16_t> pcm;
    int rate = 0, channels = 0;
    CAudioDecoder sound(bytes, image.size(), 0, CAudioDecoder::Source::MovieFile);
    ASSERT_TRUE(sound.DecodeAll(size_t(1) << 24, pcm, rate, channels));
    // The samples of all channels lie in one array: 176400 values in stereo at 44100 Hz are 2.0
    // seconds. MPEG sound comes in whole frames, hence the tolerance.
    EXPECT_NEAR(double(pcm.size()) / channels / rate, 2.0, 0.1);
}

}  // namespace
