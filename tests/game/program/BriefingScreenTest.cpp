// The briefing screen on the sample Data: its layout by screen id, its fades and exits, and
// the page player on scripts of the tests' own (page seeking, the text window and its reveal,
// map scroll, cell motion and clipping, music tracks, page turns), then the campaign's first
// briefing played in the menus, with a picture of it mid-reveal.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/menus/BriefingScreen.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/shell/Bgm.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

using ScriptBuilder = std::function<void(CBriefingScript&)>;

// A briefing screen that plays a script of the test's own.
class ScriptedBriefing : public CBriefingScreen {
public:
    // m_build is set after the base constructor has run, so BuildScript can use it only when
    // called on a finished object.
    ScriptedBriefing(CMenuFrontEnd* owner, ScriptBuilder build) : CBriefingScreen(owner), m_build(std::move(build)) {}

protected:
    void BuildScript(CBriefingScript& script, int32_t progress) override {
        // A script of the test's own ignores the progress. An empty builder falls through to the
        // built-in script, which is what the campaign tests rely on.
        if (m_build) {
            m_build(script);
        } else {
            CBriefingScreen::BuildScript(script, progress);
        }
    }

private:
    ScriptBuilder m_build;
};

class ScriptedFrontEnd : public CMenuFrontEnd {
public:
    using CMenuFrontEnd::CMenuFrontEnd;
    // Has to be set before a briefing is created, since CreateScreen copies it into the new
    // screen; a later change does not reach a screen already open.
    ScriptBuilder build;

protected:
    std::unique_ptr<CMenuScreen> CreateScreen(int32_t screen) override {
        // Only the two briefing ids are replaced. The others get their usual screens, so the menus
        // around the briefing behave as they normally do.
        if (screen == kBriefing || screen == kBriefingNet) return std::make_unique<ScriptedBriefing>(this, build);
        return CMenuFrontEnd::CreateScreen(screen);
    }
};

BriefAction Text(const char* text, int32_t framesPerChar = 3) {
    // The zeroed line and the copy of at most size - 1 bytes keep the text terminated even when it
    // is cut. The text is taken as CP932 bytes.
    BriefTextLine line{};
    std::strncpy(line.text, text, sizeof line.text - 1);
    line.framesPerChar = framesPerChar;
    return {kBriefTextLine, line};
}
BriefAction Show(int32_t cell, bool visible) { return {kBriefShowCell, BriefShow{cell, uint8_t(visible)}}; }
// Positions count from the picture area's corner, which is at (441, 148) on the screen. With mode
// 0 the cell ignores the map scroll, and with mode 1 it moves with it. A move of 0 frames leaves
// the cell at its from position.
BriefAction Move(int32_t cell, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t frames, int32_t mode = 0) {
    return {kBriefMoveCell, BriefMove{cell, fromX, fromY, toX, toY, frames, mode}};
}
BriefAction Scroll(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t frames) {
    return {kBriefMapScroll, BriefScroll{fromX, fromY, toX, toY, frames}};
}
// Tracks are numbered from 1 here, while CBgm counts from 0: Track(2) plays the one whose GetIndex
// is 1.
BriefAction Track(int32_t track) { return {kBriefPlayTrack, BriefTrack{track}}; }
BriefAction NextPage() { return {kBriefNextPage, {}}; }

BriefEvent At(int32_t frame, std::vector<BriefAction> actions) { return BriefEvent{frame, std::move(actions)}; }

// One image of two cells on the grid, and the pages given.
ScriptBuilder Pages(std::vector<std::vector<BriefEvent>> pages) {
    // The pages are captured by value because the builder runs later, when the screen is made, and
    // the argument is gone by then.
    return [pages](CBriefingScript& script) {
        BriefImage image{};
        const std::string file = platform::Utf8ToCp932("ブリーフィング01.bmp");
        // The name's bytes are copied without a terminator; the zeroed image supplies it.
        std::memcpy(image.file, file.data(), file.size());
        image.cellCount = 2;
        script.AddImage(image);
        // The order of adding gives the cells the numbers 0 and 1 that Show and Move refer to.
        script.AddCell(CBriefingScript::GridCell(0, 0));
        script.AddCell(CBriefingScript::GridCell(0, 1));
        for (const auto& events : pages) script.AddPage(BriefPage{events});
    };
}

