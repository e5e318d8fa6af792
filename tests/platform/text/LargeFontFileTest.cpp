// A font file of any size is read and used: a valid font followed by more than 64 MiB of other
// data, the only font fontconfig knows in this process (set before the first font is looked
// for: the finder keeps what it found).
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/encoding/Encoding.h"
#include "platform/text/Font.h"
#include "platform/text/FontFinder.h"
#include "tests/support/TempFolder.h"

using namespace text;

namespace {

// The file of a font family in the system's fontconfig configuration; empty when it has none.
std::string SystemFontFile(const char* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    std::string path;
    if (font && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch && std::string(reinterpret_cast<char*>(name)) == family)
        path = reinterpret_cast<const char*>(file);
    if (font) FcPatternDestroy(font);
    return path;
}

TEST(LargeFontFile, IsReadWhole) {
    const std::string system = SystemFontFile(MapFaceName("ＭＳ Ｐゴシック", false).c_str());
    if (system.empty()) GTEST_SKIP() << "no IPA Gothic font";
    CTempFolder folder;
    const std::filesystem::path big = folder.Path() / "fonts" / "big.ttf";
    std::filesystem::create_directories(big.parent_path());
    std::filesystem::copy_file(system, big);
    const uintmax_t size = (uintmax_t(64) << 20) + std::filesystem::file_size(system);
    std::filesystem::resize_file(big, size);
    const std::filesystem::path config = folder.Path() / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?><fontconfig><dir>" << big.parent_path().string()
                          << "</dir><cachedir>" << (folder.Path() / "cache").string() << "</cachedir></fontconfig>";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    FcConfig* only = FcInitLoadConfigAndFonts();
    ASSERT_NE(only, nullptr);
    ASSERT_TRUE(FcConfigSetCurrent(only));
    FcConfigDestroy(only);  // the current configuration keeps its own reference
    unsetenv("FONTCONFIG_FILE");

    const auto found = FindFontFile("ＭＳ Ｐゴシック", false);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->path, big.string());
    EXPECT_EQ(std::filesystem::file_size(big), size);
    FontRequest request;
    request.height = 16;
    request.faceName = platform::Utf8ToCp932("ＭＳ Ｐゴシック");
    const std::unique_ptr<Font> font = Font::Create(request);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->CellHeight(), 16);
    EXPECT_GT(font->GetGlyph(U'漢').width, 0);
}

}  // namespace
