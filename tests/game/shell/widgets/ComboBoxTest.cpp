// Combo boxes: the first visible row as items are added, selecting with and without
// scrolling, opening and picking with the mouse, states, and texts cut between characters.
#include <algorithm>
#include <string>

#include "engine/render/Sprite.h"
#include "game/shell/ComboBox.h"
#include "game/shell/SpriteButton.h"
#include "tests/game/shell/widgets/WidgetFixture.h"

namespace {

class ComboBoxTest : public WidgetFixture {
protected:
    // Frame at (400, 50); the list from (400, 74) with rows of 20 from y 80 over [406, 554);
    // the drop-down button at (540, 52).
    void Make(int32_t textLength = 16) {
        ComboBoxDesc d;
        d.sprite = sprite;
        d.x = 400, d.y = 50;
        d.listDx = 0, d.listDy = 24;
        d.frame = {0, 300, 160, 324};
        d.listTop = {0, 330, 160, 334};
        d.listMiddle = {0, 334, 160, 394};
        d.listBottom = {0, 394, 160, 398};
        d.visibleRows = 3;
        d.textLength = textLength;
        d.rowTextY = 6, d.rowTextX = 6, d.rowPitch = 20, d.rowWidth = 148;
        d.highlightY = 6, d.highlightX = 2, d.highlightPitch = 20;
        d.highlight = {0, 400, 156, 420};
        ASSERT_TRUE(box.Create(d));
        SpriteButtonDesc b;
        b.sprite = sprite;
        b.normal = {160, 300, 176, 320};
        ASSERT_TRUE(button.Create(b));
        box.AttachButton(&button, 140, 2);
        value = MakeLabel(0, 0, 120, 18);
        box.AttachValueLabel(value, 6, 3);
        rows = MakeLabel(0, 0, 148, 60);
        box.AttachListLabel(rows, 6, 30);
    }
    void TearDown() override {
        box.Release();
        button.Release();
        WidgetFixture::TearDown();
    }
    int32_t HighlightRow() const { return (CellPosition(box.GetCellIndex(CComboBox::kHighlight))[1] - 80) / 20; }
    bool ListShown() const {
        return CellShown(box.GetCellIndex(CComboBox::kListTop)) && CellShown(box.GetCellIndex(CComboBox::kListMiddle)) &&
               CellShown(box.GetCellIndex(CComboBox::kListBottom)) && CellShown(rows->GetCellIndex());
    }
    std::string Text(int32_t index) const {
        char text[32] = {};
        return box.GetItemText(index, text, sizeof(text)) ? text : "(none)";
    }

    CComboBox box;
    CSpriteButton button;
    CTextLabel* value = nullptr;
    CTextLabel* rows = nullptr;
};

TEST_F(ComboBoxTest, AppendingLeavesTheLastRowsVisible) {
    Make();
    const int32_t tops[] = {0, 0, 0, 1, 2};
    for (int32_t i = 0; i < 5; ++i) {
        box.InsertItem(99, i, std::to_string(i).c_str(), i);
        EXPECT_EQ(box.GetTopIndex(), tops[i]) << i;
    }
    box.InsertItem(5, 5, "5", 5);
    EXPECT_EQ(Text(5), "5") << "a position not below the count appends";
    EXPECT_EQ(box.GetTopIndex(), 3);
    box.InsertItem(0, 9, "first", 9);
    EXPECT_EQ(Text(0), "first");
    EXPECT_EQ(box.GetTopIndex(), 4) << "never fewer than 3 items from the first visible one";
}

// The list label gets every item from the first visible one on, a row each: a label as high as
// the visible rows cuts the rest, a higher one shows the rows that follow too.
TEST_F(ComboBoxTest, TheListLabelHoldsEveryItemFromTheFirstVisibleOne) {
    Make();
    const auto inked = [](const CTextLabel& label, int32_t top, int32_t bottom) {
        int32_t n = 0;
        for (int32_t y = top; y < std::min(bottom, label.GetBitmap().Height()); ++y)
            for (int32_t x = 0; x < label.GetBitmap().Width(); ++x) n += label.GetBitmap().Pixel(x, y) != 0;
        return n;
    };
    const struct {
        int32_t items, select, labelHeight;
        bool rows[5];  // rows 0-4 of the label (20 pixels each) with ink
    } cases[] = {
        {5, 0, 100, {true, true, true, true, true}},     // scrolled to the top: all five, two past the rows
        {5, 0, 60, {true, true, true, false, false}},    // a label as high as the rows cuts them
        {5, 4, 100, {true, true, true, false, false}},   // scrolled to the end: items 2-4 only
        {2, 0, 100, {true, true, false, false, false}},  // fewer items than rows
        {0, -1, 100, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " " + std::to_string(c.select) + " " + std::to_string(c.labelHeight));
        box.Clear();
        for (int32_t i = 0; i < c.items; ++i) box.InsertItem(99, i, Sjis("項目").c_str(), i);
        box.Select(c.select);
        CTextLabel* label = MakeLabel(0, 0, 148, c.labelHeight);
        box.AttachListLabel(label, 6, 30);
        ASSERT_TRUE(box.DrawItems());
        for (int32_t row = 0; row < 5; ++row) EXPECT_EQ(inked(*label, row * 20, row * 20 + 20) > 0, c.rows[row]) << row;
    }
}

TEST_F(ComboBoxTest, SelectingScrollsAndShowsTheValue) {
    Make();
    for (int32_t i = 0; i < 6; ++i) box.InsertItem(i, i, ("item " + std::to_string(i)).c_str(), i);
    box.SetState(CComboBox::kOpen);
    const struct {
        int32_t index, top, highlightRow;
        bool shown, valueText;
    } cases[] = {
        {0, 0, 0, true, true},  // before the rows: it becomes the first
        {2, 0, 2, true, true},  // in view
        {5, 3, 2, true, true},  // after the rows: it becomes the last
        {-1, 3, 2, false, false},  // no scroll, the value cleared
        {9, 3, 2, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(box.Select(c.index), c.index < 6) << c.index;
        EXPECT_EQ(box.GetSelected(), c.shown ? c.index : -1);
        EXPECT_EQ(box.GetTopIndex(), c.top) << c.index;
        EXPECT_EQ(CellShown(box.GetCellIndex(CComboBox::kHighlight)), c.shown) << c.index;
        if (c.shown) { EXPECT_EQ(HighlightRow(), c.highlightRow) << c.index; }
        EXPECT_EQ(LabelPixels(*value) > 0, c.valueText) << c.index;
    }
}

TEST_F(ComboBoxTest, OpeningAndPickingWithTheMouse) {
    Make();
    for (const char* text : {"2", "4", "8", "16"}) box.InsertItem(99, std::atoi(text), text, 0);
    box.Select(0);
    box.DrawItems();
    EXPECT_FALSE(ListShown());
    EXPECT_TRUE(CellShown(value->GetCellIndex()));
    const struct {
        int32_t x, y;
        Button button;
        int32_t result, state, selected;
    } steps[] = {
        {450, 105, kKeep, 0, 0, 0},  // a closed list has no rows
        {545, 55, kDown, 0, 0, 0},
        {545, 55, kUp, 0, 4, 0},     // the button opens it
        {450, 105, kKeep, 1, 4, 0},  // over row 1 (y 100..120): item 1, as selecting 0 scrolled
        {450, 105, kDown, 1, 4, 0},
        {450, 105, kUp, 4, 0, 1},    // picked: selected and closed
        {545, 55, kDown, 0, 0, 1},
        {545, 55, kUp, 0, 4, 1},
        {545, 55, kDown, 0, 4, 1},
        {545, 55, kUp, 0, 0, 1},     // the button closes it again
    };
    int n = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(box.Input(Frame(s.x, s.y, s.button)), s.result) << n;
        EXPECT_EQ(box.GetState(), s.state) << n;
        EXPECT_EQ(box.GetSelected(), s.selected) << n;
        EXPECT_EQ(ListShown(), s.state == 4) << n;
        EXPECT_EQ(CellShown(value->GetCellIndex()), s.state != 4) << n;
        ++n;
    }
}

// Opening shows the highlight with the list: over the selected row, or where it last stood.
TEST_F(ComboBoxTest, OpeningShowsTheHighlight) {
    const struct {
        const char* rule;
        std::vector<int32_t> selections;
        int32_t row;
    } cases[] = {
        {"nothing ever selected: the first row", {}, 0},
        {"item 1 selected", {1}, 1},
        {"item 2 selected, then none", {2, -1}, 2},
    };
    Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        box.Clear();
        for (int32_t i = 0; i < 3; ++i) box.InsertItem(i, i, std::to_string(i).c_str(), i);
        for (int32_t index : c.selections) box.Select(index);
        EXPECT_FALSE(CellShown(box.GetCellIndex(CComboBox::kHighlight))) << "closed";
        box.SetState(CComboBox::kOpen);
        EXPECT_TRUE(CellShown(box.GetCellIndex(CComboBox::kHighlight)));
        EXPECT_EQ(HighlightRow(), c.row);
        box.SetState(CComboBox::kShown);
        EXPECT_FALSE(CellShown(box.GetCellIndex(CComboBox::kHighlight)));
    }
}