// Counts characters, not bytes: a two-byte character repeated 30 times gives 60 bytes.
std::string Repeat(const char* cp932Char, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += cp932Char;
    return text;
}

class BriefingScreenTest : public FrontEndFixture {
protected:
    void TearDown() override {
        // The menus hold plain pointers to the fixture's render context and sound, so they must go
        // before the fixture takes those down.
        menus_.reset();
        FrontEndFixture::TearDown();
    }
    // Menus on the briefing of id `screen`, with the player's progress and a script of the
    // test's own (none: the built-in briefing).
    CBriefingScreen* Open(int32_t screen = CMenuFrontEnd::kBriefing, int32_t progress = 0, ScriptBuilder build = {}) {
        // Replaces the menus of an earlier Open, so screen and cell pointers taken from those must
        // not be used any more.
        menus_ = std::make_unique<ScriptedFrontEnd>(render_->context.get(), sound_.get(), nullptr, nullptr, nullptr, ".");
        menus_->build = std::move(build);
        menus_->Start(CMenuFrontEnd::kTitle, 0);
        // The progress and the builder are both in place before ChangeScreen, because the briefing
        // picks them up as it is created.
        menus_->GetPlayerData(0)->GetProgress()->progress = progress;
        menus_->ChangeScreen(screen);
        return Screen();
    }
    // Null when the current screen is not a briefing.
    CBriefingScreen* Screen() const { return dynamic_cast<CBriefingScreen*>(menus_->GetScreen()); }
    // Updates the screen directly and not through the front end, so a finished screen stays in
    // place and its state can still be read. The default mouse rests away from the points the
    // tests click.
    void Frames(int n, MouseBlock mouse = Mouse(20, 580)) {
        for (int i = 0; i < n; ++i) Screen()->Update(&mouse);
    }
    // Through the fade-in to the first active frame.
    void ToActive() { Frames(CBriefingScreen::kFadeFrames); }
    // A press and a release at the same point, which takes two frames; tests that count frames
    // have to include them.
    void Click(int32_t x, int32_t y) {
        Frames(1, Mouse(x, y, true, true));
        Frames(1, Mouse(x, y, false, true));
    }
    static gfx::RECT SourceRect(CTextLabel* label) {
        gfx::RECT r{};
        label->GetSourceRect(&r);
        return r;
    }
    // What is really drawn, read from the sprite batch. The script's own view of a cell, such as
    // shown, x and y before cutting, is in BriefCellState.
    struct CellView {
        bool visible;
        int32_t x, y;
        int32_t rect[4];
    };
    CellView Cell(int32_t i) const {
        const BriefCellState* state = Screen()->GetCellState(i);
        CellView view{};
        view.visible = state->batch->IsVisible(state->sprite);
        state->batch->GetPosition(state->sprite, &view.x, &view.y);
        state->batch->GetRect(state->sprite, view.rect);
        return view;
    }

    std::unique_ptr<ScriptedFrontEnd> menus_;
};

