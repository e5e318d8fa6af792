// The single-play screens on the sample Data: the top screen's bands, descriptions, fade
// timeline and loading band; the chapter card and still; the opening movie's ends; the
// result screen's header, stamps, rate digits, portraits and the campaign's working save;
// the save and load screen's rows from real save files, its modes, and a save that keeps
// its file selected.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/Show.h"
#include "game/data/AiData.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/OpeningScreen.h"
#include "game/menus/PictureScreens.h"
#include "game/menus/ResultScreen.h"
#include "game/menus/SaveDataScreen.h"
#include "game/menus/SingleTopScreen.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"
#include "tests/game/menus/MenuShot.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

// Drives the campaign's menu screens frame by frame with made-up mouse states and checks what they
// show, where they lead and what they save. The screen tests build a front end into menus_, take a
// plain pointer to its current screen and step that screen directly, so a finished screen stays in
// place to be inspected instead of being exchanged. Campaign data reaches the front end through
// real files in the temporary folder: the working save, slot 2, has to be written before Start,
// which loads player data 0. Results likewise go in through SetResult before Start, because the
// result screen is built there.
class SinglePlayScreensTest : public FrontEndFixture {
protected:
    void TearDown() override {
        // The front end was given raw pointers to the render context and the sound, so it has to
        // go before the base fixture takes its own parts down.
        menus_.reset();
        FrontEndFixture::TearDown();
    }
    // Menus started at `first` (which loads player data 0 as the front end does), then changed
    // to `screen` when it differs.
    CMenuScreen* Open(int32_t screen, int32_t first = CMenuFrontEnd::kTitle) {
        // Assigning here destroys the front end of an earlier Open, and with it its screens: a
        // screen pointer kept from before must not be used again.
        menus_ = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
        menus_->Start(first, 0);
        // Skipped when the wanted screen is the first one, which would otherwise be entered twice.
        if (screen != first) menus_->ChangeScreen(screen);
        return menus_->GetScreen();
    }
    CPlayerData& Player() { return *menus_->GetPlayerData(0); }
    void Frames(int n, MouseBlock mouse = Mouse(5, 595)) {
        // Updates the screen and not the front end, so a finished screen does not give way to the
        // next one.
        for (int i = 0; i < n; ++i) menus_->GetScreen()->Update(&mouse);
    }
    void Click(int32_t x, int32_t y) {
        // A press and then a release, each one frame long. The screens act on the release, and
        // both frames count in a running fade.
        Frames(1, Mouse(x, y, true, true));
        Frames(1, Mouse(x, y, false, true));
    }
    std::filesystem::path SaveFile(int32_t slot) const { return temp_.Path() / CPlayerData::SlotFileName(slot).substr(1); }
    // The working save (slot 2) of a new game, changed by `edit`.
    void EditWorkingSave(const std::function<void(PlayerState&)>& edit) {
        CPlayerData saved(".");
        // ASSERT_TRUE returns from this helper and not from the calling test, which is also why
        // the helper returns void.
        ASSERT_TRUE(saved.Save(2));
        std::ifstream in(SaveFile(2), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        PlayerState state;
        ASSERT_TRUE(CPlayerData::DecodeSave(bytes, state));
        edit(state);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a front end reads it.
        std::ofstream(SaveFile(2), std::ios::binary | std::ios::trunc) << CPlayerData::EncodeSave(state);
    }

    std::unique_ptr<CMenuFrontEnd> menus_;
};

std::string Utf8(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

// ---- single-play top

TEST_F(SinglePlayScreensTest, TopScreenBandsDescribeThemselvesAndLeadOn) {
    auto* top = dynamic_cast<CSingleTopScreen*>(Open(CMenuFrontEnd::kSingleTop));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(menus_->GetScreenId(), CMenuFrontEnd::kSingleTop);
    for (int32_t k = 0; k < CSingleTopScreen::kBands; ++k) {
        const int32_t screen = CSingleTopScreen::kBandScreens[k];
        // A band is enabled when the front end has its screen; screen 7 counts as enabled without
        // that question.
        EXPECT_EQ(top->IsBandEnabled(k), screen == 7 || menus_->HasScreen(screen)) << k;
    }
    EXPECT_TRUE(top->IsBandEnabled(0)) << "the briefing";
    EXPECT_TRUE(top->IsBandEnabled(3)) << "save and load";
    // The fade-in takes 20 frames: after 19 it still runs, and the 20th makes the screen active.
    Frames(19);
    EXPECT_EQ(top->GetState(), CMenuScreen::kFadeIn);
    Frames(1);
    EXPECT_EQ(top->GetState(), CMenuScreen::kActive);

    struct Hover {
        int32_t y, band, x, labelY;
    };
    // Bands lie 70 pixels apart, and the label stands at 50 + 70 * band: band 2 gives 190, band 3
    // gives 260. The bands are visited out of order, so each hover has to replace the label
    // position and text of the one before.
    for (const Hover& h : {Hover{175, 2, 635, 190}, Hover{35, 0, 631, 50}, Hover{245, 3, 549, 260}}) {
        Frames(1, Mouse(400, h.y));
        EXPECT_EQ(top->GetHovered(), h.band);
        int32_t x, y;
        top->GetDescription().GetPosition(&x, &y);
        EXPECT_EQ(x, h.x);
        EXPECT_EQ(y, h.labelY);
        gfx::RECT r{};
        top->GetDescription().GetSourceRect(&r);
        // Each description is a 16-pixel row of the sheet, from 781 on: band 2 starts at 813, band
        // 3 at 829.
        EXPECT_EQ(r.top, 781 + 16 * h.band);
        EXPECT_TRUE(top->GetSprites()->IsVisible(top->GetDescription().GetCellIndex()));
    }
    // Below the bands nothing is hovered, and the description has to disappear instead of keeping
    // its last text.
    Frames(1, Mouse(400, 450));
    EXPECT_EQ(top->GetHovered(), -1);
    EXPECT_FALSE(top->GetSprites()->IsVisible(top->GetDescription().GetCellIndex()));

    // Mission start: the other bands fold in 20 frames, the chosen one stays 20 and fades over
    // the next 20, the loading band shows at step 35, and the screen finishes after 41 steps.
    Click(400, 175);
    ASSERT_EQ(top->GetState(), CMenuScreen::kFadeOut);
    EXPECT_EQ(top->GetNextScreen(), CMenuFrontEnd::kSingleBattle);
    CSprite* sprites = top->GetSprites();
    // Steps count from the frame after the release. After 10 of 20 fold steps band 0 is at half
    // alpha, while the chosen band has not begun to fade.
    Frames(10);
    EXPECT_FLOAT_EQ(sprites->GetAlpha(top->GetBand(0).GetCellIndex()), 0.5f);
    EXPECT_FLOAT_EQ(sprites->GetAlpha(top->GetBand(2).GetCellIndex()), 1.0f);
    // Step 25 is 5 steps into the chosen band's own 20-step fade: 1 - 5 / 20 = 0.75.
    Frames(15);
    EXPECT_NEAR(sprites->GetAlpha(top->GetBand(2).GetCellIndex()), 0.75f, 1e-5);
    // Step 34, the last one before the loading band shows.
    Frames(9);
    EXPECT_FALSE(menus_->IsLoadingBandShown());
    Frames(1);
    EXPECT_TRUE(menus_->IsLoadingBandShown()) << "step 35";
    Frames(5);
    EXPECT_EQ(top->GetState(), CMenuScreen::kFadeOut);
    Frames(1);
    EXPECT_EQ(top->GetState(), CMenuScreen::kFinished);
    EXPECT_EQ(top->GetNextParam(), 0);
}

TEST_F(SinglePlayScreensTest, TopScreenBackLeadsToTheTitleAndOtherBandsShowNoLoadingBand) {
    struct Case {
        int32_t x, y, next;
    };
    // In turn the back button, band 0 and band 3, each on a front end of its own, since a click
    // leaves the screen fading out.
    for (const Case& c : {Case{700, 560, CMenuFrontEnd::kTitle}, Case{400, 35, CMenuFrontEnd::kBriefing},
                          Case{400, 245, CMenuFrontEnd::kSaveLoad}}) {
        CMenuScreen* top = Open(CMenuFrontEnd::kSingleTop);
        Frames(20);
        Click(c.x, c.y);
        EXPECT_EQ(top->GetNextScreen(), c.next);
        // Step 40 is past step 35, where a mission start shows the loading band, and is the last
        // step before the screen finishes.
        Frames(40);
        EXPECT_EQ(top->GetState(), CMenuScreen::kFadeOut);
        EXPECT_FALSE(menus_->IsLoadingBandShown());
        Frames(1);
        EXPECT_EQ(top->GetState(), CMenuScreen::kFinished);
    }
}

// ---- chapter card, still, opening movie

TEST_F(SinglePlayScreensTest, ChapterCardFollowsTheProgressAndWaitsForARelease) {
    struct Case {
        int32_t progress;
        const char* image;
        int32_t next;
    };
    // Progress 1 to 9 shows the picture numbered one lower, so 5 gives mc04. Progress 0 takes
    // mc09, and both 10 and the out-of-range 42 fall to mc00. Of these, 10 alone leads to screen
    // 10; the others lead to screen 2.
    for (const Case& c : {Case{0, "mc09.bmp", 2}, Case{1, "mc00.bmp", 2}, Case{5, "mc04.bmp", 2},
                          Case{9, "mc08.bmp", 2}, Case{10, "mc00.bmp", 10}, Case{42, "mc00.bmp", 2}}) {
        Open(CMenuFrontEnd::kTitle);
        // Set after Start, which would load over it, and before the change of screen, because the
        // card chooses its picture from the progress.
        Player().GetProgress()->progress = c.progress;
        menus_->ChangeScreen(CMenuFrontEnd::kChapterCard);
        auto* card = dynamic_cast<CChapterCardScreen*>(menus_->GetScreen());
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->GetImage(), c.image) << c.progress;
        ASSERT_NE(card->GetSprites()->GetTexture(), nullptr) << c.image;
        Click(400, 300);  // during the fade-in: not seen
        // The ignored click already used 2 frames, so 18 more complete the 20 of the fade-in.
        Frames(18);
        EXPECT_EQ(card->GetState(), CMenuScreen::kActive);
        Frames(5, Mouse(400, 300, true, true));  // held: nothing
        EXPECT_EQ(card->GetState(), CMenuScreen::kActive);
        Frames(1, Mouse(400, 300, false, true));
        EXPECT_EQ(card->GetState(), CMenuScreen::kFadeOut);
        EXPECT_EQ(card->GetNextScreen(), c.next) << c.progress;
        // The picture reaches zero alpha at step 20, but the screen finishes one step later, as
        // the top screen does after its 40.
        Frames(20);
        EXPECT_FLOAT_EQ(card->GetSprites()->GetAlpha(card->GetPicture()), 0.0f);
        Frames(1);
        EXPECT_EQ(card->GetState(), CMenuScreen::kFinished);
    }
    auto* still = dynamic_cast<CStillScreen*>(Open(CMenuFrontEnd::kStill));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->GetImage(), "Instore.bmp");
    ASSERT_NE(still->GetSprites()->GetTexture(), nullptr);
    Frames(20);
    // A click in the far corner is enough: the still has no button that must be hit.
    Click(10, 10);
    EXPECT_EQ(still->GetNextScreen(), CMenuFrontEnd::kSingleTop);
}

