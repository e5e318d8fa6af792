// List boxes: the first visible row as items come and go, selection and its scrolling,
// hover and clicks on items and lines, attached buttons and scroll bar, auto size, and
// item texts cut between CP932 characters.
#include <cstring>
#include <vector>

#include "engine/render/Sprite.h"
#include "game/shell/ListBox.h"
#include "game/shell/ScrollBar.h"
#include "game/shell/SpriteButton.h"
#include "tests/game/shell/widgets/WidgetFixture.h"

namespace {

// Checks a list box through its return values and through the places and visibility of the sprite
// cells it draws with. Desc fixes the geometry, so expected places can be worked out by hand: row
// r starts at y 310 + 20 x r, counted from the first visible item and not from item 0. Make builds
// the list, attaches a label for the rows and appends items; a test then calls the list or feeds
// it mouse frames and compares. The scroll bar and button are attached by pointer in the tests
// that need them, and the list then passes input and state on to them.
class ListBoxTest : public WidgetFixture {
protected:
    // At (100, 300); rows of 20 pixels from y 310 over [108, 288); 4 rows.
    ListBoxDesc Desc(bool autoSize = false) const {
        ListBoxDesc d;
        d.sprite = sprite;
        d.x = 100, d.y = 300;
        // The three pieces are 8, 80 and 8 pixels high; the middle one holds exactly four rows of
        // 20.
        d.frameTop = {0, 100, 200, 108};
        d.frameMiddle = {0, 108, 200, 188};
        d.frameBottom = {0, 188, 200, 196};
        d.autoSize = autoSize;
        d.visibleRows = 4;
        d.textLength = 16;
        d.rowTextY = 10, d.rowX = 8, d.rowPitch = 20, d.rowWidth = 180;
        // The bars start 4 pixels left of the rows, at x 104, but share their y and pitch, so a
        // bar lines up with the text of its row.
        d.barY = 10, d.barX = 4, d.barPitch = 20;
        d.selectionBar = {0, 200, 192, 220};
        d.hoverBar = {0, 220, 192, 240};
        return d;
    }
    void Make(int32_t items, bool autoSize = false) {
        // Some tests call this once per case on the same list, so Create has to start over: no
        // items, no selection and both bars hidden.
        ASSERT_TRUE(list.Create(Desc(autoSize)));
        rows = MakeLabel(0, 0, 180, 80);
        list.AttachListLabel(rows, 8, 10);
        // Index i is the current count, so each insert appends. The data is ten times the index.
        for (int32_t i = 0; i < items; ++i) list.InsertItem(i, 0xFFFFFF, ("item " + std::to_string(i)).c_str(), i * 10);
    }
    // The list may hold pointers to the bar and the button, so it is released before them, and all
    // three before the base fixture goes.
    void TearDown() override {
        list.Release();
        bar.Release();
        button.Release();
        WidgetFixture::TearDown();
    }
    // Turns a bar's y back into a row: 350 gives (350 - 310) / 20 = 2. It also works for a hidden
    // cell, which keeps its position.
    int32_t BarRow(CListBox::Cell cell) const { return (CellPosition(list.GetCellIndex(cell))[1] - 310) / 20; }
    // A size below 64 tests the cut to the caller's buffer; a larger one would overrun it.
    // "(none)" tells a missing item from an empty text.
    std::string Text(int32_t index, size_t size = 64) const {
        char text[64] = {};
        return list.GetItemText(index, text, size) ? text : "(none)";
    }

    CListBox list;
    CScrollBar bar;
    CSpriteButton button;
    // Null until Make has run; a test that calls Create directly has no label.
    CTextLabel* rows = nullptr;
};

TEST_F(ListBoxTest, AppendingKeepsTheLastRowsInViewAndSelectingScrolls) {
    Make(10);
    EXPECT_EQ(list.GetTopIndex(), 6) << "items 6..9 shown";
    // With four rows, selecting 9 gives the first row 9 - 4 + 1 = 6. Selecting none leaves the
    // scroll position alone, and the bar's row is then not compared.
    const struct {
        int32_t select, top, barRow;
        bool barShown;
    } cases[] = {
        {2, 2, 0, true},  // above the rows: it becomes the first row
        {4, 2, 2, true},  // in view: no scroll
        {9, 6, 3, true},  // below: it becomes the last row
        {-1, 6, 3, false},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(list.Select(c.select)) << c.select;
        EXPECT_EQ(list.GetTopIndex(), c.top) << c.select;
        EXPECT_EQ(CellShown(list.GetCellIndex(CListBox::kSelectionBar)), c.barShown) << c.select;
        if (c.barShown) { EXPECT_EQ(BarRow(CListBox::kSelectionBar), c.barRow) << c.select; }
    }
    EXPECT_FALSE(list.Select(10));
    EXPECT_EQ(list.GetSelected(), -1);
}

// The selection bar is shown and hidden with the box, also with nothing selected; a selection
// shows it over its row, hidden box or not; only Select of none or of no item hides it.
TEST_F(ListBoxTest, SelectionBarFollowsTheBoxAndTheSelection) {
    enum Op { kShow, kInactive, kHide, kSelect1, kSelect2, kSelectNone, kSelectPast, kClearSelection, kClear, kDelete1 };
    const struct {
        const char* what;
        std::vector<Op> ops;
        bool shown;
        int32_t row;  // where it stands when shown
    } cases[] = {
        {"created", {}, false, 0},
        {"shown with nothing selected", {kShow}, true, 0},
        {"inactive with nothing selected", {kInactive}, true, 0},
        {"hidden", {kShow, kHide}, false, 0},
        {"item 2, then the selection cleared", {kSelect2, kClearSelection}, true, 2},
        {"item 1 on a hidden box", {kHide, kSelect1}, true, 1},
        {"item 1, then hidden", {kSelect1, kHide}, false, 1},
        {"item 1, then shown again", {kSelect1, kHide, kShow}, true, 1},
        {"item 2, then none", {kSelect2, kSelectNone}, false, 2},
        {"item 2, then no such item", {kSelect2, kSelectPast}, false, 2},
        {"item 1, then every item deleted", {kSelect1, kClear}, true, 1},
        {"item 1, then item 1 deleted", {kSelect1, kDelete1}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list for each case, so that no bar or selection is left from the one before.
        Make(3);
        for (Op op : c.ops) {
            switch (op) {
            case kShow: list.SetState(CListBox::kShown); break;
            case kInactive: list.SetState(CListBox::kInactive); break;
            case kHide: list.SetState(CListBox::kHidden); break;
            case kSelect1: list.Select(1); break;
            case kSelect2: list.Select(2); break;
            case kSelectNone: list.Select(-1); break;
            case kSelectPast: list.Select(3); break;
            // Unlike Select(-1), this drops the selection but leaves the bar on the screen.
            case kClearSelection: EXPECT_TRUE(list.ClearSelection(-1)); break;
            case kClear: list.Clear(); break;
            case kDelete1: list.DeleteItem(1); break;
            }
        }
        EXPECT_EQ(CellShown(list.GetCellIndex(CListBox::kSelectionBar)), c.shown);
        // Compared for hidden bars too: hiding one must not move it, so "item 1, then hidden"
        // still gives row 1.
        EXPECT_EQ(BarRow(CListBox::kSelectionBar), c.row);
    }
}

TEST_F(ListBoxTest, HoverAndClicksOnItemsAndLines) {
    Make(2);
    // The line takes index 2 and so the third row, y 350 to 370. It counts as an item for indices
    // and data but cannot be hovered or selected.
    list.AddLine(0x00FF00, "a line", 7);
    list.DrawItems();
    // Result 2 means over an item and 1 means selected, which comes with the release and not with
    // the press. The steps build on each other: the selection made in the third stays to the end.
    const struct {
        int32_t x, y;
        Button button;
        int32_t result, selected, hoverRow;  // hoverRow -1: hover bar hidden
    } steps[] = {
        {120, 335, kKeep, 2, -1, 1},  // row 1 (y 330..350)
        {120, 335, kDown, 2, -1, 1},
        {120, 335, kUp, 1, 1, 1},     // selected
        {120, 355, kKeep, 0, 1, -1},  // the line: no hover
        {120, 355, kDown, 0, 1, -1},
        {120, 355, kUp, 0, 1, -1},    // nor selection
        {120, 375, kKeep, 0, 1, -1},  // past the rows
        {107, 315, kKeep, 0, 1, -1},  // left of the rows
        {108, 315, kKeep, 2, 1, 0},
        {287, 315, kKeep, 2, 1, 0},
        {288, 315, kKeep, 0, 1, -1},  // the row width ends the row
    };
    int n = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(list.Input(Frame(s.x, s.y, s.button)), s.result) << n;
        EXPECT_EQ(list.GetSelected(), s.selected) << n;
        EXPECT_EQ(CellShown(list.GetCellIndex(CListBox::kHoverBar)), s.hoverRow >= 0) << n;
        if (s.hoverRow >= 0) { EXPECT_EQ(BarRow(CListBox::kHoverBar), s.hoverRow) << n; }
        ++n;
    }
    EXPECT_EQ(BarRow(CListBox::kSelectionBar), 1);
    // Row 0 gave 2 under the cursor a moment ago; disabled, it takes neither hover nor click.
    list.EnableItem(0, false);
    EXPECT_EQ(list.Input(Click(120, 315)), 0) << "a disabled item is a line";
    int32_t data = 0;
    EXPECT_TRUE(list.GetItemData(2, &data));
    EXPECT_EQ(data, 7);
}

// The hover bar is the rows' own: hiding or showing the box leaves it as it stands, and the
// screen that hides a list under the cursor clears it with ClearSelection.
TEST_F(ListBoxTest, HidingTheBoxLeavesTheHoverBar) {
    enum Op { kHover, kOff, kHide, kShow, kInactive, kClearSelection, kInputHidden };
    const struct {
        const char* what;
        std::vector<Op> ops;
        bool shown;
    } cases[] = {
        {"over row 1", {kHover}, true},
        {"over row 1, then off the rows", {kHover, kOff}, false},
        {"over row 1, then the box hidden", {kHover, kHide}, true},
        {"over row 1, hidden, then shown again", {kHover, kHide, kShow}, true},
        {"over row 1, then inactive", {kHover, kInactive}, true},
        {"over row 1, the selection cleared, then hidden", {kHover, kClearSelection, kHide}, false},
        {"hidden, input off the rows", {kHover, kHide, kInputHidden}, true},
        {"never over a row, hidden", {kHide}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(3);
        list.DrawItems();
        for (Op op : c.ops) {
            switch (op) {
            case kHover: ASSERT_EQ(list.Input(Frame(120, 335)), CListBox::kOver); break;
            // The rows end at y 390, so 395 is below them and the bar goes.
            case kOff: EXPECT_EQ(list.Input(Frame(120, 395)), CListBox::kNothing); break;
            case kHide: list.SetState(CListBox::kHidden); break;
            case kShow: list.SetState(CListBox::kShown); break;
            case kInactive: list.SetState(CListBox::kInactive); break;
            case kClearSelection: EXPECT_TRUE(list.ClearSelection(-1)); break;
            // The same point as kOff, but a hidden box returns before it looks at the rows, so the
            // bar stays as it was.
            case kInputHidden: EXPECT_EQ(list.Input(Frame(120, 395)), CListBox::kNothing); break;
            }
        }
        EXPECT_EQ(CellShown(list.GetCellIndex(CListBox::kHoverBar)), c.shown);
        if (c.shown) { EXPECT_EQ(BarRow(CListBox::kHoverBar), 1); }
    }
}

TEST_F(ListBoxTest, InactiveShowsEverythingAndIgnoresInput) {
    Make(3);
    // State 1 draws the box but takes no input, 2 hides it, and 0 makes it usable again, as the
    // last click shows.
    list.SetState(1);
    for (CListBox::Cell cell : {CListBox::kTop, CListBox::kMiddle, CListBox::kBottom})
        EXPECT_TRUE(CellShown(list.GetCellIndex(cell)));
    EXPECT_TRUE(CellShown(rows->GetCellIndex()));
    EXPECT_EQ(list.Input(Frame(120, 315)), 0);
    EXPECT_EQ(list.Input(Click(120, 315)), 0);
    EXPECT_EQ(list.GetSelected(), -1);
    list.SetState(2);
    EXPECT_FALSE(CellShown(list.GetCellIndex(CListBox::kMiddle)));
    EXPECT_FALSE(CellShown(rows->GetCellIndex()));
    EXPECT_EQ(list.Input(Click(120, 315)), 0);
    list.SetState(0);
    EXPECT_EQ(list.Input(Click(120, 315)), 1);
}

TEST_F(ListBoxTest, ButtonsReportTheirIndex) {
    Make(3);
    SpriteButtonDesc d;
    d.sprite = sprite;
    d.normal = {0, 0, 40, 20};
    ASSERT_TRUE(button.Create(d));
    list.AttachButton(2, &button, 150, -30);
    // Index 5 is out of range. Had it been taken, the button would have moved to (100, 300); the
    // next line finds it at 100 + 150, 300 - 30.
    list.AttachButton(5, &button, 0, 0);  // ignored
    EXPECT_EQ(CellPosition(button.GetCellIndex()), (std::array<int32_t, 2>{250, 270}));
    Frame(260, 280, kDown);
    EXPECT_EQ(list.Input(input.GetMouseState()), 0);
    // A button reports 3 plus its index, which keeps clear of the 0, 1 and 2 used for the rows.
    // The point lies above the frame, so buttons need not be inside the box.
    EXPECT_EQ(list.Input(Frame(260, 280, kUp)), 3 + 2);
    list.SetState(2);
    EXPECT_EQ(button.GetState(), 2);
}

TEST_F(ListBoxTest, ScrollBarFollowsAndMovesTheRows) {
    Make(10);
    ScrollBarDesc d;
    d.sprite = sprite;
    d.up.sprite = d.down.sprite = sprite;
    d.up.normal = {232, 0, 248, 16};
    // These places are relative to the bar, which attaching moves to (300, 300). The track then
    // runs from y 316 to 396.
    d.down.y = 96, d.down.normal = {248, 0, 264, 16};
    d.track = {200, 0, 216, 112};
    d.thumbTop = {216, 0, 232, 4};
    d.thumbMiddle = {216, 4, 232, 100};
    d.thumbBottom = {216, 100, 232, 104};
    // The page must equal the visible rows, or the bar's last position would differ from the
    // list's: here both are 10 - 4 = 6.
    d.page = 4, d.trackTop = 16, d.columnRight = 16, d.trackBottom = 96;  // 80 px of track
    ASSERT_TRUE(bar.Create(d));
    list.AttachScrollBar(&bar, 200, 0);  // the bar at (300, 300), its down button at y 396
    EXPECT_EQ(bar.GetTotal(), 10);
    EXPECT_EQ(bar.GetPos(), 6);
    // Item 7 is in view as row 1, so this does not scroll and the bar stays at 6.
    list.Select(7);
    Frame(305, 400, kDown);
    list.Input(input.GetMouseState());
    list.Input(Frame(305, 400, kUp));
    EXPECT_EQ(bar.GetPos(), 6) << "already at the end";
    for (int i = 0; i < 3; ++i) {
        // Each press and release on the up button moves one row, from 6 to 5, 4 and 3.
        Frame(305, 305, kDown);
        list.Input(input.GetMouseState());
        list.Input(Frame(305, 305, kUp));
    }
    EXPECT_EQ(list.GetTopIndex(), 3) << "the up button scrolled three rows";
    // Rows 3 to 6 are in view. The bar is hidden because its item has no row, while the item stays
    // selected.
    EXPECT_FALSE(CellShown(list.GetCellIndex(CListBox::kSelectionBar))) << "item 7 is now below the rows";
    list.Select(1);
    EXPECT_EQ(bar.GetPos(), 1) << "selecting tells the bar";
    // Changes in the number of items must reach the scroll bar at once, without an Input in
    // between.
    list.DeleteItem(9);
    EXPECT_EQ(bar.GetTotal(), 9);
    list.Clear();
    EXPECT_EQ(bar.GetTotal(), 0);
    EXPECT_EQ(bar.GetPos(), 0);
    EXPECT_EQ(list.GetSelected(), -1);
}

TEST_F(ListBoxTest, DeletingKeepsFirstRowAndSelectionOnTheirItems) {
    Make(10);
    list.Select(7);
    // Deleting item 0 leaves 9 items, so the first row is 9 - 4 = 5 and the selection moves from 7
    // to 6 with its item. Deleting index 6 then removes the selected item itself, which leaves
    // none selected. From four items down the first row stays 0.
    const struct {
        int32_t index;
        bool deleted;
        int32_t top, selected;
    } steps[] = {
        {20, false, 6, 7}, {0, true, 5, 6},  // fewer items: the first row stays count - rows
        {6, true, 4, -1},  {1, true, 3, -1}, {3, true, 2, -1}, {2, true, 1, -1},
        {0, true, 0, -1},  {0, true, 0, -1}, {0, true, 0, -1},  // 2 left
    };
    int n = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(list.DeleteItem(s.index), s.deleted) << n;
        EXPECT_EQ(list.GetTopIndex(), s.top) << n;
        EXPECT_EQ(list.GetSelected(), s.selected) << n;
        ++n;
    }
    EXPECT_EQ(list.GetCount(), 2);
    // Followed through the steps, the items deleted are 0, 7, 2, 5, 4, 1, 3 and 6, which leaves 8
    // and 9.
    EXPECT_EQ(Text(0), "item 8");
}

TEST_F(ListBoxTest, InsertingBeforeTheSelectionKeepsIt) {
    Make(3);
    list.Select(1);
    list.InsertItem(0, 0, "new", 0);
    // An index past the end appends: the item lands at 4, and with five items the first row
    // becomes 5 - 4 = 1.
    list.InsertItem(99, 0, "last", 0);
    EXPECT_EQ(list.GetSelected(), 2);
    EXPECT_EQ(Text(0), "new");
    EXPECT_EQ(Text(4), "last");
    EXPECT_EQ(list.GetTopIndex(), 1);
}

TEST_F(ListBoxTest, TextsAreCutBetweenCharacters) {
    ListBoxDesc d = Desc();
    // The limit counts text bytes without the terminator, as the 6 bytes of あああ below show. In the
    // first text the sixth byte would be the first half of う, so 5 stay.
    d.textLength = 6;
    ASSERT_TRUE(list.Create(d));
    const std::string text = Sjis("aあいう");  // 1 + 2 + 2 + 2 bytes
    list.InsertItem(0, 0, text.c_str(), 0);
    EXPECT_EQ(Text(0), Sjis("aあい")) << "5 bytes: い's trail byte may not be split off";
    list.SetItem(0, 0, Sjis("ああああ").c_str());
    EXPECT_EQ(Text(0), Sjis("あああ"));
    // Four bytes of buffer leave 3 for text after the terminator, and half a character is not
    // copied.
    EXPECT_EQ(Text(0, 4), Sjis("あ")) << "3 bytes of room hold one character";
    EXPECT_EQ(Text(5), "(none)");
}

TEST_F(ListBoxTest, RowsAndColumnsAreDrawnInTheirColours) {
    Make(0);
    list.InsertItem(0, 0xFF0000, "red", 0);
    list.AddColumn(0, 0x0000FF, "BLUE", 100);
    // The label is 180 wide, so this column has 10 pixels before the edge; drawing must stop
    // there.
    list.AddColumn(0, 0x00FF00, "a column far too wide for the label", 170);
    // Columns are counted from 0 apart from the item's own text, so 0 is the blue one, and 2 is
    // past the two added.
    list.SetColumn(0, 0, 0x0000FF, "BLUE!");
    EXPECT_FALSE(list.SetColumn(0, 2, 0, "x"));
    EXPECT_FALSE(list.AddColumn(3, 0, "x", 0));
    ASSERT_TRUE(list.DrawItems());
    const CTextBitmap& bitmap = rows->GetBitmap();
    int red = 0, blue = 0, green = 0, lower = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint32_t p = bitmap.Pixel(x, y);
            // A pixel counts only at or beyond its column's x, or left of 100 for the item's text,
            // so text drawn in the wrong place does not help the test pass.
            red += p == 0xFF0000 && x < 100;
            blue += p == 0x0000FF && x >= 100;
            green += p == 0x00FF00 && x >= 170;
            lower += p != 0 && y >= 20;
        }
    EXPECT_GT(red, 10);
    EXPECT_GT(blue, 10);
    EXPECT_GT(green, 5) << "cut by the label's edge";
    EXPECT_EQ(lower, 0) << "one row";
}

TEST_F(ListBoxTest, AutoSizeFitsTheFrameToTheRows) {
    Make(0, true);
    // The height is 20 for each row up to the four visible ones, so six lines still give 80.
    const struct {
        int32_t items, height;
    } cases[] = {{0, 0}, {1, 20}, {3, 60}, {6, 80}};
    // The count carries over, so the same list grows from case to case and is resized on the way,
    // not built anew.
    int32_t count = 0;
    for (const auto& c : cases) {
        while (count < c.items) list.AddLine(0xFFFFFF, "line", count++);
        const gfx::RECT middle = CellRect(list.GetCellIndex(CListBox::kMiddle));
        EXPECT_EQ(middle.bottom - middle.top, c.height) << c.items;
        // 308 is the box's y of 300 and the 8 pixels of the top piece; with no rows the bottom
        // piece follows directly.
        EXPECT_EQ(CellPosition(list.GetCellIndex(CListBox::kBottom))[1], 308 + c.height) << c.items;
        gfx::RECT source = {};
        rows->GetSourceRect(&source);
        EXPECT_EQ(source.bottom - source.top, c.height) << c.items;
        int32_t cx = 0, cy = 0;
        list.GetCenter(&cx, &cy);
        // The centre is relative to the box: half the width of 200, without its x. Three rows give
        // a y of (16 + 60) / 2 = 38.
        EXPECT_EQ(cx, 100);
        EXPECT_EQ(cy, (16 + c.height) / 2);
    }
}

TEST_F(ListBoxTest, MovingCarriesEveryPart) {
    Make(3);
    list.Select(0);
    // From the new corner (50, 250) the bottom piece is at 250 + 8 + 80 = 338, the label at + (8,
    // 10) and the selection bar at + (4, 10).
    list.SetPosition(50, 250);
    EXPECT_EQ(CellPosition(list.GetCellIndex(CListBox::kBottom)), (std::array<int32_t, 2>{50, 338}));
    EXPECT_EQ(CellPosition(rows->GetCellIndex()), (std::array<int32_t, 2>{58, 260}));
    EXPECT_EQ(CellPosition(list.GetCellIndex(CListBox::kSelectionBar)), (std::array<int32_t, 2>{54, 260}));
    // The clickable rows move too: (285 - 260) / 20 is row 1.
    EXPECT_EQ(list.Input(Click(60, 285)), 1);
    EXPECT_EQ(list.GetSelected(), 1);
    ListBoxDesc none = Desc();
    // The new list is back at (100, 300) with an item in row 0, so the click would select it if
    // the middle piece were not empty.
    none.frameMiddle = {};
    ASSERT_TRUE(list.Create(none));
    list.InsertItem(0, 0, "x", 0);
    EXPECT_EQ(list.Input(Click(120, 315)), 0) << "no middle piece: no input";
}

}  // namespace
