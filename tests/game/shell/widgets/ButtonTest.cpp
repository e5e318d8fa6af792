// Buttons and check boxes: state tables driven by mouse blocks from pushed SDL events, the
// images each state shows, and the attached label and tick following the widget.
#include "engine/render/Sprite.h"
#include "game/shell/CheckBox.h"
#include "game/shell/SpriteButton.h"
#include "tests/game/shell/widgets/WidgetFixture.h"

namespace {

// Drives buttons and check boxes one mouse frame at a time and compares what Input returns, the
// state left behind and the sprite cell that shows it. A button returns 0 when the mouse is
// elsewhere or ignored, 2 when it is over the button and 1 for a click. Its states are 0 normal, 1
// alternate, 2 hidden, 3 pressed or on, and 4 hover. A check box hands the mouse to its attached
// toggle and turns that toggle's click into 2 for checked or 1 for unchecked. The four source
// rectangles lie side by side, so a cell's rectangle tells which image is shown.
constexpr gfx::RECT kNormal{0, 0, 40, 20}, kAlternate{40, 0, 80, 20}, kPressed{80, 0, 120, 20},
    kHover{120, 0, 160, 20};

bool Same(const gfx::RECT& a, const gfx::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class ButtonTest : public WidgetFixture {
protected:
    // A button at (100, 50) covering [100, 140) x [50, 70).
    SpriteButtonDesc Desc(int32_t type, bool images = true) const {
        SpriteButtonDesc d;
        d.type = type;
        d.sprite = sprite;
        d.x = 100, d.y = 50;
        d.normal = kNormal;
        // Without images the rectangles are still filled in and only the flags are off, so a test
        // can tell that the flags decide.
        d.hasAlternate = images, d.alternate = kAlternate;
        d.hasPressed = images, d.pressed = kPressed;
        d.hasHover = images, d.hover = kHover;
        return d;
    }

    // One frame: the mouse position and button go in; result is what Input must return and state
    // what GetState must give afterwards.
    struct Step {
        int32_t x, y;
        Button button;
        int32_t result, state;
    };
    // The button keeps its state between steps, so each row builds on the rows before it and their
    // order matters. A mismatch does not stop the run; the step number tells where it began.
    void Run(CSpriteButton& b, std::initializer_list<Step> steps) {
        int n = 0;
        for (const Step& s : steps) {
            EXPECT_EQ(b.Input(Frame(s.x, s.y, s.button)), s.result) << "step " << n;
            EXPECT_EQ(b.GetState(), s.state) << "step " << n;
            ++n;
        }
    }
};

TEST_F(ButtonTest, PushButtonStates) {
    CSpriteButton b;
    ASSERT_TRUE(b.Create(Desc(CSpriteButton::kPush)));
    // Pressed follows the held button and the position together, not where the press began:
    // leaving while held drops to normal, and dragging in from outside presses. The state stays 3
    // on the click's own frame and turns to hover on the next.
    Run(b, {
               {10, 10, kKeep, 0, 0},     // outside
               {100, 50, kKeep, 2, 4},    // the corner is inside: hover
               {139, 69, kDown, 2, 3},    // pressed
               {120, 60, kKeep, 2, 3},    // held
               {120, 60, kUp, 1, 3},      // released inside: a click; the state stays
               {120, 60, kKeep, 2, 4},    // hover again
               {140, 60, kKeep, 0, 0},    // right edge is outside
               {120, 60, kDown, 2, 3},    // pressed inside,
               {150, 60, kKeep, 0, 0},    // moved out while held: back to normal
               {150, 60, kUp, 0, 0},      // released outside: no click
               {20, 20, kDown, 0, 0},     // pressed outside,
               {110, 55, kKeep, 2, 3},    // dragged in,
               {110, 55, kUp, 1, 3},      // released inside: a click
           });
}

TEST_F(ButtonTest, ToggleButtonStates) {
    CSpriteButton b;
    ASSERT_TRUE(b.Create(Desc(CSpriteButton::kToggle)));
    // A toggle changes on release, not on press: 4 becomes 3, and 3 becomes 0. Turning off gives 0
    // even under the mouse; hover comes back only after the mouse has left and returned here.
    Run(b, {
               {110, 55, kKeep, 2, 4},  // hover while off
               {110, 55, kDown, 2, 4},
               {110, 55, kUp, 1, 3},    // on
               {110, 55, kKeep, 2, 3},  // on shows no hover
               {300, 55, kKeep, 0, 3},  // stays on away from it
               {110, 55, kDown, 2, 3},
               {110, 55, kUp, 1, 0},    // off
               {300, 55, kKeep, 0, 0},
               {110, 55, kKeep, 2, 4},
               {300, 55, kKeep, 0, 0},  // hover ends outside
           });
}

TEST_F(ButtonTest, AlternateAndHiddenIgnoreTheMouse) {
    for (int32_t state : {CSpriteButton::kAlternate, CSpriteButton::kHidden}) {
        for (int32_t type : {CSpriteButton::kPush, CSpriteButton::kToggle}) {
            CSpriteButton b;
            SpriteButtonDesc d = Desc(type);
            d.startState = state;
            ASSERT_TRUE(b.Create(d));
            // A full press and release over the button neither reports anything nor changes the
            // state, for both types.
            Run(b, {{110, 55, kKeep, 0, state}, {110, 55, kDown, 0, state}, {110, 55, kUp, 0, state}});
            // Both states ignore input, but only hidden takes the cell off the screen.
            EXPECT_EQ(CellShown(b.GetCellIndex()), state != CSpriteButton::kHidden);
        }
    }
    CSpriteButton b;
    // Create accepts a type that is neither push nor toggle.
    ASSERT_TRUE(b.Create(Desc(7)));
    EXPECT_EQ(b.Input(Frame(110, 55)), 0) << "an unknown type never reacts";
    EXPECT_EQ(b.Input(nullptr), 0);
}

TEST_F(ButtonTest, EachStateShowsItsImageOrTheNormalOne) {
    // The with column holds when the optional images are present; without them each shown state
    // falls back to the normal image. State 2 is not shown, so its image is not compared.
    const struct {
        int32_t state;
        gfx::RECT with, without;
        bool shown;
    } cases[] = {
        {0, kNormal, kNormal, true},   {1, kAlternate, kNormal, true}, {3, kPressed, kNormal, true},
        {4, kHover, kNormal, true},    {2, kNormal, kNormal, false},
    };
    for (bool images : {true, false}) {
        CSpriteButton b;
        ASSERT_TRUE(b.Create(Desc(CSpriteButton::kPush, images)));
        for (const auto& c : cases) {
            b.SetState(c.state);
            if (c.shown) {
                EXPECT_TRUE(Same(CellRect(b.GetCellIndex()), images ? c.with : c.without)) << c.state << images;
            }
            EXPECT_EQ(CellShown(b.GetCellIndex()), c.shown) << c.state;
        }
        // Starting from pressed makes it visible that the unknown state 9 leaves the image alone.
        b.SetState(3);
        b.SetState(9);
        EXPECT_EQ(b.GetState(), 9) << "stored";
        EXPECT_TRUE(Same(CellRect(b.GetCellIndex()), images ? kPressed : kNormal)) << "nothing else changes";
    }
}

TEST_F(ButtonTest, CreateNeedsABatchAndReplacesItsCell) {
    CSpriteButton b;
    SpriteButtonDesc d = Desc(CSpriteButton::kPush);
    d.sprite = nullptr;
    EXPECT_FALSE(b.Create(d));
    EXPECT_EQ(b.GetCellIndex(), -1);
    ASSERT_TRUE(b.Create(Desc(CSpriteButton::kPush)));
    // A second Create must give back the first cell, or the batch would fill up by one with each
    // call.
    const uint32_t used = sprite->GetInUseCount();
    ASSERT_TRUE(b.Create(Desc(CSpriteButton::kPush)));
    EXPECT_EQ(sprite->GetInUseCount(), used);
    b.Release();
    EXPECT_EQ(sprite->GetInUseCount(), used - 1);
}

TEST_F(ButtonTest, LabelMovesScalesFadesAndHidesWithTheButton) {
    CSpriteButton b;
    ASSERT_TRUE(b.Create(Desc(CSpriteButton::kPush)));
    // A centre counts from its own cell's corner: (100, 50) + (20, 10) is (120, 60), which for a
    // label at (104, 52) is (16, 8). Sharing that point lets both scale as one piece.
    b.SetCenter(20, 10);
    CTextLabel* label = MakeLabel(104, 52, 32, 16);
    b.AttachLabel(label);
    EXPECT_EQ(CellCenter(label->GetCellIndex()), (std::array<int32_t, 2>{16, 8})) << "same screen point (120, 60)";
    // The label keeps its offset of (4, 2) from the button, so it lands on (204, 102).
    b.SetPosition(200, 100);
    EXPECT_EQ(CellPosition(b.GetCellIndex()), (std::array<int32_t, 2>{200, 100}));
    EXPECT_EQ(CellPosition(label->GetCellIndex()), (std::array<int32_t, 2>{204, 102}));
    b.SetScale(1.0f, 0.5f);
    b.SetAlpha(0.25f);
    for (int32_t cell : {b.GetCellIndex(), label->GetCellIndex()}) {
        EXPECT_FLOAT_EQ(sprite->GetEntry(cell)->sy, 0.5f);
        EXPECT_FLOAT_EQ(sprite->GetAlpha(cell), 0.25f);
    }
    b.SetState(2);
    EXPECT_FALSE(CellShown(label->GetCellIndex()));
    b.SetState(1);
    EXPECT_TRUE(CellShown(label->GetCellIndex()));
    EXPECT_EQ(b.Input(Frame(210, 105)), 0) << "the old place is gone and state 1 ignores input";
    // Back in state 0 the button reacts at its new place, [200, 240) x [100, 120).
    b.SetState(0);
    EXPECT_EQ(b.Input(Frame(210, 105)), 2);
}

// Builds on ButtonTest for its button description. The box works with the tick through a pointer,
// so the tick must stay alive as long as the box uses it.
class CheckBoxTest : public ButtonTest {
protected:
    // A box at (300, 200) with a 24 x 24 background and a tick toggle at (+4, +4).
    void Make() {
        CheckBoxDesc d;
        d.sprite = sprite;
        d.x = 300, d.y = 200;
        d.background = {0, 40, 24, 64};
        ASSERT_TRUE(box.Create(d));
        // The position (100, 50) from Desc does not last: attaching moves the tick to the box's
        // corner plus (4, 4).
        SpriteButtonDesc t = Desc(CSpriteButton::kToggle);
        t.normal = {24, 40, 40, 56};
        t.hasPressed = 1, t.pressed = {40, 40, 56, 56};
        // With no hover image, the tick looks the same in states 0 and 4.
        t.hasAlternate = t.hasHover = 0;
        ASSERT_TRUE(tick.Create(t));
        box.AttachButton(&tick, 4, 4);
        label = MakeLabel(0, 0, 96, 20);
        box.AttachLabel(label, 30, 2);
    }
    // The widgets go before the batch their cells are in.
    void TearDown() override {
        box.Release();
        tick.Release();
        WidgetFixture::TearDown();
    }
    CSpriteButton tick;
    CCheckBox box;
    CTextLabel* label = nullptr;
};

TEST_F(CheckBoxTest, ClicksOnTheTickTurnItOnAndOff) {
    Make();
    EXPECT_EQ(CellPosition(tick.GetCellIndex()), (std::array<int32_t, 2>{304, 204}));
    // The 24 x 24 box at (300, 200) has its middle at (312, 212); seen from the tick's corner
    // (304, 204) that is (8, 8).
    EXPECT_EQ(CellCenter(tick.GetCellIndex()), (std::array<int32_t, 2>{8, 8})) << "box centre (312, 212)";
    EXPECT_EQ(CellCenter(box.GetCellIndex()), (std::array<int32_t, 2>{12, 12}));
    const struct {
        int32_t x, y;
        Button button;
        int32_t result;
        bool checked;
        int32_t tickState;
    } steps[] = {
        {310, 210, kKeep, 0, false, 4}, {310, 210, kDown, 0, false, 4}, {310, 210, kUp, 2, true, 3},
        {302, 202, kDown, 0, true, 0},  {302, 202, kUp, 0, true, 0},    // the background is not the tick
        {310, 210, kDown, 0, true, 3},  {310, 210, kUp, 1, false, 0},
    };
    int n = 0;
    for (const auto& s : steps) {
        const int32_t result = box.Input(Frame(s.x, s.y, s.button));
        EXPECT_EQ(result, s.result) << n;
        EXPECT_EQ(box.IsChecked(), s.checked) << n;
        // Steps 3 and 4 are beside the tick; their tickState entries are not compared.
        if (n != 3 && n != 4) { EXPECT_EQ(tick.GetState(), s.tickState) << n; }
        ++n;
    }
}

TEST_F(CheckBoxTest, StatesShowHideAndIgnoreInput) {
    Make();
    box.SetChecked(true);
    EXPECT_EQ(tick.GetState(), 3);
    // Hiding the box also hides its label and puts the tick into its own hidden state.
    box.SetState(2);
    EXPECT_FALSE(CellShown(box.GetCellIndex()));
    EXPECT_FALSE(CellShown(label->GetCellIndex()));
    EXPECT_EQ(tick.GetState(), 2);
    EXPECT_EQ(box.Input(Click(310, 210)), 0);
    box.SetState(0);
    EXPECT_TRUE(CellShown(box.GetCellIndex()));
    EXPECT_TRUE(CellShown(label->GetCellIndex()));
    EXPECT_EQ(tick.GetState(), 0) << "shown with the tick at 0, also while checked";
    EXPECT_TRUE(box.IsChecked());
    // State 1 keeps the box on screen but makes it deaf to clicks.
    box.SetState(1);
    EXPECT_EQ(box.GetState(), 1);
    EXPECT_TRUE(CellShown(box.GetCellIndex()));
    EXPECT_EQ(box.Input(Click(310, 210)), 0);
    // State 5 leaves the box checked, while 4 unchecks it; the final click therefore turns it on
    // and returns 2.
    box.SetState(5);
    EXPECT_TRUE(box.IsChecked());
    box.SetState(4);
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(box.GetState(), 4);
    box.SetState(3);
    EXPECT_EQ(box.GetState(), 4) << "other values do nothing";
    EXPECT_EQ(box.Input(Click(310, 210)), 2) << "4 and 5 take input";
}

TEST_F(CheckBoxTest, WithoutATickNothingIsReported) {
    CheckBoxDesc d;
    d.sprite = sprite;
    d.x = 10, d.y = 10;
    ASSERT_TRUE(box.Create(d));
    EXPECT_EQ(box.GetCellIndex(), -1) << "all-zero background: no cell";
    // Starting from 1 proves that GetCenter writes zeros when there is no cell, rather than
    // leaving the variables untouched.
    int32_t cx = 1, cy = 1;
    box.GetCenter(&cx, &cy);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    EXPECT_EQ(box.Input(Click(12, 12)), 0);
    // The box keeps the checked flag itself, so it works without a tick.
    box.SetChecked(true);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_FALSE(box.SetText("x", 0, 0)) << "no label";
    d.sprite = nullptr;
    EXPECT_FALSE(box.Create(d));
}

TEST_F(CheckBoxTest, TextAndPlacementFollowTheBox) {
    Make();
    ASSERT_TRUE(box.SetText(Sjis("観戦を許可").c_str(), 0, 2));
    EXPECT_GT(LabelPixels(*label), 20);
    EXPECT_FALSE(box.SetText(nullptr, 0, 0));
    // Attached parts keep their offsets: label (320 + 30, 180 + 2), tick (320 + 4, 180 + 4).
    box.SetPosition(320, 180);
    EXPECT_EQ(CellPosition(box.GetCellIndex()), (std::array<int32_t, 2>{320, 180}));
    EXPECT_EQ(CellPosition(label->GetCellIndex()), (std::array<int32_t, 2>{350, 182}));
    EXPECT_EQ(CellPosition(tick.GetCellIndex()), (std::array<int32_t, 2>{324, 184}));
    // The centre is now the box's corner (320, 180). The parts lie right of and below it, so their
    // own centres turn negative.
    box.SetCenter(0, 0);
    EXPECT_EQ(CellCenter(label->GetCellIndex()), (std::array<int32_t, 2>{-30, -2}));
    EXPECT_EQ(CellCenter(tick.GetCellIndex()), (std::array<int32_t, 2>{-4, -4}));
    box.SetAlpha(0.5f);
    for (int32_t cell : {box.GetCellIndex(), label->GetCellIndex(), tick.GetCellIndex()})
        EXPECT_FLOAT_EQ(sprite->GetAlpha(cell), 0.5f);
}

}  // namespace