TEST_F(SinglePlayScreensTest, OpeningMovieEndsAtAReleaseOrAtItsFrameLimit) {
    auto* opening = dynamic_cast<COpeningScreen*>(Open(CMenuFrontEnd::kOpening, CMenuFrontEnd::kOpening));
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->GetState(), CMenuScreen::kActive) << "active at once";
    ASSERT_NE(opening->GetMovie(), nullptr);
    EXPECT_TRUE(opening->GetMovie()->IsPlaying());
    Frames(3, Mouse(400, 300, true, true));
    EXPECT_EQ(opening->GetState(), CMenuScreen::kActive) << "holding does not skip";
    Frames(1, Mouse(400, 300, false, true));
    EXPECT_EQ(opening->GetState(), CMenuScreen::kFadeOut);
    EXPECT_FALSE(opening->GetMovie()->IsPlaying());
    // The movie has no long fade: one frame after the release the screen is finished.
    Frames(1);
    EXPECT_EQ(opening->GetState(), CMenuScreen::kFinished);
    EXPECT_EQ(opening->GetNextScreen(), CMenuFrontEnd::kTitle);

    opening = dynamic_cast<COpeningScreen*>(Open(CMenuFrontEnd::kOpening, CMenuFrontEnd::kOpening));
    // Without any input, the screen stays active up to one frame before its limit, and the limit's
    // own frame starts the fade-out.
    Frames(int(COpeningScreen::kMaxFrames) - 1);
    EXPECT_EQ(opening->GetState(), CMenuScreen::kActive);
    Frames(1);
    EXPECT_EQ(opening->GetState(), CMenuScreen::kFadeOut);
    EXPECT_EQ(opening->GetFrameCount(), COpeningScreen::kMaxFrames);
    // Here the front end itself is updated, because the exchange of a finished screen for its next
    // one is its work; two updates are enough to reach the title.
    menus_->Update();
    menus_->Update();
    EXPECT_EQ(menus_->GetScreenId(), CMenuFrontEnd::kTitle);
}

