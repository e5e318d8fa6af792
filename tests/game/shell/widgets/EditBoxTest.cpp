// Edit boxes: focus by click, typing and Enter through pushed SDL text and key events, the
// byte limit with double-byte text, the composition drawing, scrolling and the blinking
// cursor.
#include "engine/core/ImeEdit.h"
#include "engine/core/Window.h"
#include "engine/render/Sprite.h"
#include "game/shell/EditBox.h"
#include "tests/game/shell/widgets/WidgetFixture.h"

namespace {

// Drives edit boxes with made-up mouse, text and key input and checks what Input returns, the
// state, the stored bytes and the pixels of the label. The fixture is a message hook of the
// window, and the messages it gets go to one entry object, which the boxes reach through their
// descriptors. A step therefore pushes its events first, runs a frame, and hands the frame's mouse
// state to the box's Input, after which text and pixels are read. Boxes made in one test share
// that entry object, so one has to end its editing before another takes the focus.
constexpr uint32_t kWhite = 0xFFFFFF, kGreen = 0x00FF00;

class EditBoxTest : public WidgetFixture, public CMsgHook {
protected:
    // The base runs first because the window, its hook list and its handle are reached through
    // app.
    void SetUp() override {
        WidgetFixture::SetUp();
        app->GetWindow()->GetHookList()->Add(this);
        ime.Initialize(app->GetHwnd(), CImeEdit::kModePlain, 255);
    }
    // The list was given a pointer to this fixture, so it is taken out while the window is still
    // there.
    void TearDown() override {
        app->GetWindow()->GetHookList()->Remove(this);
        WidgetFixture::TearDown();
    }
    LRESULT OnMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
        ime.OnMessage(message, wParam, lParam);
        return 0;
    }

    // A box at (100, 400) whose 100 x 20 text label sits at (+8, +4): click area
    // [108, 208] x [404, 424].
    void Make(CEditBox& box, int32_t maxLength, int32_t mode, int32_t y = 400) {
        EditBoxDesc d;
        d.sprite = sprite;
        d.x = 100, d.y = y;
        d.maxLength = maxLength;
        d.frame = {0, 440, 120, 468};
        d.ime = &ime;
        d.imeMode = mode;
        // A failed ASSERT leaves only this helper, not the test that called it; the box is then
        // without a label.
        ASSERT_TRUE(box.Create(d));
        box.AttachTextLabel(MakeLabel(0, 0, 100, 20), 8, 4);
    }
    // The longest limit used here is 60 bytes, so 64 hold any text and its terminator.
    std::string Text(const CEditBox& box) const {
        char text[64] = {};
        box.GetText(text, sizeof(text));
        return text;
    }
    // The pixels of one colour in the last label made.
    int32_t Count(uint32_t pixel, int32_t top = 0, int32_t bottom = 20) const {
        // With two boxes this is the label of the one made last. Rows run from top up to but not
        // including bottom, and only exact colour matches count.
        const CTextBitmap& bitmap = labels.back()->GetBitmap();
        int32_t n = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x) n += bitmap.Pixel(x, y) == pixel;
        return n;
    }

    CImeEdit ime;
};

TEST_F(EditBoxTest, ClickFocusesAndEnterEnds) {
    CEditBox box;
    Make(box, 16, CImeEdit::kModePlain);
    const struct {
        int32_t x, y;
        int32_t result, state;
    } clicks[] = {
        {209, 410, 0, 0},  // right of the area
        {108, 403, 0, 0},  // above it
        {208, 424, 2, 4},  // the far corner is inside: focused
        {150, 410, 0, 4},  // a click while focused changes nothing
    };
    int n = 0;
    for (const auto& c : clicks) {
        // Press and release are separate frames and both reach the box; only the result of the
        // release is checked.
        Frame(c.x, c.y, kDown);
        box.Input(input.GetMouseState());
        EXPECT_EQ(box.Input(Frame(c.x, c.y, kUp)), c.result) << n;
        EXPECT_EQ(box.GetState(), c.state) << n;
        ++n;
    }
    input_test::PushText("abc");
    EXPECT_EQ(box.Input(Frame(150, 410)), 0);
    EXPECT_EQ(Text(box), "abc");
    // Text and Enter arrive in the same frame: the "d" must still be in the text when Enter ends
    // the editing.
    input_test::PushText("d");
    input_test::Type(SDL_SCANCODE_RETURN);
    EXPECT_EQ(box.Input(Frame(150, 410)), 4) << "ended by Enter";
    EXPECT_EQ(box.GetState(), 0);
    EXPECT_EQ(Text(box), "abcd");
    EXPECT_EQ(box.Input(Frame(150, 410)), 0);
    EXPECT_EQ(Count(kWhite), LabelPixels(*labels.back())) << "drawn plainly in white";
}