TEST_F(BriefingScreenTest, ScreenIdChoosesTheStripAndTheWayBack) {
    struct Case {
        int32_t screen;
        int32_t stripTop, back;
    };
    for (const Case& c : {Case{CMenuFrontEnd::kBriefing, 602, CMenuFrontEnd::kSingleTop},
                          Case{CMenuFrontEnd::kBriefingNet, 656, CMenuFrontEnd::kLobby}}) {
        CBriefingScreen* screen = Open(c.screen);
        ASSERT_NE(screen, nullptr) << c.screen;
        int32_t rect[4];
        screen->GetStripGroup()->GetRect(screen->GetStripSprite(), rect);
        EXPECT_EQ(rect[1], c.stripTop);
        // The two strips are 53 pixels high: 602 to 655 for the single-player briefing and 656 to
        // 709 for the network one.
        EXPECT_EQ(rect[3], c.stripTop + 53);
        ToActive();
        EXPECT_EQ(screen->GetState(), CMenuScreen::kActive);
        // This point is on the button that leaves the briefing.
        Click(700, 100);
        EXPECT_EQ(screen->GetState(), CMenuScreen::kFadeOut);
        EXPECT_EQ(screen->GetNextScreen(), c.back);
        // The fade-out has 20 steps and the screen finishes on the frame after them, so both sides
        // of that edge are checked.
        Frames(20);
        EXPECT_EQ(screen->GetState(), CMenuScreen::kFadeOut);
        Frames(1);
        EXPECT_EQ(screen->GetState(), CMenuScreen::kFinished);
        EXPECT_EQ(screen->GetNextParam(), 0);
    }
}

TEST_F(BriefingScreenTest, FadesSlideTheLabelsAndTheFadeOutDropsTextAndPicturesAtOnce) {
    CBriefingScreen* screen = Open(CMenuFrontEnd::kBriefing, 0,
                                   Pages({{At(0, {Text("\x82\x60"), Show(0, true)})}, {At(0, {Text("\x82\x61")})}}));
    int32_t x, y;
    screen->GetHelpLabel().GetPosition(&x, &y);
    EXPECT_EQ(x, 932 - 14) << "Load runs the first fade-in frame";
    EXPECT_EQ(screen->GetNextParam(), 0) << "the fade is not the next screen's parameter";
    Click(700, 100);  // clicks during the fade-in do nothing
    // Load's own frame, two for the click and these five make eight.
    Frames(5);        // fade frame 8
    screen->GetHelpLabel().GetPosition(&x, &y);
    EXPECT_EQ(x, 932 - 14 * 8);
    screen->GetTitleLabel().GetPosition(&x, &y);
    EXPECT_EQ(x, 14 * 8 - 238);
    EXPECT_EQ(screen->GetPageFrame(), 0) << "the page does not play during the fade";
    // Frame 21 in all: the fade-in takes 20 steps, and the next frame turns the screen active
    // without playing the page yet.
    Frames(13);
    EXPECT_EQ(screen->GetState(), CMenuScreen::kActive);
    EXPECT_EQ(screen->GetLineCount(), 0);
    Frames(1);  // the first active frame plays frame 0
    EXPECT_EQ(screen->GetLineCount(), 1);
    EXPECT_TRUE(Cell(0).visible);
    // Taken before the fade-out, so the check below looks at the same sprite that was visible a
    // moment ago.
    const BriefCellState* cell = screen->GetCellState(0);
    Click(700, 100);
    ASSERT_EQ(screen->GetState(), CMenuScreen::kFadeOut);
    Frames(1);
    // The picture and the text go to alpha 0 on the first fade-out frame, while the labels take
    // the whole fade to slide away.
    EXPECT_EQ(cell->batch->GetAlpha(cell->sprite), 0.0f);
    EXPECT_EQ(screen->GetMainGroup()->GetAlpha(screen->GetTextLine(0)->GetCellIndex()), 0.0f);
    screen->GetHelpLabel().GetPosition(&x, &y);
    // The fade-in ends at 932 - 14 x 20 = 652, and the fade-out moves the label back by the same
    // 14 pixels a frame.
    EXPECT_EQ(x, 652 + 14);
    const int32_t frame = screen->GetPageFrame();
    // The page stands still during the fade-out as it does during the fade-in.
    Frames(3);
    EXPECT_EQ(screen->GetPageFrame(), frame);
}