// ---- result

TEST_F(SinglePlayScreensTest, ResultRateShowsOnlyTheDigitsItNeeds) {
    struct Case {
        int32_t rate;
        std::vector<int32_t> digits;
    };
    // Leading zeros are dropped but inner and last ones stay: 70 keeps its 0, and 0 is still one
    // digit. Four-digit 1000 gives just its last two zeros, with neither the thousands nor the
    // hundreds place.
    for (const Case& c : {Case{100, {1, 0, 0}}, Case{45, {4, 5}}, Case{5, {5}}, Case{0, {0}}, Case{70, {7, 0}},
                          Case{1000, {0, 0}}}) {
        EXPECT_EQ(CResultScreen::RateDigits(c.rate), c.digits) << c.rate;
    }
    // Progress 10 is followed by 0, and from there it counts up to 9, where it stays.
    EXPECT_EQ(CResultScreen::NextProgress(10), 0);
    EXPECT_EQ(CResultScreen::NextProgress(0), 1);
    EXPECT_EQ(CResultScreen::NextProgress(8), 9);
    EXPECT_EQ(CResultScreen::NextProgress(9), 9);
}

ObjectiveResult Objective(const char* utf8, bool achieved) {
    ObjectiveResult o{};
    const std::string text = platform::Utf8ToCp932(utf8);
    // Copies at most one byte less than the field holds. The value-initialised record keeps its
    // last byte zero, so a long text is cut but still terminated.
    std::memcpy(o.text, text.data(), std::min(text.size(), sizeof o.text - 1));
    o.achieved = achieved ? 1 : 0;
    return o;
}

