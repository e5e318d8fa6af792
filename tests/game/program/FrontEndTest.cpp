// The menus on the sample Data: the title screen's fades, buttons and hover tracking, screen
// switching and its music rule, the numbers that end the menus, the game flow's return to the
// menus when no battle starts.
#include <filesystem>
#include <string>

#include "engine/render/Y3DVisualContext.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/TitleScreen.h"
#include "game/shell/Bgm.h"
#include "game/shell/PlayerData.h"
#include "game/program/GameFlow.h"
#include "platform/files/GamePath.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

class FrontEndTest : public FrontEndFixture {
protected:
    std::unique_ptr<CMenuFrontEnd> StartMenus() {
        auto menus = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
        menus->Start(CMenuFrontEnd::kTitle, 0);
        return menus;
    }
    static CTitleScreen* Title(const CMenuFrontEnd& menus) { return dynamic_cast<CTitleScreen*>(menus.GetScreen()); }
    // Screen updates with the cursor away from both buttons.
    static void Idle(CMenuScreen* screen, int frames) {
        const MouseBlock away = Mouse(700, 550);
        for (int i = 0; i < frames; ++i) screen->Update(&away);
    }
    // A click: press and release over (x, y).
    static void Click(CMenuScreen* screen, int32_t x, int32_t y) {
        MouseBlock down = Mouse(x, y, true, true), up = Mouse(x, y, false, true);
        screen->Update(&down);
        screen->Update(&up);
    }
};

TEST_F(FrontEndTest, TitleFadesInForTwentyFramesThenAnswersItsButtons) {
    auto menus = StartMenus();
    CTitleScreen* title = Title(*menus);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(menus->GetScreenId(), 1);
    EXPECT_EQ(title->GetState(), CMenuScreen::kFadeIn);
    Click(title, 40, 260);  // clicks during the fade-in do nothing
    Idle(title, 17);
    EXPECT_EQ(title->GetState(), CMenuScreen::kFadeIn);
    Idle(title, 1);  // the 20th update after Load
    EXPECT_EQ(title->GetState(), CMenuScreen::kActive);

    struct Step {
        int32_t x, y, hovered;
    };
    for (const Step& s : {Step{40, 260, 0}, Step{100, 320, 1}, Step{700, 550, -1}, Step{40, 260, 0}}) {
        const MouseBlock mouse = Mouse(s.x, s.y);
        title->Update(&mouse);
        EXPECT_EQ(title->GetHovered(), s.hovered) << s.x << "," << s.y;
    }
    Click(title, 40, 260);
    EXPECT_EQ(title->GetState(), CMenuScreen::kFadeOut);
    EXPECT_EQ(title->GetNextScreen(), 2);
    EXPECT_EQ(title->GetNextParam(), 0);
    Idle(title, 20);
    EXPECT_EQ(title->GetState(), CMenuScreen::kFadeOut);
    Idle(title, 1);
    EXPECT_EQ(title->GetState(), CMenuScreen::kFinished);
}

TEST_F(FrontEndTest, ScreensNotBuiltYetLeaveThePlayerOnTheTitleWithItsMusic) {
    auto menus = StartMenus();
    CBgm* music = menus->GetCurrentBgm();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetIndex(), 0);
    EXPECT_TRUE(music->IsPlaying());
    CMenuScreen* first = menus->GetScreen();
    Idle(first, 19);
    Click(first, 40, 260);
    for (int i = 0; i < 21; ++i) menus->Update();  // the fade-out, then the change
    EXPECT_EQ(menus->GetScreenId(), 1);
    ASSERT_NE(Title(*menus), nullptr);
    EXPECT_EQ(menus->GetScreen()->GetState(), CMenuScreen::kFadeIn);
    EXPECT_EQ(menus->GetCurrentBgm(), music) << "the playing menu track is kept";
    for (int32_t screen : {3, 11, 20}) {
        menus->ChangeScreen(screen);
        EXPECT_EQ(menus->GetScreenId(), 1) << screen;
        EXPECT_EQ(menus->GetCurrentBgm(), music) << screen;
    }
}

TEST_F(FrontEndTest, BattleAndUnknownNumbersLeaveNoScreen) {
    auto menus = StartMenus();
    menus->ChangeScreen(21);
    EXPECT_EQ(menus->GetScreen(), nullptr);
    EXPECT_EQ(menus->GetScreenId(), 21);
    menus->ChangeScreen(7);
    EXPECT_EQ(menus->GetScreen(), nullptr);
    EXPECT_EQ(menus->GetScreenId(), 7);
    EXPECT_TRUE(std::filesystem::exists(temp_.Path() / "Config.dat"));
    EXPECT_TRUE(std::filesystem::exists(temp_.Path() / CPlayerData::SlotFileName(2).substr(1)));
}

TEST_F(FrontEndTest, FlowReturnsToTheMenusWhenNoBattleStarts) {
    CGameFlow flow;
    ASSERT_TRUE(flow.Initialize(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr));
    ASSERT_NE(flow.GetFrontEnd(), nullptr);
    EXPECT_EQ(flow.GetFrontEnd()->GetScreenId(), 1);
    for (int32_t battle : {7, 19}) {
        flow.GetFrontEnd()->ChangeScreen(battle);
        flow.Update();
        ASSERT_NE(flow.GetFrontEnd(), nullptr) << battle;
        EXPECT_EQ(flow.GetFrontEnd()->GetScreenId(), 1) << battle;
        EXPECT_NE(flow.GetFrontEnd()->GetScreen(), nullptr) << battle;
    }
    flow.Release();
    EXPECT_EQ(flow.GetFrontEnd(), nullptr);
}

}  // namespace