TEST_F(BriefingScreenTest, GoingToAPageReplaysTheEndStateOfEarlierPages) {
    CBriefingScreen* screen = Open(CMenuFrontEnd::kBriefing, 0,
                                   Pages({
                                       {At(0, {Text("a"), Show(0, true), Scroll(0, 0, 100, 40, 10)}),
                                        At(75, {Text("b"), Show(1, true), Move(1, 0, 0, 50, 20, 30)})},
                                       {At(0, {Text("c"), Show(0, false), Track(5)})},
                                       {At(0, {Text("d")})},
                                   }));
    ToActive();
    EXPECT_EQ(screen->GetPage(), 0);
    // Only the event of frame 0 has played by now. Cell 1 and its motion at frame 75 can therefore
    // reach the later checks only through the seek.
    Frames(3);
    EXPECT_EQ(screen->GetPageFrame(), 3);
    screen->GoToPage(0);  // the same page: nothing happens
    EXPECT_EQ(screen->GetPageFrame(), 3);
    EXPECT_EQ(screen->GetLineCount(), 1);

    screen->GoToPage(99);  // clamped to the last page; pages 0 and 1 seeked
    EXPECT_EQ(screen->GetPage(), 2);
    EXPECT_EQ(screen->GetPageFrame(), 0);
    EXPECT_EQ(screen->GetLineCount(), 0);
    EXPECT_FALSE(screen->GetCellState(0)->shown) << "page 1 hid cell 0";
    EXPECT_TRUE(screen->GetCellState(1)->shown);
    EXPECT_EQ(screen->GetScrollX(), 100.0f);
    EXPECT_EQ(screen->GetScrollY(), 40.0f);
    // The cell stands at the end of its motion, 441 + 50 = 491, although none of its 30 frames
    // were played. The scroll of 100 is not taken off, as the motion has mode 0.
    EXPECT_EQ(screen->GetCellState(1)->x, 441.0f + 50);
    EXPECT_EQ(screen->GetCellState(1)->y, 148.0f + 20);
    EXPECT_EQ(screen->GetTrack(), nullptr) << "a seek starts no music";

    // Clamped to page 0. Going back builds the state anew from the start, so what the seek had
    // shown is cleared.
    screen->GoToPage(-5);
    EXPECT_EQ(screen->GetPage(), 0);
    EXPECT_FALSE(screen->GetCellState(1)->shown) << "nothing lies before page 0";
    EXPECT_FALSE(Cell(1).visible);
}

TEST_F(BriefingScreenTest, TheSeventhLineScrollsTheWindowAndLinesRevealTwelvePixelsAStep) {
    std::vector<BriefEvent> events;
    // Six short lines fill the window on frames 0 to 5. The long line then comes on frame 6, and a
    // line written whole comes on frame 7.
    for (int k = 0; k < 6; ++k) events.push_back(At(k, {Text("\x82\x60")}));
    const std::string thirty = Repeat("\x82\x60", 30);
    events.push_back(At(6, {Text(thirty.c_str())}));
    events.push_back(At(7, {Text("\x82\x61", 0)}));
    CBriefingScreen* screen = Open(CMenuFrontEnd::kBriefing, 0, Pages({events}));
    ToActive();
    Frames(6);
    CTextLabel* first = screen->GetTextLine(0);
    for (int i = 0; i < 6; ++i) {
        int32_t x, y;
        screen->GetTextLine(i)->GetPosition(&x, &y);
        EXPECT_EQ(x, 454);
        // Lines stand 15 pixels apart, so the six run from 415 to 490.
        EXPECT_EQ(y, 415 + 15 * i);
    }
    Frames(1);  // the seventh line takes the oldest line's slot at the bottom
    EXPECT_EQ(screen->GetLineCount(), 6);
    // The labels are used in rotation: the oldest one is given the new text and moved to the end,
    // and the others move up one place.
    EXPECT_EQ(screen->GetTextLine(5), first);
    int32_t x, y;
    first->GetPosition(&x, &y);
    EXPECT_EQ(y, 490);
    screen->GetTextLine(0)->GetPosition(&x, &y);
    EXPECT_EQ(y, 415);

    // The 30-character line: ticks 0 when written; width 12 x (ticks / 3), capped at 27 steps.
    CTextLabel* line = screen->GetTextLine(5);
    EXPECT_EQ(SourceRect(line).right - SourceRect(line).left, 0);
    struct Reveal {
        int frames, width;
    };
    // The frame that wrote the line counts as the first, so after n frames the line has n - 1
    // ticks. After 75 frames, 74 / 3 = 24 steps give 288 pixels; after 76, 25 steps give 300. The
    // width stops at 27 x 12 = 324.
    int done = 1;
    for (const Reveal& r : {Reveal{3, 0}, Reveal{4, 12}, Reveal{75, 288}, Reveal{76, 300}, Reveal{82, 324}, Reveal{200, 324}}) {
        if (r.frames == 0) continue;
        Frames(r.frames - done);
        done = r.frames;
        const gfx::RECT rect = SourceRect(screen->GetTextLine(4));  // moved up by the eighth line
        EXPECT_EQ(rect.left, 1);
        EXPECT_EQ(rect.right - rect.left, r.width) << "after " << r.frames << " frames";
    }
    // framesPerChar 0: whole at once and it stays whole.
    const gfx::RECT whole = SourceRect(screen->GetTextLine(5));
    // The whole label is open, beyond the 1 + 324 = 325 where a typed line ends, even though this
    // text is a single character.
    EXPECT_EQ(whole.right, 328);
}