TEST_F(SinglePlayScreensTest, ResultOfAWonBattleSavesTheNextMissionWithTheOldPlayTime) {
    {
        CPlayerData saved(".");
        saved.GetProgress()->progress = 3;
        saved.GetProgress()->playTime = 1000;
        ASSERT_TRUE(saved.Save(2));
    }
    MissionResult result;
    result.primary = {Objective("敵部隊を全滅させる", true), Objective("基地を守る", true)};
    result.secondary = {Objective("十分以内", false)};
    result.points = 45;
    result.elapsedSeconds = 600;
    result.members[0].kills = 3;
    menus_ = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
    // The result has to be in place before Start builds the result screen, which evaluates it and
    // moves the campaign on at once.
    menus_->SetResult(result);
    menus_->Start(CMenuFrontEnd::kResult, 0);
    auto* screen = dynamic_cast<CResultScreen*>(menus_->GetScreen());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsPrimaryAchieved());
    EXPECT_FALSE(screen->IsSecondaryAchieved());
    int32_t rect[4];
    // The header's top row in the sheet tells the outcome: 0 for success, 76 for failure.
    screen->GetSheet1()->GetRect(screen->GetHeader(), rect);
    EXPECT_EQ(rect[1], 0) << "success header";
    screen->GetSheet2()->GetRect(screen->GetPrimaryStamp(), rect);
    // The stamps differ by their left edge in the sheet: 730 for achieved, 783 for not achieved.
    EXPECT_EQ(rect[0], 730);
    screen->GetSheet2()->GetRect(screen->GetSecondaryStamp(), rect);
    EXPECT_EQ(rect[0], 783);
    // The sprites are kept by place, hundreds first, and -1 marks a place without a digit.
    EXPECT_EQ(screen->GetRateSprites()[0], -1) << "no hundreds digit for 45";
    EXPECT_GE(screen->GetRateSprites()[1], 0);
    screen->GetSheet2()->GetRect(screen->GetRateSprites()[1], rect);
    // Digit 4 lies three cells of 23 pixels to the right of 730, at 799.
    EXPECT_EQ(rect[0], 730 + 23 * 3) << "digit 4";
    for (int32_t portrait : screen->GetPortraits()) EXPECT_GE(portrait, 0);
    EXPECT_EQ(Utf8(CResultScreen::JoinNames(result.primary)), "敵部隊を全滅させる、基地を守る");

    EXPECT_EQ(Player().GetProgress()->progress, 4) << "the campaign moves on";
    // The 600 seconds of the battle are added to the 1000 that were loaded, in memory alone; the
    // file below still holds 1000.
    EXPECT_EQ(Player().GetProgress()->playTime, 1600);
    CPlayerData saved(".");
    ASSERT_TRUE(saved.Load(2));
    EXPECT_EQ(saved.GetProgress()->progress, 4);
    EXPECT_EQ(saved.GetProgress()->playTime, 1000) << "saved before the battle's time is added";
    EXPECT_EQ(menus_->GetSessionSettings().mode, 0);
    // The session keeps mission 3, the progress from before the battle, although the campaign
    // already stands at 4.
    EXPECT_EQ(menus_->GetSessionSettings().mission, 3);

    Frames(20);
    Click(400, 554);
    EXPECT_EQ(screen->GetState(), CMenuScreen::kFadeOut);
    EXPECT_EQ(screen->GetNextScreen(), CMenuFrontEnd::kStill);
}

