// The front end answers which screens it has from its list of screen numbers, without building
// one (the server list's screen closes the session when it is built), and no screen hands the
// next one a parameter, not even while it fades.
#include <gtest/gtest.h>

#include <memory>

#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MultiTopScreen.h"
#include "game/menus/NetSessionPort.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

// A port that counts the session's closes; every other request fails as with no network.
class CountingPort : public CNetGamePort {
public:
    CountingPort() : CNetGamePort(nullptr) {}
    bool OpenSession() override { return true; }
    // Counts the call and reports success in one expression, since the count is above zero after
    // the increment.
    bool CloseSession() override { return ++closes > 0; }
    int32_t closes = 0;
};

// Holds a front end wired to the counting port. The port is declared before the menus, so it is
// destroyed after them and the raw pointer they were given stays valid.
class ScreenListTest : public FrontEndFixture {
protected:
    void TearDown() override {
        // The menus hold raw pointers to the base fixture's render context and sound, so they go
        // before the base tears those down.
        menus.reset();
        FrontEndFixture::TearDown();
    }
    // Each call builds a new front end, goes through the title and then changes to the wanted
    // screen. The port's count is not reset between calls.
    void Start(int32_t screen) {
        menus = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
        menus->SetNetPort(&port);
        menus->Start(CMenuFrontEnd::kTitle, 0);
        menus->ChangeScreen(screen);
    }
    void Frame(const MouseBlock& mouse = Mouse(5, 595)) { menus->GetScreen()->Update(&mouse); }

    CountingPort port;
    std::unique_ptr<CMenuFrontEnd> menus;
};

TEST_F(ScreenListTest, TheMultiplayerTopAsksForItsScreensWithoutBuildingThem) {
    Start(CMenuFrontEnd::kMultiTop);
    auto* top = dynamic_cast<CMultiTopScreen*>(menus->GetScreen());
    ASSERT_NE(top, nullptr);
    // Building the server list would have raised this to 1, as the end of the test shows.
    EXPECT_EQ(port.closes, 0) << "the session opened for the multiplayer top stays open";
    for (int32_t k = 0; k < CMultiTopScreen::kBands; ++k)
        EXPECT_EQ(top->IsBandEnabled(k), menus->HasScreen(CMultiTopScreen::kBandScreens[k])) << k;
    // Covers both ends of the list: kLastScreen is still a screen, while -1 and 21 are not. The
    // two battle numbers are refused as well.
    const struct {
        int32_t screen;
        bool has;
    } screens[] = {
        {CMenuFrontEnd::kServerSelect, true}, {CMenuFrontEnd::kPlayerSelect, true}, {CMenuFrontEnd::kLobby, true},
        {CMenuFrontEnd::kTitle, true},        {CMenuFrontEnd::kLastScreen, true},   {CMenuFrontEnd::kSingleBattle, false},
        {CMenuFrontEnd::kNetworkBattle, false}, {-1, false},                         {21, false},
    };
    for (const auto& s : screens) EXPECT_EQ(menus->HasScreen(s.screen), s.has) << s.screen;
    EXPECT_EQ(port.closes, 0);
    // Proves that the counter does react, without which the zeros above would mean little.
    menus->ChangeScreen(CMenuFrontEnd::kServerSelect);
    EXPECT_EQ(port.closes, 1) << "the server list itself still closes the session";
}

TEST_F(ScreenListTest, NoScreenHandsOnAParameterWhileItFades) {
    for (int32_t screen : {CMenuFrontEnd::kTitle, CMenuFrontEnd::kSingleTop, CMenuFrontEnd::kSquad, CMenuFrontEnd::kOptions,
                           CMenuFrontEnd::kSaveLoad, CMenuFrontEnd::kMultiTop, CMenuFrontEnd::kPlayerSelect}) {
        SCOPED_TRACE(screen);
        Start(screen);
        ASSERT_NE(menus->GetScreen(), nullptr);
        int32_t fadeFrames = 0;
        // The limit of 100 ends the loop if a fade never finishes; the kActive check below then
        // fails instead of the test hanging.
        for (; menus->GetScreen()->GetState() == CMenuScreen::kFadeIn && fadeFrames < 100; ++fadeFrames) {
            EXPECT_EQ(menus->GetScreen()->GetNextParam(), 0);
            Frame();
        }
        // Without this, a screen that skipped its fade would pass with the parameter never
        // checked.
        EXPECT_GT(fadeFrames, 1);
        EXPECT_EQ(menus->GetScreen()->GetState(), CMenuScreen::kActive);
    }
    // The player select screen's back button starts its fade-out.
    Frame(Mouse(700, 100, true, true));
    // Second half of the click: button down in one update, up at the same point in the next. The
    // loop's last screen, player select, is still current here.
    Frame(Mouse(700, 100, false, true));
    ASSERT_EQ(menus->GetScreen()->GetState(), CMenuScreen::kFadeOut);
    // The fade-out must outlast these 20 updates and finish on the 21st, so the parameter is
    // checked before each of the 20 and again once finished.
    for (int32_t n = 0; n < 20; ++n) {
        EXPECT_EQ(menus->GetScreen()->GetNextParam(), 0) << n;
        Frame();
    }
    EXPECT_EQ(menus->GetScreen()->GetState(), CMenuScreen::kFadeOut);
    Frame();
    EXPECT_EQ(menus->GetScreen()->GetState(), CMenuScreen::kFinished);
    EXPECT_EQ(menus->GetScreen()->GetNextParam(), 0);
}

}  // namespace