TEST_F(BriefingScreenTest, ScrollAndMotionRunOneStepPastTheirTargetWhileTheSeekLandsOnIt) {
    CBriefingScreen* screen = Open(CMenuFrontEnd::kBriefing, 0,
                                   Pages({{At(0, {Show(0, true), Scroll(0, 0, 100, 0, 10), Move(0, 0, 0, 100, 50, 10)}),
                                           At(1, {Show(1, true), Move(1, 20, 0, 20, 0, 0, 1)})},
                                          {At(0, {Text("x")})}}));
    ToActive();
    std::vector<float> scroll, cellX;
    for (int i = 0; i < 13; ++i) {
        Frames(1);
        scroll.push_back(screen->GetScrollX());
        cellX.push_back(screen->GetCellState(0)->x);
    }
    // The first frame already moves by a full step of 100 / 10, so the target is reached on the
    // tenth frame and the eleventh goes one step beyond it before the motion rests. The steps are
    // whole numbers, so the floats can be compared exactly.
    EXPECT_EQ(scroll, (std::vector<float>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 110, 110}));
    EXPECT_EQ(cellX, (std::vector<float>{451, 461, 471, 481, 491, 501, 511, 521, 531, 541, 551, 551, 551}));
    // The same extra step on the other axis: 50 / 10 = 5 a frame, eleven times, gives 55.
    EXPECT_EQ(screen->GetCellState(0)->y, 148.0f + 55);
    EXPECT_EQ(screen->GetCellState(0)->steps, -1);
    // The map cell follows the scroll: map x 20 shown at 20 - scroll + 441.
    EXPECT_EQ(screen->GetCellState(1)->x, 20.0f - 110 + 441);
    screen->GoToPage(1);
    // A seek sets the end values themselves instead of adding up steps, so it gives 100 where
    // playing gave 110. Likewise the cell stands at 441 + 100 and 148 + 50.
    EXPECT_EQ(screen->GetScrollX(), 100.0f);
    EXPECT_EQ(screen->GetCellState(0)->x, 541.0f);
    EXPECT_EQ(screen->GetCellState(0)->y, 198.0f);
}