TEST_F(SinglePlayScreensTest, ResultOfALostBattleSavesNothingAndLeadsToTheTop) {
    struct Case {
        std::vector<ObjectiveResult> primary, secondary;
        bool won, secondaryWon;
    };
    const Case cases[] = {
        {{Objective("a", true), Objective("b", false)}, {Objective("c", true)}, false, true},
        {{}, {}, true, false},  // no primary objective counts as achieved, no secondary as not
    };
    for (const Case& c : cases) {
        // With no working save left over, a file found later must have been written by this result
        // screen. Start also has to manage without one.
        std::filesystem::remove(SaveFile(2));
        MissionResult result;
        result.primary = c.primary;
        result.secondary = c.secondary;
        result.points = 5;
        menus_ = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
        menus_->SetResult(result);
        menus_->Start(CMenuFrontEnd::kResult, 0);
        auto* screen = dynamic_cast<CResultScreen*>(menus_->GetScreen());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->IsPrimaryAchieved(), c.won);
        EXPECT_EQ(screen->IsSecondaryAchieved(), c.secondaryWon);
        int32_t rect[4];
        screen->GetSheet1()->GetRect(screen->GetHeader(), rect);
        EXPECT_EQ(rect[1], c.won ? 0 : 76);
        screen->GetSheet2()->GetRect(screen->GetPrimaryStamp(), rect);
        EXPECT_EQ(rect[0], c.won ? 730 : 783);
        EXPECT_EQ(std::filesystem::exists(SaveFile(2)), c.won);
        // A rate of 5 has a units digit only, so the tens place is empty too.
        EXPECT_EQ(screen->GetRateSprites()[1], -1);
        Frames(20);
        Click(400, 554);
        EXPECT_EQ(screen->GetNextScreen(), c.won ? CMenuFrontEnd::kStill : CMenuFrontEnd::kSingleTop);
    }
}

