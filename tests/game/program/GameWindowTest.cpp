// Where the game's window opens: at (its left edge, 30) where the whole window fits on the
// screen, else in the middle of the screen it opens on, never partly off it.
#include <gtest/gtest.h>

#include <mutex>

#include "game/program/GameApplication.h"
#include "platform/window/NativeWindow.h"

namespace {

// The game's application without its game: the main procedure notes where the window stands.
class PlacedApplication : public CGameApplication {
public:
    void Main() override {
        std::lock_guard lock(mutex);
        measured = platform::GetWindowRect(GetHwnd(), window) && platform::GetScreenWorkArea(GetHwnd(), screen);
    }

    std::mutex mutex;
    bool measured = false;
    RECT window{};
    RECT screen{};
};

TEST(GameWindow, OpensWhollyInsideA1024x768Screen) {
    PlacedApplication app;
    ASSERT_EQ(app.StartAndWait(), 0);
    EXPECT_EQ(app.Stop(), 0);
    std::lock_guard lock(app.mutex);
    ASSERT_TRUE(app.measured);
    // The offscreen video driver's screen is the 1024x768 one the window must fit.
    ASSERT_EQ(app.screen.right - app.screen.left, 1024);
    ASSERT_EQ(app.screen.bottom - app.screen.top, 768);
    EXPECT_EQ(app.window.right - app.window.left, 800);
    EXPECT_EQ(app.window.bottom - app.window.top, 600);
    EXPECT_GE(app.window.left, app.screen.left);
    EXPECT_GE(app.window.top, app.screen.top);
    EXPECT_LE(app.window.right, app.screen.right);
    EXPECT_LE(app.window.bottom, app.screen.bottom);
}

TEST(GameWindow, KeepsItsPlaceWhereItFitsElseIsCentredOnItsScreen) {
    const struct {
        const char* what;
        RECT window, screen, placed;
    } cases[] = {
        {"a wide screen: where it is", {330, 30, 1130, 630}, {0, 0, 1920, 1080}, {330, 30, 1130, 630}},
        {"1024x768: centred", {330, 30, 1130, 630}, {0, 0, 1024, 768}, {112, 84, 912, 684}},
        {"a frame of its own: centred with it", {326, 4, 1134, 634}, {0, 0, 1024, 768}, {108, 69, 916, 699}},
        {"the second screen, too low", {2250, 1000, 3050, 1600}, {1920, 0, 3840, 1080}, {2480, 240, 3280, 840}},
        {"a work area below a panel", {330, 30, 1130, 630}, {0, 40, 1280, 1024}, {240, 232, 1040, 832}},
        {"a screen smaller than the window", {330, 30, 1130, 630}, {0, 0, 640, 480}, {0, 0, 800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT placed = CGameApplication::PlaceOnScreen(c.window, c.screen);
        EXPECT_EQ(placed.left, c.placed.left);
        EXPECT_EQ(placed.top, c.placed.top);
        EXPECT_EQ(placed.right, c.placed.right);
        EXPECT_EQ(placed.bottom, c.placed.bottom);
    }
}

}  // namespace
