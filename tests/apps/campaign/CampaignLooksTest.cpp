// How the sample campaign looks: every map's fog takes the colour of its sky at the horizon,
// which is dark at night, warm at dusk and a pale blue or grey by day; every crew has a face
// of its own on the member panel, whose portraits stay in build/shots/portraits.bmp to be
// looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/PackFile.h"
#include "game/battle/MapData.h"
#include "platform/d3dx/BmpWriter.h"
#include "platform/d3dx/Image.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct Colour {
    int r, g, b;
};

Colour Channels(uint32_t c) { return {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)}; }

int Distance(const Colour& a, const Colour& b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

enum class Light { kDay, kDusk, kNight };

// The map files of the campaign (by file number) and of the network missions, and the light
// of their battlefield.
struct MapCase {
    const char* file;
    Light light;
};
const MapCase kMaps[] = {
    {"Map00.dat", Light::kDay},  {"Map01.dat", Light::kDay},   {"Map02.dat", Light::kDay},   {"Map03.dat", Light::kDay},
    {"Map04.dat", Light::kNight}, {"Map05.dat", Light::kDay},  {"Map06.dat", Light::kDay},   {"Map07.dat", Light::kDay},
    {"Map08.dat", Light::kDay},  {"Map09.dat", Light::kDay},   {"Map10.dat", Light::kDusk},  {"Map21.dat", Light::kDay},
    {"Map22.dat", Light::kDay},  {"Map31.dat", Light::kDay},   {"Map32.dat", Light::kDay},
};

// The colour along the horizon, the middle row, of a sky box side face; {-1, -1, -1} when the
// face cannot be read or its row is not of one colour.
Colour Horizon(const fs::path& face) {
    const std::string bytes = CTempFolder::Read(face);
    d3dx::Image sky;
    if (!d3dx::DecodeImage(bytes.data(), bytes.size(), &sky) || sky.levels.empty()) return {-1, -1, -1};
    const d3dx::ImageLevel& level = sky.levels[0];
    const uint32_t* row = level.Pixels() + size_t(level.height / 2) * level.width;
    for (uint32_t x = 1; x < level.width; ++x)
        if (row[x] != row[0]) return {-1, -1, -1};
    return Channels(row[0]);
}

void ExpectLight(const Colour& c, Light light) {
    const int brightness = (c.r + c.g + c.b) / 3;
    switch (light) {
        case Light::kNight: EXPECT_LT(brightness, 50) << "a night sky is dark"; break;
        case Light::kDusk:
            EXPECT_GT(brightness, 80);
            EXPECT_GT(c.r - c.b, 80) << "a dusk sky glows warm";
            break;
        case Light::kDay:
            EXPECT_GT(brightness, 110) << "a day's haze is light";
            EXPECT_LT(brightness, 210) << "and no glare that washes out the texts over it";
            EXPECT_LT(c.r - c.b, 60) << "and not the glow of dusk";
            break;
    }
}

// Every map's fog colour is its sky's at the horizon (within what the sky's 16-bit pixels
// keep of it), so that far ground fades into the sky behind it.
TEST(CampaignLooks, EveryMapsFogIsItsSkysHorizon) {
    const fs::path game = GM_SAMPLE_GAME_DIR;
    for (const MapCase& m : kMaps) {
        SCOPED_TRACE(m.file);
        CMapData map;
        ASSERT_TRUE(map.Decode(CTempFolder::Read(game / "Data" / "Mission" / m.file))) << "no sample map";
        std::string folder = map.GetMapFolder();
        std::replace(folder.begin(), folder.end(), '\\', '/');
        const Colour fog = Channels(map.Environment().FogColor);
        EXPECT_EQ(map.Environment().FogEnable, 1);
        for (int face = 1; face <= 4; ++face) {
            SCOPED_TRACE(face);
            const Colour horizon = Horizon(game / folder / "SkyBox" / ("Sky_0" + std::to_string(face) + ".dds"));
            ASSERT_GE(horizon.r, 0) << "no sky of one colour along the horizon";
            EXPECT_LE(Distance(fog, horizon), 8) << "fog " << fog.r << "," << fog.g << "," << fog.b << " against the sky's "
                                                 << horizon.r << "," << horizon.g << "," << horizon.b;
        }
        ExpectLight(fog, m.light);
    }
}

// The member panel's faces, {37f + 1, 1} for f 0-5 and {37(f - 6) + 1, 46} for f 6-10, 36 x 44.
constexpr int kFaces = 11, kFaceWidth = 36, kFaceHeight = 44, kScale = 4;

class CampaignPortraits : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        CPackFile pack;
        ASSERT_TRUE(pack.Open("Data\\Console.dat")) << "no sample game";
        char* data = nullptr;
        unsigned size = 0;
        ASSERT_TRUE(pack.Read("Pilot.bmp", &data, &size));
        d3dx::Image image;
        const bool decoded = d3dx::DecodeImage(data, size, &image) && !image.levels.empty();
        delete[] data;
        ASSERT_TRUE(decoded);
        level_ = image.levels[0];
        ASSERT_GE(level_.width, 222u);
        ASSERT_GE(level_.height, 90u);
    }
    void TearDown() override { platform::SetProgramFolder({}); }

    std::vector<Colour> Face(int f) const {
        const int left = 37 * (f % 6) + 1, top = f < 6 ? 1 : 46;
        std::vector<Colour> pixels;
        for (int y = top; y < top + kFaceHeight; ++y)
            for (int x = left; x < left + kFaceWidth; ++x) pixels.push_back(Channels(level_.Pixels()[size_t(y) * level_.width + x]));
        return pixels;
    }

    // The faces side by side, each enlarged four times.
    void Keep(const fs::path& file) const {
        const int width = kFaces * (kFaceWidth + 2) * kScale, height = kFaceHeight * kScale;
        std::vector<uint8_t> bgr(size_t(width) * height * 3, 0);
        for (int f = 0; f < kFaces; ++f) {
            const std::vector<Colour> face = Face(f);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < kFaceWidth * kScale; ++x) {
                    const Colour& c = face[size_t(y / kScale) * kFaceWidth + size_t(x / kScale)];
                    uint8_t* out = &bgr[(size_t(y) * width + size_t(f * (kFaceWidth + 2) * kScale + x)) * 3];
                    out[0] = uint8_t(c.b), out[1] = uint8_t(c.g), out[2] = uint8_t(c.r);
                }
        }
        fs::create_directories(file.parent_path());
        const std::string image = d3dx::EncodeBmp24(uint32_t(width), uint32_t(height), bgr.data());
        std::ofstream(file, std::ios::binary).write(image.data(), std::streamsize(image.size()));
    }

    d3dx::ImageLevel level_;
};

// Each crew's portrait is a picture, not a blank (many colours, skin and hair apart), and any
// two crews' differ clearly in at least an eighth of their pixels, more than a detail drawn over
// one face: hair, skin, features and backdrop tell them apart.
TEST_F(CampaignPortraits, EveryCrewHasAFaceOfItsOwn) {
    Keep(fs::path(SHOT_DIR) / "portraits.bmp");
    std::vector<std::vector<Colour>> faces;
    for (int f = 0; f < kFaces; ++f) {
        SCOPED_TRACE(f);
        faces.push_back(Face(f));
        std::set<int> colours;
        for (const Colour& c : faces.back()) colours.insert(c.r << 16 | c.g << 8 | c.b);
        EXPECT_GE(colours.size(), 40u) << "a face, not a square";
    }
    for (int a = 0; a < kFaces; ++a)
        for (int b = a + 1; b < kFaces; ++b) {
            size_t differing = 0;
            for (size_t i = 0; i < faces[size_t(a)].size(); ++i) differing += Distance(faces[size_t(a)][i], faces[size_t(b)][i]) > 40;
            EXPECT_GE(differing * 8, faces[size_t(a)].size()) << "crew " << a << " looks like crew " << b;
        }
}

}  // namespace