TEST_F(SinglePlayScreensTest, ResultShowsNoPortraitForACrewOutsideTheTable) {
    EditWorkingSave([](PlayerState& state) {
        // Keys 11 and -3 lie outside the portrait table. Members 0 and 3 keep their new-game crews
        // and must still get portraits.
        state.squad[1].Crew = ListKey{0, 11};
        state.squad[2].Crew = ListKey{0, -3};
    });
    MissionResult result;
    result.primary = {Objective("a", false)};
    menus_ = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
    menus_->SetResult(result);
    menus_->Start(CMenuFrontEnd::kResult, 0);
    auto* screen = dynamic_cast<CResultScreen*>(menus_->GetScreen());
    ASSERT_NE(screen, nullptr);
    EXPECT_GE(screen->GetPortraits()[0], 0);
    EXPECT_EQ(screen->GetPortraits()[1], -1);
    EXPECT_EQ(screen->GetPortraits()[2], -1);
    EXPECT_GE(screen->GetPortraits()[3], 0);
}

TEST_F(SinglePlayScreensTest, ResultNamesEachCrewByItsRecordInTheAiList) {
    // The members' crews are named from the AI list by the crew keys of the player data, also
    // where a saved crew record carries another name, and whatever index a key holds.
    EditWorkingSave([](PlayerState& state) {
        // Gives every saved crew the same wrong name, so a name taken from the save instead of the
        // AI list would show.
        for (CrewRecord& crew : state.crew) std::strncpy(crew.Name, "renamed", sizeof crew.Name - 1);
        state.squad[1].Crew = ListKey{0, 11};
        state.squad[2].Crew = ListKey{0, -3};
        state.squad[3].Crew = ListKey{0, 7};
    });
    MissionResult result;
    result.primary = {Objective("a", true)};
    menus_ = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
    menus_->SetResult(result);
    menus_->Start(CMenuFrontEnd::kResult, 0);
    auto* screen = dynamic_cast<CResultScreen*>(menus_->GetScreen());
    ASSERT_NE(screen, nullptr);
    const CAiData& ai = *Player().GetAiData();
    const auto name = [&](ListKey key) {
        const AiRecord* record = ai.GetData(key);
        // A key without a record gives an empty name, and the screen is expected to show the same
        // for that member.
        return record ? std::string(record->Name) : std::string();
    };
    // Makes sure the AI list really holds names; otherwise the comparisons below could pass with
    // empty texts on both sides.
    ASSERT_NE(name(ListKey{0, 0}), "");
    const struct {
        int32_t member;
        ListKey key;
    } members[] = {{0, {0, 0}}, {1, {0, 11}}, {2, {0, -3}}, {3, {0, 7}}};
    for (const auto& m : members) {
        SCOPED_TRACE(m.member);
        EXPECT_EQ(screen->GetMemberCrews()[size_t(m.member)], name(m.key));
        EXPECT_NE(screen->GetMemberCrews()[size_t(m.member)], "renamed");
    }
}

// ---- save and load