TEST_F(EditBoxTest, TheScreenEndingEditingReportsOnce) {
    CEditBox box;
    Make(box, 16, CImeEdit::kModePlain);
    EXPECT_EQ(box.Input(Click(150, 410)), 2);
    input_test::PushText("xy");
    box.Input(Frame(150, 410));
    box.SetState(0);
    EXPECT_EQ(box.Input(Frame(150, 410)), 1);
    EXPECT_EQ(box.Input(Frame(150, 410)), 0);
    EXPECT_EQ(Text(box), "xy");
    // On a box without focus, 3 does not give it the focus; the state reads 0.
    box.SetState(3);
    EXPECT_EQ(box.GetState(), 0);
}

// A state set while focused ends editing, reported once by the next Input of a box that takes
// input; 3 and unknown values keep the box focused, the focused state itself changes nothing.
TEST_F(EditBoxTest, AStateSetWhileFocusedEndsEditingOnce) {
    // For 3, 5 and -1 the first Input reports an ended edit, and yet the state reads 4 after both
    // calls.
    const struct {
        int32_t state;
        int32_t first, second;  // the next two Inputs
        int32_t after;          // the state after them
    } cases[] = {
        {0, 1, 0, 0},
        {1, 0, 0, 1},  // takes no input meanwhile
        {2, 0, 0, 2},
        {3, 1, 0, 4},
        {4, 0, 0, 4},
        {5, 1, 0, 4},
        {-1, 1, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        CEditBox box;
        Make(box, 16, CImeEdit::kModePlain);
        box.SetText("ab");
        ASSERT_EQ(box.Input(Click(150, 410)), 2);
        input_test::PushText("c");
        // This Input brings the "c" into the box before the state changes, so the text to keep is
        // "abc".
        box.Input(Frame(150, 410));
        box.SetState(c.state);
        EXPECT_EQ(box.Input(Frame(150, 410)), c.first);
        EXPECT_EQ(box.Input(Frame(150, 410)), c.second);
        EXPECT_EQ(box.GetState(), c.after);
        if (c.state == 3) { EXPECT_EQ(Text(box), "abc"); }
        // Some cases leave the box focused; this ends it before the box goes out of scope and the
        // next one uses the same entry object.
        box.SetState(0);
    }
}

TEST_F(EditBoxTest, ByteLimitKeepsWholeCharacters) {
    CEditBox box;
    Make(box, 5, CImeEdit::kModeJapanese);
    // Three characters of 2 bytes make 6; the fifth byte would be half of う, so 4 bytes stay.
    box.SetText(Sjis("あいう").c_str());
    EXPECT_EQ(Text(box), Sjis("あい"));
    EXPECT_GT(LabelPixels(*labels.back()), 20);
    box.Input(Click(150, 410));
    EXPECT_EQ(std::string(ime.GetText()), Sjis("あい")) << "focus hands the text to the entry object";
    box.Clear();
    // 2 + 4 bytes are one more than the limit of 5, which cuts い in the middle.
    input_test::PushText("ab");
    input_test::PushText("あい");
    box.Input(Frame(150, 410));
    EXPECT_EQ(Text(box), Sjis("abあ")) << "the half of い the entry object kept is dropped";
    // Setting the text of a focused box must also reach the entry object, or the next Input would
    // bring the old text back.
    box.SetText(Sjis("ええええ").c_str());
    box.Input(Frame(150, 410));
    EXPECT_EQ(Text(box), Sjis("ええ"));
    char small[4];
    box.GetText(small, sizeof(small));
    EXPECT_EQ(std::string(small), Sjis("え")) << "3 bytes of room";
}

TEST_F(EditBoxTest, CompositionIsGreenWithItsClauseUnderlined) {
    CEditBox box;
    Make(box, 32, CImeEdit::kModeJapanese);
    box.Input(Click(150, 410));
    input_test::PushText("a");
    input_test::PushEditing("にほんご", 2, 2);
    box.Input(Frame(150, 410));
    EXPECT_GT(Count(kGreen), 20);
    EXPECT_EQ(Count(kWhite, 17, 19), 0) << "the clause is read from the next update";
    box.Input(Frame(150, 410));
    // Rows 17 and 18 are read. Both have the same width, so the count is even.
    const int32_t underline = Count(kWhite, 17, 19);
    EXPECT_GT(underline, 8) << "two rows under ほん";
    EXPECT_EQ(underline % 2, 0);
    // The committed text takes the place of the composition, which leaves no green: "a" and three
    // characters, 7 bytes.
    input_test::PushText("日本語");
    box.Input(Frame(150, 410));
    EXPECT_EQ(Count(kGreen), 0);
    EXPECT_EQ(Text(box), Sjis("a日本語"));
}

TEST_F(EditBoxTest, LongTextScrollsLeftAndTheCursorBlinks) {
    CEditBox box;
    Make(box, 60, CImeEdit::kModePlain);
    box.Input(Click(150, 410));
    input_test::PushText("abc");
    box.Input(Frame(150, 410));
    EXPECT_EQ(box.GetTextOffset(), 0) << "a short text starts at x 0";
    input_test::PushText("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    box.Input(Frame(150, 410));
    EXPECT_LT(box.GetTextOffset(), 0);
    const CTextBitmap& bitmap = labels.back()->GetBitmap();
    for (int32_t y = 0; y < 16; ++y) EXPECT_EQ(bitmap.Pixel(96, y), kWhite) << "the cursor at width - 4, row " << y;
    // Taken with the cursor drawn. The text no longer changes, so a lower count below means that
    // the cursor is hidden.
    const int32_t shown = LabelPixels(*labels.back());
    int32_t hiddenAt = -1, shownAgainAt = -1;
    for (int32_t frame = 1; frame <= 60; ++frame) {
        box.Input(Frame(150, 410));
        const int32_t now = LabelPixels(*labels.back());
        if (now < shown && hiddenAt < 0) hiddenAt = frame;
        // Waiting for hiddenAt keeps the first frames, whose count also equals shown, from passing
        // as the return of the cursor. It is shown and hidden for 30 Inputs each.
        if (now == shown && hiddenAt > 0 && shownAgainAt < 0) shownAgainAt = frame;
    }
    EXPECT_EQ(hiddenAt, 30);
    EXPECT_EQ(shownAgainAt, 60);
}

TEST_F(EditBoxTest, FocusingAnotherBoxKeepsItsOwnText) {
    CEditBox plain, japanese;
    Make(plain, 16, CImeEdit::kModePlain, 400);
    Make(japanese, 16, CImeEdit::kModeJapanese, 450);
    plain.SetText("abc");
    japanese.SetText(Sjis("名前").c_str());
    EXPECT_EQ(plain.Input(Click(150, 410)), 2);
    // The same mouse state goes to both boxes, but the second one's area starts at y 454, so it
    // stays without focus.
    EXPECT_EQ(japanese.Input(input.GetMouseState()), 0);
    // Ends the first box's use of the entry object, which its next Input reports as 1, before the
    // second is clicked.
    plain.SetState(0);
    EXPECT_EQ(plain.Input(Frame(150, 460)), 1);
    Frame(150, 460, kDown);
    EXPECT_EQ(japanese.Input(Frame(150, 460, kUp)), 2);
    // The entry object last held "abc"; taking the focus replaces that with the text of the box
    // clicked.
    EXPECT_EQ(std::string(ime.GetText()), Sjis("名前"));
    japanese.Input(Frame(150, 460));
    EXPECT_EQ(Text(japanese), Sjis("名前"));
    EXPECT_EQ(Text(plain), "abc");
}

TEST_F(EditBoxTest, InactiveAndHiddenIgnoreClicks) {
    CEditBox box;
    Make(box, 16, CImeEdit::kModePlain);
    box.SetState(1);
    EXPECT_EQ(box.Input(Click(150, 410)), 0);
    EXPECT_TRUE(CellShown(box.GetCellIndex()));
    box.SetState(2);
    EXPECT_FALSE(CellShown(box.GetCellIndex()));
    EXPECT_FALSE(CellShown(labels.back()->GetCellIndex()));
    EXPECT_EQ(box.Input(Click(150, 410)), 0);
    box.Show(true);
    // The label now covers x 308 to 408 and y 104 to 124, so the old place is dead and (308, 104)
    // is its near corner.
    box.SetPosition(300, 100);
    EXPECT_EQ(box.Input(Click(150, 410)), 0);
    EXPECT_EQ(box.Input(Click(308, 104)), 2) << "the click area moved with the box";
    EditBoxDesc none;
    EXPECT_FALSE(box.Create(none));
}

}  // namespace
