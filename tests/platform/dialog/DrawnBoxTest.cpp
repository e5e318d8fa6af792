// The message box this program draws: its Japanese text readable (drawn in a font that has
// the glyphs, where SDL's own box shows garbage), its buttons where a click finds them, and,
// at a display, a quit request (SIGTERM) ending the box as Escape would and staying queued
// for the program. The picture is left in shots/message-box.bmp.
#include "platform/dialog/BoxPicture.h"
#include "platform/dialog/DrawnBox.h"
#include "platform/dialog/MessageBox.h"

#include "platform/d3dx/BmpWriter.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kBackground = 0xF0F0F0;

// Pixels in a rectangle of the picture that are not the background.
int Marked(const text::DibSection& picture, const platform::BoxRect& rect) {
    int marked = 0;
    for (int32_t y = rect.y; y < rect.y + rect.height; ++y) {
        for (int32_t x = rect.x; x < rect.x + rect.width; ++x) marked += picture.Line(y)[x] != kBackground ? 1 : 0;
    }
    return marked;
}

void KeepPicture(const text::DibSection& picture) {
    std::vector<uint8_t> bgr;
    for (int32_t y = 0; y < picture.Height(); ++y) {
        for (int32_t x = 0; x < picture.Width(); ++x) {
            const uint32_t p = picture.Line(y)[x];
            bgr.insert(bgr.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
        }
    }
    const std::filesystem::path shots = std::filesystem::path(GM_PICTURE_DIR) / "shots";
    std::filesystem::create_directories(shots);
    platform::SetProgramFolder(shots);
    EXPECT_TRUE(d3dx::SaveBmp24("message-box.bmp", picture.Width(), picture.Height(), bgr.data()));
    platform::SetProgramFolder({});
}

TEST(DrawnBox, JapaneseTextIsDrawnAndButtonsAreFoundWhereTheyAreDrawn) {
    std::unique_ptr<text::Font> font = platform::CreateBoxFont();
    ASSERT_TRUE(font) << "no Japanese font (fonts-ipafont-gothic)";
    const std::string text = platform::Utf8ToCp932("ミッションリスト.dat オープン エラー\n二行目");
    const platform::BoxLayout layout = platform::LayOutBox(*font, text, {"Yes", "No", "Cancel"});
    ASSERT_EQ(layout.linesCp932.size(), 2u);
    ASSERT_EQ(layout.buttons.size(), 3u);
    std::unique_ptr<text::DibSection> picture = platform::DrawBox(*font, layout, 1);
    ASSERT_TRUE(picture);
    KeepPicture(*picture);

    // Every character of the first line is a glyph of the font: the line is as wide as its
    // characters, and each character's cell holds ink.
    const std::u32string characters = U"ミッションリスト.dat オープン エラー";
    int32_t x = layout.textLeft;
    for (char32_t ch : characters) {
        const text::Glyph& glyph = font->GetGlyph(ch);
        if (ch != U' ') {
            EXPECT_GT(Marked(*picture, {x, layout.textTop, glyph.advance, font->CellHeight()}), 0)
                << "no ink for character " << int(ch);
        }
        x += glyph.advance;
    }
    EXPECT_LE(x, layout.width);

    // The buttons lie in a row inside the box, below the text; a point finds its button.
    const platform::BoxRect& last = layout.buttons.back();
    EXPECT_LE(last.x + last.width, layout.width);
    EXPECT_LE(last.y + last.height, layout.height);
    EXPECT_GE(layout.buttons[0].y, layout.textTop + 2 * layout.lineHeight);
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const platform::BoxRect& b = layout.buttons[i];
        EXPECT_EQ(platform::ButtonAt(layout, b.x + b.width / 2, b.y + b.height / 2), int(i));
        EXPECT_GT(Marked(*picture, {b.x + 4, b.y + 4, b.width - 8, b.height - 8}), 0) << "no label on button " << i;
    }
    EXPECT_EQ(platform::ButtonAt(layout, 1, 1), -1);
    EXPECT_EQ(platform::ButtonAt(layout, layout.buttons[0].x - 1, layout.buttons[0].y + 1), -1);

    // A longer line widens the box.
    const std::string longer = platform::Utf8ToCp932(std::string(60, 'W'));
    EXPECT_GT(platform::LayOutBox(*font, longer, {"OK"}).width, layout.width);
}

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

// The box's window once it is shown, found by its caption; polled from another thread.
bool BoxShown(const char* caption) {
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window && std::string(SDL_GetWindowTitle(window)) == caption &&
            (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0)
            return true;
    }
    return false;
}

TEST(DrawnBox, ASigtermEndsTheBoxAsEscapeWouldAndStaysQueued) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("GM_HEADLESS");
    ASSERT_FALSE(platform::IsMessageBoxHeadless());
    // SDL hears signals while its events run: they are started here, as the game's input does.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);

    std::atomic<bool> stop{false};
    std::thread signaller([&] {
        while (!stop && !BoxShown("sigterm-box")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!stop) std::raise(SIGTERM);
    });
    const std::string text = platform::Utf8ToCp932("終了しますか？");
    const int answer = platform::MessageBox(nullptr, text.c_str(), "sigterm-box", platform::MB_YESNOCANCEL);
    stop = true;
    signaller.join();
    EXPECT_EQ(answer, platform::IDCANCEL);
    EXPECT_TRUE(platform::QuitRequested()) << "the quit request was swallowed";
    // A second box while the request waits is not shown at all.
    EXPECT_EQ(platform::MessageBox(nullptr, text.c_str(), "sigterm-box", platform::MB_OK), platform::IDOK);
    SDL_FlushEvent(SDL_QUIT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace
