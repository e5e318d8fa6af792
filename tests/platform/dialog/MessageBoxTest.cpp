/*
 * Checks when a message box is kept off the screen and what replaces it: a line of caption and
 * text on standard error, with the default button as the answer. The tests set the environment
 * variables behind that decision before calling in, and the last one reaches the same state
 * through a call in the program instead.
 */
#include "platform/dialog/MessageBox.h"

#include "platform/encoding/Encoding.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(MessageBox, HeadlessBoxWritesUtf8ToStandardErrorAndAnswersTheDefaultButton) {
    ScopedEnv headless("GM_HEADLESS", "1");
    // The box is given CP932 while the expected line is UTF-8, so a match also proves the
    // conversion.
    const std::string text = platform::Utf8ToCp932("ＢＧＭリスト.dat オープン エラー");
    const std::string caption = platform::Utf8ToCp932("エラー");

    struct Case {
        UINT style;
        int answer;
    };
    // MB_DEFBUTTON2 makes No the answer of a Yes/No box; without such a flag the first button
    // answers.
    const Case cases[] = {
        {platform::MB_OK | platform::MB_ICONERROR | platform::MB_TOPMOST, platform::IDOK},
        {platform::MB_OKCANCEL, platform::IDOK},
        {platform::MB_YESNO | platform::MB_DEFBUTTON2, platform::IDNO},
        {platform::MB_YESNOCANCEL | platform::MB_DEFBUTTON3, platform::IDCANCEL},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::MessageBox(nullptr, text.c_str(), caption.c_str(), c.style), c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "エラー: ＢＧＭリスト.dat オープン エラー\n");
    }
}

TEST(MessageBox, NoDisplayOrAHeadlessDriverNeverShowsABox) {
    struct Case {
        const char* headless;
        const char* driver;
        const char* display;
        bool expected;
    };
    // A GM_HEADLESS of "0" does not force a box: with no display the result is still headless.
    const Case cases[] = {
        {"1", nullptr, ":0", true},
        {nullptr, "offscreen", ":0", true},
        {nullptr, "dummy", ":0", true},
        {nullptr, nullptr, nullptr, true},
        {"0", nullptr, nullptr, true},
        {"0", "x11", ":0", false},
    };
    // Cleared so that DISPLAY alone tells the rows whether there is a display.
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    for (const Case& c : cases) {
        ScopedEnv headless("GM_HEADLESS", c.headless);
        ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        ScopedEnv display("DISPLAY", c.display);
        EXPECT_EQ(platform::IsMessageBoxHeadless(), c.expected)
            << (c.headless ? c.headless : "-") << " " << (c.driver ? c.driver : "-") << " " << (c.display ? c.display : "-");
    }
}

TEST(MessageBox, ACommandLineProgramSaysItsBoxesOnStandardErrorAtADesktop) {
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv headless("GM_HEADLESS", "0");
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    ScopedEnv display("DISPLAY", ":0");
    // Were the environment headless already, the child would pass without its call having changed
    // anything.
    ASSERT_FALSE(platform::IsMessageBoxHeadless());
    // In a child, so that the rest of this program still sees the desktop.
    EXPECT_EXIT(
        {
            platform::SendMessageBoxesToStandardError();
            const int answer = platform::MessageBox(nullptr, "x", "listtool", platform::MB_YESNO | platform::MB_DEFBUTTON2);
            std::exit(platform::IsMessageBoxHeadless() && answer == platform::IDNO ? 0 : 1);
        },
        testing::ExitedWithCode(0), "listtool: x");
}

}  // namespace