TEST_F(SinglePlayScreensTest, SaveRowsShowMissionAndPlayTimeOfTheFilesAsWritten) {
    struct File {
        int32_t slot, progress, playTime;
        const char* mission;
        const char* time;
    };
    // The row shows progress + 1, except that 10 shows as Mission00. 3723 seconds are 1 hour, 2
    // minutes and 3 seconds, and hours may grow past two digits. The last file needs care with
    // overflow: the largest progress plus one must not turn negative, and a play time of -1 is
    // read as unsigned 4294967295 seconds, which is 1193046:28:15.
    const File files[] = {
        {4, 10, 0, "Mission00", "00:00:00"},
        {5, 0, 3599, "Mission01", "00:59:59"},
        {6, 9, 3723, "Mission10", "01:02:03"},
        {7, 4, 360000, "Mission05", "100:00:00"},
        // A file of another making: the largest progress and play time.
        {10, std::numeric_limits<int32_t>::max(), -1, "Mission2147483648", "1193046:28:15"},
    };
    for (const File& f : files) {
        CPlayerData data(".");
        data.GetProgress()->progress = f.progress;
        data.GetProgress()->playTime = f.playTime;
        ASSERT_TRUE(data.Save(f.slot));
    }
    // Slot 9 is row 5, since rows start at slot 4. Slot 8, row 4, is left without a file and shows
    // dashes.
    std::ofstream(SaveFile(9), std::ios::binary) << "not a save file";
    auto* screen = dynamic_cast<CSaveDataScreen*>(Open(CMenuFrontEnd::kSaveLoad, CMenuFrontEnd::kSingleTop));
    ASSERT_NE(screen, nullptr);
    for (const File& f : files) {
        EXPECT_EQ(screen->GetRowText(f.slot - 4, 0), f.mission) << f.slot;
        EXPECT_EQ(screen->GetRowText(f.slot - 4, 1), f.time) << f.slot;
    }
    EXPECT_EQ(screen->GetRowText(4, 0), "---------");
    EXPECT_EQ(screen->GetRowText(4, 1), "--------");
    EXPECT_EQ(Utf8(screen->GetRowText(5, 0)), "読込不可") << "a damaged file";
    EXPECT_EQ(screen->GetFileList().GetCount(), 10);
    char name[64];
    ASSERT_TRUE(screen->GetFileList().GetItemText(9, name, sizeof name));
    EXPECT_EQ(Utf8(name), "ファイル１０");
    EXPECT_EQ(Utf8(screen->GetTitleText()), "データ管理 － 保存 － ファイル０１");
}

TEST_F(SinglePlayScreensTest, SavingWritesTheChosenFileAndLoadingReplacesThePlayer) {
    auto* screen = dynamic_cast<CSaveDataScreen*>(Open(CMenuFrontEnd::kSaveLoad, CMenuFrontEnd::kSingleTop));
    ASSERT_NE(screen, nullptr);
    // Written after the screen was opened, so the row can show it as unreadable once a save has
    // built the list anew.
    std::ofstream(SaveFile(9), std::ios::binary) << "damaged";
    Frames(20);
    ASSERT_EQ(screen->GetState(), CMenuScreen::kActive);
    Player().GetProgress()->progress = 6;
    Player().GetProgress()->playTime = 77;
    // Rows are 16 pixels high from y 170, and the 5 lands inside the row. Row 3 is slot 7.
    Click(470, 170 + 16 * 3 + 5);  // ファイル０４
    EXPECT_EQ(screen->GetSelectedFile(), 3);
    Click(600, 390);  // run
    EXPECT_EQ(Utf8(screen->GetStatus()), "データ保存が正常に終了しました");
    EXPECT_EQ(screen->GetSelectedFile(), 0) << "the list is built anew, ファイル０１ selected";
    EXPECT_EQ(screen->GetRowText(3, 0), "Mission07");
    EXPECT_EQ(screen->GetRowText(3, 1), "00:01:17");
    // One second more than the first save, so that the second write can be told from the first.
    Player().GetProgress()->playTime = 78;
    Click(470, 170 + 16 * 3 + 5);  // ファイル０４ again
    Click(600, 390);
    // Slot 4 is the first row. It would have been written had the second run used the selection
    // that the rebuilt list fell back to.
    EXPECT_FALSE(std::filesystem::exists(SaveFile(4))) << "ファイル０１ was not written";
    EXPECT_EQ(screen->GetRowText(3, 1), "00:01:18");
    EXPECT_EQ(Utf8(screen->GetRowText(5, 0)), "読込不可") << "the damaged file is left alone";

    // Load mode: the list is built again with the first file selected.
    Click(590, 100);
    EXPECT_EQ(screen->GetModePhase(), 2);
    // Covers the mode's fade-out and fade-in of 20 frames each. Phase 2 is the change under way,
    // phase 1 the active mode.
    Frames(40);
    EXPECT_EQ(screen->GetMode(), CSaveDataScreen::kLoad);
    EXPECT_EQ(screen->GetModePhase(), 1);
    EXPECT_EQ(screen->GetSelectedFile(), 0);
    EXPECT_EQ(Utf8(screen->GetTitleText()), "データ管理 － 読込 － ファイル０１");
    Click(600, 390);  // ファイル０１ holds nothing
    EXPECT_EQ(Utf8(screen->GetStatus()), "データ読込エラーが発生しました");
    // A failed load must leave the player data as it was.
    EXPECT_EQ(Player().GetProgress()->progress, 6);
    Click(470, 170 + 16 * 5 + 5);  // the damaged file
    Click(600, 390);
    EXPECT_EQ(Utf8(screen->GetStatus()), "データ読込エラーが発生しました");
    // Moves the player away from the saved 6, so that the load has something visible to restore.
    Player().GetProgress()->progress = 10;
    Click(470, 170 + 16 * 3 + 5);
    Click(600, 390);
    EXPECT_EQ(Utf8(screen->GetStatus()), "データ読込が正常に終了しました");
    EXPECT_EQ(Player().GetProgress()->progress, 6);
    EXPECT_EQ(Player().GetProgress()->playTime, 78);
    Click(700, 100);
    EXPECT_EQ(screen->GetState(), CMenuScreen::kFadeOut);
    EXPECT_EQ(screen->GetNextScreen(), CMenuFrontEnd::kSingleTop);
}