TEST_F(BriefingScreenTest, CellsAreCutToThePictureArea) {
    struct Case {
        int32_t x, y;
        bool visible;
        int32_t sx, sy;
        int32_t rect[4];
    };
    // The area starts at (441, 148) and is 327 by 254. At x -100 the cell is drawn from the area's
    // left edge with its first 100 columns left out, so the source runs from 100 to 327. At x -327
    // an empty source rectangle still counts as visible, and one pixel further the cell is hidden.
    const Case cases[] = {
        {0, 0, true, 441, 148, {0, 0, 327, 254}},        // fills the area exactly
        {-100, 0, true, 441, 148, {100, 0, 327, 254}},   // from its 101st column on
        {100, 0, true, 541, 148, {0, 0, 227, 254}},      // right edge cut, +1
        {0, -50, true, 441, 148, {0, 50, 327, 254}},     // top edge cut
        {0, 100, true, 441, 248, {0, 0, 327, 154}},      // bottom edge cut, +1
        {-327, 0, true, 441, 148, {327, 0, 327, 254}},   // touching the left edge
        {-328, 0, false, 0, 0, {}},                      // wholly left
        {327, 0, false, 0, 0, {}},                       // wholly right
        {0, 254, false, 0, 0, {}},                       // wholly below
        {0, -255, false, 0, 0, {}},                      // wholly above
    };
    for (const Case& c : cases) {
        // The zero-frame move just places the cell at the case's position. Each case opens a new
        // briefing, so no cut carries over from the one before.
        CBriefingScreen* screen = Open(CMenuFrontEnd::kBriefing, 0, Pages({{At(0, {Show(0, true), Move(0, c.x, c.y, 0, 0, 0)})}}));
        ToActive();
        Frames(1);
        const CellView view = Cell(0);
        EXPECT_EQ(view.visible, c.visible) << c.x << "," << c.y;
        // A hidden cell's position and rectangle are not compared; the cases hold zeros there.
        if (!c.visible) continue;
        EXPECT_EQ(view.x, c.sx) << c.x << "," << c.y;
        EXPECT_EQ(view.y, c.sy) << c.x << "," << c.y;
        EXPECT_EQ(std::vector<int32_t>(view.rect, view.rect + 4), std::vector<int32_t>(c.rect, c.rect + 4)) << c.x << "," << c.y;
        (void)screen;
    }
    // A cell moved out below comes back when it moves in again.
    Open(CMenuFrontEnd::kBriefing, 0,
         Pages({{At(0, {Show(0, true), Move(0, 0, 500, 0, 0, 5)})}}));
    ToActive();
    // The cell rises 100 pixels a frame from 500. After two frames it is at 300, still below the
    // area's 254 rows, and the third brings it to 200.
    Frames(2);
    EXPECT_FALSE(Cell(0).visible);
    Frames(1);
    EXPECT_TRUE(Cell(0).visible);
}

TEST_F(BriefingScreenTest, TracksReplaceEachOtherAndPageTurnsWaitForTheNextFrame) {
    CBriefingScreen* screen = Open(CMenuFrontEnd::kBriefing, 0,
                                   Pages({{At(0, {Track(2)}), At(1, {Track(3)}), At(2, {NextPage(), Text("never")})},
                                          {At(0, {Text("p1")}), At(1, {NextPage()})}}));
    ToActive();
    Frames(1);
    ASSERT_NE(screen->GetTrack(), nullptr);
    EXPECT_EQ(screen->GetTrack()->GetIndex(), 1);
    // Used before the next frame only, as the second track then takes this one's place.
    CBgm* first = screen->GetTrack();
    EXPECT_TRUE(first->IsPlaying());
    Frames(1);
    ASSERT_NE(screen->GetTrack(), nullptr);
    EXPECT_EQ(screen->GetTrack()->GetIndex(), 2);
    Frames(1);  // NextPage: the step ends at once
    // The text that follows NextPage in the same event is not written, and the new page's frame 0
    // waits for the next update, hence no lines yet.
    EXPECT_EQ(screen->GetPage(), 1);
    EXPECT_EQ(screen->GetPageFrame(), 0);
    EXPECT_EQ(screen->GetLineCount(), 0);
    Frames(1);
    EXPECT_EQ(screen->GetLineCount(), 1);
    // NextPage on the last page runs once and the page plays on.
    Frames(1);
    // There is no page to turn to, so the page stays and its frame count goes on from 1 to 2.
    EXPECT_EQ(screen->GetPage(), 1);
    EXPECT_EQ(screen->GetPageFrame(), 2);
    Frames(1);
    EXPECT_EQ(screen->GetPageFrame(), 3);
    EXPECT_EQ(screen->GetTrack()->GetIndex(), 2) << "the page turn keeps the music";
    // Back: the music plays on until the screen is released.
    Click(700, 100);
    // One frame after the 20 steps of the fade-out. The screen still exists then, and its track
    // still plays.
    Frames(21);
    EXPECT_EQ(screen->GetState(), CMenuScreen::kFinished);
    EXPECT_TRUE(screen->GetTrack()->IsPlaying());
}

