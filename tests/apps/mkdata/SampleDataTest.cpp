// The sample Data tree: its pictures carry their captions, every file the game's code names is
// there, the sky meets the fog at the horizon, and the same sources give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "apps/mkdata/CaptionFont.h"
#include "engine/core/PackFile.h"
#include "game/battle/BattleFog.h"
#include "platform/d3dx/BmpWriter.h"
#include "platform/d3dx/Image.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGame = GM_SAMPLE_GAME_DIR;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The first level of an image file (or pack entry) in 0xAARRGGBB.
bool Decode(const std::string& bytes, d3dx::Image* image) {
    return d3dx::DecodeImage(bytes.data(), bytes.size(), image) && !image->levels.empty();
}

std::string PackEntry(const char* pack, const char* name) {
    platform::SetProgramFolder(kGame);
    CPackFile file;
    char* data = nullptr;
    unsigned size = 0;
    std::string bytes;
    if (file.Open(pack) && file.Read(name, &data, &size)) bytes.assign(data, size);
    delete[] data;
    platform::SetProgramFolder({});
    return bytes;
}

// Keeps a picture for looking at under build/shots.
void Keep(const d3dx::Image& image, const char* name) {
    const d3dx::ImageLevel& level = image.levels[0];
    std::vector<uint8_t> bgr;
    for (uint32_t i = 0; i < level.width * level.height; ++i) {
        const uint32_t c = level.Pixels()[i];
        bgr.insert(bgr.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
    fs::create_directories(SHOT_DIR);
    std::ofstream(fs::path(SHOT_DIR) / name, std::ios::binary)
        << d3dx::EncodeBmp24(level.width, level.height, bgr.data());
}

// The pixels of a rectangle that differ from its most common colour: the drawing on it.
std::vector<bool> Ink(const d3dx::ImageLevel& level, int left, int top, int right, int bottom) {
    std::map<uint32_t, int> counts;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) ++counts[level.Pixels()[size_t(y) * level.width + x]];
    const uint32_t ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->first;
    std::vector<bool> ink;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) ink.push_back(level.Pixels()[size_t(y) * level.width + x] != ground);
    return ink;
}

}  // namespace

// The caption helper draws Japanese text with the game's font: ink where the text is, none
// elsewhere, different words in different shapes.
TEST(CaptionFont, JapaneseTextIsDrawnWithTheGamesFont) {
    const CCaptionFont font(20);
    ASSERT_TRUE(font.IsReady()) << "the Japanese font is installed by the setup script";
    EXPECT_GT(font.Width("終了"), 20);
    EXPECT_GT(font.Width("ゲーム開始"), font.Width("終了"));
    Picture a(120, 40), b(120, 40);
    ASSERT_TRUE(font.DrawCentred(a, 0, 0, 120, 40, "終了", 0xFFFFFFFF));
    ASSERT_TRUE(font.DrawCentred(b, 0, 0, 120, 40, "開始", 0xFFFFFFFF));
    const auto inked = [](const Picture& p) { return std::count(p.pixels.begin(), p.pixels.end(), 0xFFFFFFFFu); };
    EXPECT_GT(inked(a), 40);
    EXPECT_NE(a.pixels, b.pixels);
    // Nothing is drawn outside the picture, and clipped text keeps the rest.
    Picture edge(10, 10);
    EXPECT_TRUE(font.Draw(edge, -5, -5, "終了", 0xFFFFFFFF));
    EXPECT_TRUE(font.Draw(edge, 100, 100, "終了", 0xFFFFFFFF));
}

// The title picture carries the game's name and its buttons' captions: the start and exit
// buttons differ by their words, not only by colour.
TEST(SampleData, TitleButtonsCarryTheirCaptions) {
    d3dx::Image title;
    ASSERT_TRUE(Decode(PackEntry("Data\\Sprite.dat", "Title02.tga"), &title));
    const d3dx::ImageLevel& level = title.levels[0];
    Keep(title, "title-picture.bmp");
    // The caption area of each button cell, right of its marker: normal start, exit.
    const std::vector<bool> start = Ink(level, 32, 602, 176, 652), exit = Ink(level, 32, 704, 176, 754);
    EXPECT_GT(std::count(start.begin(), start.end(), true), 60);
    EXPECT_GT(std::count(exit.begin(), exit.end(), true), 30);
    EXPECT_NE(start, exit);
    const std::vector<bool> name = Ink(level, 300, 86, 760, 148);
    EXPECT_GT(std::count(name.begin(), name.end(), true), 300) << "the game's name between the lines";
}