// Clearing and deleting items leave the highlight as it stood; selecting none hides it.
TEST_F(ComboBoxTest, ClearAndDeleteLeaveTheHighlight) {
    enum Op { kClear, kDeleteSelected, kDeleteFirst, kSelectNone };
    const struct {
        const char* what;
        bool open;
        Op op;
        bool shown;
        int32_t selected;
    } cases[] = {
        {"cleared while open", true, kClear, true, -1},
        {"the selected item deleted while open", true, kDeleteSelected, true, -1},
        {"an item above it deleted while open", true, kDeleteFirst, true, 0},
        {"none selected while open", true, kSelectNone, false, -1},
        {"cleared while closed", false, kClear, false, -1},
    };
    Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box.Clear();
        for (int32_t i = 0; i < 3; ++i) box.InsertItem(i, i, std::to_string(i).c_str(), i);
        box.SetState(c.open ? CComboBox::kOpen : CComboBox::kShown);
        box.Select(1);
        switch (c.op) {
        case kClear: EXPECT_TRUE(box.Clear()); break;
        case kDeleteSelected: EXPECT_TRUE(box.DeleteItem(1)); break;
        case kDeleteFirst: EXPECT_TRUE(box.DeleteItem(0)); break;
        case kSelectNone: box.Select(-1); break;
        }
        EXPECT_EQ(CellShown(box.GetCellIndex(CComboBox::kHighlight)), c.shown);
        EXPECT_EQ(HighlightRow(), 1) << "where it stood";
        EXPECT_EQ(box.GetSelected(), c.selected);
        box.SetState(CComboBox::kShown);
    }
}

// A selection moves the highlight to its row and leaves it shown or hidden as it stood; only
// selecting none hides it, and the next opening shows it again.
TEST_F(ComboBoxTest, SelectingMovesTheHighlightAsItStands) {
    const struct {
        const char* what;
        std::vector<int32_t> selections;  // made while open
        bool reopen;                      // closed and opened again afterwards
        bool shown;
        int32_t row;
    } cases[] = {
        {"item 2", {2}, false, true, 2},
        {"item 2, then item 0", {2, 0}, false, true, 0},
        {"none, then item 1", {-1, 1}, false, false, 1},
        {"no such item, then item 0", {9, 0}, false, false, 0},
        {"none, then item 1, opened again", {-1, 1}, true, true, 1},
    };
    Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box.Clear();
        for (int32_t i = 0; i < 3; ++i) box.InsertItem(i, i, std::to_string(i).c_str(), i);
        box.SetState(CComboBox::kOpen);
        for (int32_t index : c.selections) box.Select(index);
        if (c.reopen) {
            box.SetState(CComboBox::kShown);
            box.SetState(CComboBox::kOpen);
        }
        EXPECT_EQ(CellShown(box.GetCellIndex(CComboBox::kHighlight)), c.shown);
        EXPECT_EQ(HighlightRow(), c.row);
        box.SetState(CComboBox::kShown);
    }
}

TEST_F(ComboBoxTest, InactiveAndHiddenIgnoreInput) {
    Make();
    box.InsertItem(0, 0, "x", 0);
    box.SetState(CComboBox::kOpen);
    box.SetState(CComboBox::kInactive);
    EXPECT_FALSE(ListShown()) << "an open list is closed first";
    EXPECT_TRUE(CellShown(box.GetCellIndex(CComboBox::kFrame)));
    EXPECT_EQ(box.Input(Click(545, 55)), 0);
    EXPECT_EQ(box.GetState(), 1);
    box.SetState(CComboBox::kHidden);
    EXPECT_FALSE(CellShown(box.GetCellIndex(CComboBox::kFrame)));
    EXPECT_FALSE(CellShown(value->GetCellIndex()));
    EXPECT_EQ(button.GetState(), 2);
    EXPECT_EQ(box.Input(Click(545, 55)), 0);
    box.SetState(CComboBox::kShown);
    EXPECT_EQ(button.GetState(), 0);
    box.Input(Click(545, 55));
    EXPECT_EQ(box.GetState(), 4);
}

TEST_F(ComboBoxTest, TextsAreCutBetweenCharacters) {
    Make(8);
    box.InsertItem(0, 0, Sjis("サーバー＆クライアント").c_str(), 0);
    box.InsertItem(1, 0, Sjis("aサーバー").c_str(), 0);
    box.InsertItem(2, 0, "abcdefghij", 0);
    EXPECT_EQ(Text(0), Sjis("サーバー"));
    EXPECT_EQ(Text(1), Sjis("aサーバ")) << "7 bytes: the next character does not fit whole";
    EXPECT_EQ(Text(2), "abcdefgh");
    EXPECT_TRUE(box.SetItem(2, 4, Sjis("ゲームモード").c_str()));
    EXPECT_EQ(Text(2), Sjis("ゲームモ"));
    EXPECT_FALSE(box.SetItem(3, 0, "x"));
    EXPECT_TRUE(box.DeleteItem(0));
    EXPECT_FALSE(box.DeleteItem(2));
    EXPECT_EQ(box.GetCount(), 2);
}

}  // namespace