TEST_F(BriefingScreenTest, TheTitleNamesTheMissionOfAnySavedProgress) {
    // The title shows the tens and the units of progress + 1 (00 for a new game); a saved
    // progress may be any number, and the screen opens on it all the same.
    const struct {
        int32_t progress;
        const char* digits;
    } cases[] = {
        {0, "01"}, {4, "05"}, {9, "10"}, {10, "00"}, {11, "12"}, {-1, "00"}, {99, "100"},
        {std::numeric_limits<int32_t>::max(), "2147483648"},
    };
    // The tens are not cut to one digit, so 99 gives 10 and 0, shown as "100". Progress 10 shows
    // "00", as -1 does. The largest progress plus one is 2147483648, which does not fit in 32
    // signed bits, so the sum has to be made in a wider type.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        EXPECT_EQ(platform::Cp932ToUtf8(CBriefingScreen::TitleText(c.progress)),
                  std::string("ブリーフィング － ミッション") + c.digits);
        CBriefingScreen* screen = Open(CMenuFrontEnd::kBriefing, c.progress);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetProgress(), c.progress);
        // Runs the fade-in to show that a progress outside the campaign can be opened and updated,
        // beyond having its title made.
        ToActive();
    }
}

TEST_F(BriefingScreenTest, AMissionOutsideTheCampaignShowsAnEmptyBriefing) {
    CBriefingScreen* screen = Open(CMenuFrontEnd::kBriefing, 11);
    EXPECT_EQ(screen->GetScript().GetPageCount(), 0);
    // With no pages there is no current page, which is shown as -1; page buttons must leave it at
    // that, and the way back must still work.
    EXPECT_EQ(screen->GetPage(), -1);
    ToActive();
    Click(760, 137);  // next page: only the sound
    EXPECT_EQ(screen->GetPage(), -1);
    Click(700, 100);
    EXPECT_EQ(screen->GetState(), CMenuScreen::kFadeOut);
}

// Pixel (x, y) of a 24-bit bitmap as 0xRRGGBB.
uint32_t Pixel(const std::string& bmp, uint32_t x, uint32_t y) {
    // Reads a little-endian number byte by byte. Going through uint8_t keeps a byte of 0x80 or
    // more from spreading its sign into the higher bits.
    const auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint32_t(uint8_t(bmp[at + 2])) << 16 |
               uint32_t(uint8_t(bmp[at + 3])) << 24;
    };
    // The bitmap header holds the start of the pixels at byte 10, the width at 18 and the height
    // at 22.
    const uint32_t offset = u32(10), width = u32(18), height = u32(22);
    // Rows are padded to a multiple of four bytes: 800 pixels take 2400 bytes as they are, while
    // 801 would take 2403 and be padded to 2404.
    const size_t row = (width * 3 + 3) & ~size_t(3);
    // Rows are stored from the bottom up, so y 0 is the last one. Within a pixel the order is
    // blue, green, red, which the line below turns round.
    const size_t at = offset + (height - 1 - y) * row + x * 3;
    return uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 1])) << 8 | uint8_t(bmp[at]);
}