// The back button leaves from any moment of a mode change: the mode's step still runs in the
// frame of the click, and a running mode fade's step is the fade-out's first frame.
TEST_F(SinglePlayScreensTest, SaveScreenBackLeavesDuringAModeFade) {
    // The back click's release comes modeFrames + 2 frames after the mode click's. With 17 that is
    // 19 frames later, the 20th counting the mode click's own, which is the last of the fade-out;
    // with 37 it is the 40th, the last of the fade-in. The fade-in cases expect load mode and row
    // 0, because the mode changes and the list is rebuilt between the two fades.
    const struct {
        const char* when;
        int32_t modeFrames;  // frames after the load mode button's click; -1: not clicked
        int32_t frames;      // from the back click until the screen is finished
        int32_t selected, mode;
    } cases[] = {
        {"mode active", -1, 21, 3, CSaveDataScreen::kSave},
        {"in the mode fade-out", 4, 20, 3, CSaveDataScreen::kSave},
        {"in the last frame of the fade-out", 17, 20, 3, CSaveDataScreen::kSave},
        {"in the mode fade-in", 22, 20, 0, CSaveDataScreen::kLoad},
        {"in the last frame of the fade-in", 37, 20, 0, CSaveDataScreen::kLoad},
        {"mode active again", 45, 21, 0, CSaveDataScreen::kLoad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        auto* screen = dynamic_cast<CSaveDataScreen*>(Open(CMenuFrontEnd::kSaveLoad, CMenuFrontEnd::kSingleTop));
        ASSERT_NE(screen, nullptr);
        Frames(20);
        ASSERT_EQ(screen->GetState(), CMenuScreen::kActive);
        Click(470, 170 + 16 * 3 + 5);  // ファイル０４
        ASSERT_EQ(screen->GetSelectedFile(), 3);
        if (c.modeFrames >= 0) {
            Click(590, 100);  // load mode
            Frames(c.modeFrames);
        }
        Click(700, 100);  // back
        EXPECT_EQ(screen->GetState(), CMenuScreen::kFadeOut);
        EXPECT_EQ(screen->GetNextScreen(), CMenuFrontEnd::kSingleTop);
        int32_t frames = 0;
        // The limit of 100 turns a screen that never finishes into a failed count instead of an
        // endless loop.
        while (screen->GetState() != CMenuScreen::kFinished && frames < 100) {
            Frames(1);
            ++frames;
            // Keeps one picture, from the case that leaves in the middle of the mode's fade-in.
            if (frames == 5 && c.modeFrames == 22) {
                SaveMenuShot(*menus_, *render_->context, temp_.Path(), "save-back-in-mode-fade.bmp");
            }
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(screen->GetSelectedFile(), c.selected);
        // The screen and its list each report a selection, and the two have to agree even when the
        // mode change was cut short.
        EXPECT_EQ(screen->GetFileList().GetSelected(), c.selected);
        EXPECT_EQ(screen->GetMode(), c.mode);
    }
}

}  // namespace