// Every file the game's code names under Data exists in the sample, and every picture it takes
// from a pack is in one of the sample's packs.
TEST(SampleData, EveryFileTheCodeNamesIsInTheSample) {
    std::set<std::string> dataFiles, packEntries;
    for (const auto& entry : fs::recursive_directory_iterator(kGame / "Data")) {
        if (!entry.is_regular_file()) continue;
        std::string name = Lower("data\\" + fs::relative(entry.path(), kGame / "Data").generic_string());
        std::replace(name.begin(), name.end(), '/', '\\');
        dataFiles.insert(name);
        const std::string bytes = ReadFile(entry.path());
        if (entry.path().extension() != ".dat" || bytes.size() < 8) continue;
        CPackFile pack;
        platform::SetProgramFolder(kGame);
        const std::string game = fs::relative(entry.path(), kGame).string();
        if (pack.Open(game.c_str()))
            for (unsigned i = 0; i < pack.GetCount(); ++i) packEntries.insert(Lower(pack.GetEntry(i).name));
        platform::SetProgramFolder({});
    }
    const std::regex literal(R"re("((?:\\\\)?Data\\\\[^"]+|[A-Za-z0-9_]+)\.(tga|bmp|dds|png|jpg|dat|ogg|wav|mpg|yxf)")re");
    size_t named = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(GM_SOURCE_DIR) / "game")) {
        if (!entry.is_regular_file() || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h"))
            continue;
        const std::string text = ReadFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
            std::string name = Lower((*it)[1].str() + "." + (*it)[2].str());
            std::string unescaped;
            for (size_t i = 0; i < name.size(); ++i) unescaped += name[i] == '\\' && i + 1 < name.size() && name[i + 1] == '\\' ? name[++i] : name[i];
            if (!unescaped.empty() && unescaped[0] == '\\') unescaped.erase(0, 1);
            const bool path = unescaped.rfind("data\\", 0) == 0;
            // Beside pictures, bare names are the game's own files or parts of names.
            if (!path && !std::regex_match((*it)[2].str(), std::regex("tga|bmp|dds|png|jpg"))) continue;
            ++named;
            SCOPED_TRACE(entry.path().filename().string());
            if (path) EXPECT_TRUE(dataFiles.count(unescaped)) << unescaped;
            else EXPECT_TRUE(packEntries.count(unescaped) || dataFiles.count("data\\" + unescaped)) << unescaped;
        }
    }
    EXPECT_GT(named, 5u);
}

// The failed battle's end screen has its picture: a panel with its words and a strip.
TEST(SampleData, FailedBattleScreenHasItsPicture) {
    d3dx::Image failed;
    ASSERT_TRUE(Decode(ReadFile(kGame / "Data" / "Failed.dds"), &failed));
    const d3dx::ImageLevel& level = failed.levels[0];
    ASSERT_GE(level.width, 210u);
    ASSERT_EQ(level.height, 256u);
    Keep(failed, "failed-picture.bmp");
    const std::vector<bool> panel = Ink(level, 8, 8, 202, 64), strip = Ink(level, 0, 128, 210, 256);
    EXPECT_GT(std::count(panel.begin(), panel.end(), true), 100);
    EXPECT_GT(std::count(strip.begin(), strip.end(), true), 100);
}

// Terrain past the fog's end takes the fog's colour; the sky's side faces meet it there.
TEST(SampleData, SkyHorizonIsTheFogColour) {
    for (int face = 1; face <= 4; ++face) {
        SCOPED_TRACE(face);
        d3dx::Image sky;
        ASSERT_TRUE(Decode(ReadFile(kGame / "Data" / "Map" / "Terrain256" / "SkyBox" / ("Sky_0" + std::to_string(face) + ".dds")), &sky));
        const d3dx::ImageLevel& level = sky.levels[0];
        const uint32_t fog = 0xFF000000u | battle_fog::kColour;
        for (uint32_t y : {level.height / 2, level.height / 2 + 1, level.height - 1})
            for (uint32_t x = 0; x < level.width; ++x) ASSERT_EQ(level.Pixels()[y * level.width + x], fog) << x << "," << y;
        EXPECT_NE(level.Pixels()[0], fog) << "the sky above is blue";
    }
}

// Two builds from the same sources give the same Data, byte for byte.
TEST(SampleData, SameSourcesGiveTheSameData) {
    CTempFolder temp;
    const ToolRun run = RunToolCommand(std::string("ASAN_OPTIONS=detect_leaks=0 '" MKDATA_EXE "' '") + temp.Path().string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::set<std::string> built, again;
    for (const auto& entry : fs::recursive_directory_iterator(kGame / "Data"))
        if (entry.is_regular_file()) built.insert(fs::relative(entry.path(), kGame).string());
    for (const auto& entry : fs::recursive_directory_iterator(temp.Path() / "Data"))
        if (entry.is_regular_file()) again.insert(fs::relative(entry.path(), temp.Path()).string());
    ASSERT_EQ(again, built);
    for (const std::string& file : built) EXPECT_TRUE(ReadFile(kGame / file) == ReadFile(temp.Path() / file)) << file;
}