// Compares channel by channel and allows a difference of 8 in each, so slight rounding in
// rendering does not matter: 0xFF2020 and 0xFA2626 are near.
bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
    return true;
}

// The first briefing of the campaign in the menus: its track, the page buttons, and a picture
// of page 4 while its fourth line is typed, left in the build folder as
// shots/briefing-reveal.bmp.
TEST_F(BriefingScreenTest, TheFirstBriefingPlaysItsPagesAndMusic) {
    // No builder is given, so this is the built-in script for progress 0.
    CBriefingScreen* screen = Open(CMenuFrontEnd::kBriefing, 0);
    EXPECT_EQ(screen->GetScript().GetPageCount(), 11);
    ToActive();
    Frames(1);
    ASSERT_NE(screen->GetTrack(), nullptr);
    EXPECT_EQ(screen->GetTrack()->GetIndex(), 8) << "track 9";
    for (int page = 1; page <= 3; ++page) Click(760, 137);
    EXPECT_EQ(screen->GetPage(), 3);
    // The button for the page before. Going back to page 2 and forward again makes page 3 start
    // over from its frame 0.
    Click(738, 137);
    EXPECT_EQ(screen->GetPage(), 2);
    Click(760, 137);
    Frames(262 - 1);  // three lines typed, the fourth half way
    EXPECT_EQ(screen->GetLineCount(), 4);
    EXPECT_TRUE(Cell(1).visible);

    // The frame is drawn and presented before it is captured. The picture is saved under a
    // relative name and read back from the fixture's temporary folder.
    menus_->Draw();
    CY3DVisualContext& context = *render_->context;
    context.Present();
    ASSERT_TRUE(context.CreateCaptureSurface());
    ASSERT_TRUE(context.SaveScreenShot("briefing.bmp"));
    const std::string bmp = CTempFolder::Read(temp_.Path() / "briefing.bmp");
    // A header of 54 bytes and 800 x 600 pixels of three bytes; a shorter file would make the
    // pixel reads below run past its end.
    ASSERT_GE(bmp.size(), 54u + 800u * 600u * 3u);
    EXPECT_TRUE(Near(Pixel(bmp, 444, 151), 0xFF2020)) << "cell 1's top-left corner at the area's corner";
    EXPECT_TRUE(Near(Pixel(bmp, 700, 300), 0x284E30)) << "cell 1's tone " << std::hex << Pixel(bmp, 700, 300);
    // Counts pixels whose blue is above 0x90, which white text passes and the cell's tone, with a
    // blue of 0x30, does not. The rows 415 to 459 are three lines of 15 pixels.
    int bright = 0;
    for (uint32_t x = 454; x < 780; ++x)
        for (uint32_t y = 415; y < 460; ++y) bright += (Pixel(bmp, x, y) & 0xFF) > 0x90 ? 1 : 0;
    EXPECT_GT(bright, 300) << "three lines of white text";
    // The fourth line's rows start at 415 + 3 x 15 = 460. The count must be zero here, which shows
    // that the reveal cuts the line on the screen and not just in its source rectangle.
    int fourth = 0;  // right of the typed part, inside the text area's frame (x 767 and 771)
    for (uint32_t x = 700; x < 767; ++x)
        for (uint32_t y = 460; y < 475; ++y) fourth += (Pixel(bmp, x, y) & 0xFF) > 0x90 ? 1 : 0;
    EXPECT_EQ(fourth, 0) << "the fourth line is not typed to its end";
    // The copy is kept for looking at and is no part of the test: errors go into ec and are
    // ignored, so a folder that can't be written fails nothing.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(GM_PICTURE_DIR) / "shots", ec);
    std::filesystem::copy_file(temp_.Path() / "briefing.bmp", std::filesystem::path(GM_PICTURE_DIR) / "shots" / "briefing-reveal.bmp",
                               std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace
