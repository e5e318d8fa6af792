// The single-play journey in the game flow, driven by pushed mouse and key events through the
// real input context: title, single-play top, the new game's briefing and back, squad
// formation and back (when the program has that screen), mission start, a battle won by the
// mission's own end rule once every enemy is destroyed, the result (the campaign's working
// save written with the next mission), the still picture, the top again, a save into a file,
// and the next mission's briefing. A picture of every screen on the way is left in the build
// folder under shots/journey/.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/DirectInput.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BattleWorld.h"
#include "game/menus/BriefingScreen.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/program/GameFlow.h"
#include "game/shell/PlayerData.h"
#include "game/units/Unit.h"
#include "tests/engine/core/input/TestWindow.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

using namespace input_test;

class SinglePlayJourneyTest : public FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_FALSE(app_.Failed());
        ASSERT_TRUE(input_.Init(CInputDesc{800, 600, 0, 0}));
        std::error_code ec;
        std::filesystem::create_directories(Shots(), ec);
    }
    void TearDown() override {
        flow_.Release();
        FrontEndFixture::TearDown();
    }
    static std::filesystem::path Shots() { return std::filesystem::path(GM_PICTURE_DIR) / "shots" / "journey"; }

    // One frame of the game loop; pictures only where asked (battles draw slowly).
    void Frame(bool draw = true) {
        Pump();
        input_.Refresh();
        flow_.Update();
        if (draw || !flow_.GetBattleScene()) flow_.Render();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Click(int32_t x, int32_t y) {
        PushMotion(x, y, 0, 0);
        Frame();
        PushButton(SDL_BUTTON_LEFT, true, x, y);
        Frame();
        PushButton(SDL_BUTTON_LEFT, false, x, y);
        Frame();
    }
    // Frames until the condition holds, at most `limit`.
    bool Until(const std::function<bool()>& done, int limit, bool draw = true) {
        for (int i = 0; i < limit && !done(); ++i) Frame(draw);
        return done();
    }
    CMenuFrontEnd* Menus() const { return flow_.GetFrontEnd(); }
    bool ActiveOn(int32_t screen) const {
        return Menus() && Menus()->GetScreenId() == screen && Menus()->GetScreen() &&
               Menus()->GetScreen()->GetState() == CMenuScreen::kActive;
    }
    void WaitFor(int32_t screen) { ASSERT_TRUE(Until([&] { return ActiveOn(screen); }, 200)) << "screen " << screen; }
    void Shot(const char* name) {
        CY3DVisualContext& context = *render_->context;
        ASSERT_TRUE(context.CreateCaptureSurface());
        ASSERT_TRUE(context.SaveScreenShot(name));
        std::error_code ec;
        std::filesystem::copy_file(temp_.Path() / name, Shots() / name, std::filesystem::copy_options::overwrite_existing, ec);
        EXPECT_FALSE(ec) << name;
    }
    int32_t SavedProgress(int32_t slot) {
        CPlayerData saved(".");
        return saved.Load(slot) ? saved.GetProgress()->progress : -1;
    }

    TestApplication app_;
    CDirectInput input_;
    CGameFlow flow_;
};

TEST_F(SinglePlayJourneyTest, FromTheTitleThroughAWonBattleToTheNextBriefing) {
    ASSERT_TRUE(flow_.Initialize(render_->context.get(), sound_.get(), &input_, nullptr, nullptr));
    WaitFor(CMenuFrontEnd::kTitle);
    Shot("01-title.bmp");
    Click(40, 260);
    WaitFor(CMenuFrontEnd::kSingleTop);
    PushMotion(400, 35, 0, 0);
    Frame();
    Shot("02-single-top.bmp");

    // The new game's briefing, and back.
    Click(400, 35);
    WaitFor(CMenuFrontEnd::kBriefing);
    auto* briefing = dynamic_cast<CBriefingScreen*>(Menus()->GetScreen());
    ASSERT_NE(briefing, nullptr);
    EXPECT_EQ(briefing->GetProgress(), 10);
    EXPECT_EQ(briefing->GetScript().GetPageCount(), 8);
    Frames(160);
    Shot("03-briefing.bmp");
    Click(700, 100);
    WaitFor(CMenuFrontEnd::kSingleTop);

    if (Menus()->HasScreen(4)) {
        Click(400, 105);
        WaitFor(4);
        Frames(10);
        Shot("04-squad.bmp");
        Click(700, 100);
        WaitFor(CMenuFrontEnd::kSingleTop);
    }

    // Mission start: the loading band, then the battle.
    Click(400, 175);
    ASSERT_TRUE(Until([&] { return Menus() && Menus()->IsLoadingBandShown(); }, 60));
    Shot("05-loading.bmp");
    ASSERT_TRUE(Until([&] { return flow_.GetBattleScene() != nullptr; }, 60));
    CBattleWorld* world = flow_.GetBattleScene()->GetWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->GetPlayerUnit(), nullptr);
    Frames(30);
    Shot("06-battle.bmp");
    const int32_t side = world->GetPlayerUnit()->GetSide();
    for (int32_t i = 0; i < world->GetUnitCount(); ++i) {
        CUnit* unit = world->GetUnitAt(i);
        if (unit && unit->GetSide() != side) unit->SetDurability(0);
    }
    ASSERT_TRUE(Until([&] { return world->GetEndState() != kEndRunning; }, 3000, false));
    ASSERT_EQ(world->GetEndState(), kEndSuccess);
    // The player withdraws with Ctrl+Q.
    PushKey(SDL_SCANCODE_LCTRL, true);
    PushKey(SDL_SCANCODE_Q, true);
    Frame(false);
    PushKey(SDL_SCANCODE_Q, false);
    PushKey(SDL_SCANCODE_LCTRL, false);
    WaitFor(CMenuFrontEnd::kResult);
    Shot("07-result.bmp");
    EXPECT_EQ(SavedProgress(2), 0) << "the working save stands before mission 01";

    Click(400, 554);
    WaitFor(CMenuFrontEnd::kStill);
    Shot("08-still.bmp");
    Click(400, 300);
    WaitFor(CMenuFrontEnd::kSingleTop);

    // Save into ファイル０２.
    Click(400, 245);
    WaitFor(CMenuFrontEnd::kSaveLoad);
    Click(470, 170 + 16 + 5);
    Click(600, 390);
    Frames(2);
    Shot("09-save.bmp");
    EXPECT_EQ(SavedProgress(5), 0);
    EXPECT_EQ(SavedProgress(4), -1) << "only the chosen file is written";
    Click(700, 100);
    WaitFor(CMenuFrontEnd::kSingleTop);

    // The next mission's briefing.
    Click(400, 35);
    WaitFor(CMenuFrontEnd::kBriefing);
    briefing = dynamic_cast<CBriefingScreen*>(Menus()->GetScreen());
    ASSERT_NE(briefing, nullptr);
    EXPECT_EQ(briefing->GetProgress(), 0);
    EXPECT_EQ(briefing->GetScript().GetPageCount(), 11);
    Frames(160);
    Shot("10-next-briefing.bmp");
}

}  // namespace
