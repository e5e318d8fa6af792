// Scroll bars: the thumb's length and place from total, page and position (with the guards
// for an empty track and a position past the total), and dragging, the wheel, page clicks
// and the buttons.
#include "engine/render/Sprite.h"
#include "game/shell/ScrollBar.h"
#include "tests/game/shell/widgets/WidgetFixture.h"

namespace {

class ScrollBarTest : public WidgetFixture {
protected:
    // At (600, 100): up button [600, 616) x [100, 116), track [116, 316) (L = 200), down
    // button from y 316; 4-pixel thumb ends; 4 items a page.
    ScrollBarDesc Desc(int32_t trackBottom = 216) const {
        ScrollBarDesc d;
        d.sprite = sprite;
        d.x = 600, d.y = 100;
        d.up.sprite = d.down.sprite = sprite;
        d.up.x = 600, d.up.y = 100, d.up.normal = {232, 0, 248, 16};
        d.down.x = 600, d.down.y = 316, d.down.normal = {248, 0, 264, 16};
        d.track = {200, 0, 216, 232};
        d.thumbTop = {216, 0, 232, 4};
        d.thumbMiddle = {216, 4, 232, 200};
        d.thumbBottom = {216, 200, 232, 204};
        d.page = 4;
        d.thumbX = 0, d.trackTop = 16, d.columnRight = 16, d.trackBottom = trackBottom;
        return d;
    }
    void TearDown() override {
        bar.Release();
        WidgetFixture::TearDown();
    }
    int32_t Offset() const { return bar.GetThumbY() - 116; }
    CScrollBar bar;
};

TEST_F(ScrollBarTest, ThumbFollowsTotalPageAndPosition) {
    ASSERT_TRUE(bar.Create(Desc()));
    const struct {
        int32_t total, position, length, offset;
    } cases[] = {
        {0, 0, 200, 0},      // no items: the thumb fills the track
        {10, 0, 80, 0},      {10, 6, 80, 120}, {10, 9, 20, 180},
        {3, 0, 200, 0},      // fewer items than a page
        {10, 12, 8, 192},    // past the total: the ends only, at the track's end
        {10, -3, 80, 0},
        {1000, 500, 8, 100}, // shorter than its ends: the ends only
    };
    for (const auto& c : cases) {
        bar.SetTotal(c.total);
        bar.SetPos(c.position);
        EXPECT_EQ(bar.GetThumbLength(), c.length) << c.total << " " << c.position;
        EXPECT_EQ(Offset(), c.offset) << c.total << " " << c.position;
        const int32_t middle = bar.GetThumbCell(1);
        EXPECT_EQ(CellShown(middle), c.length > 8);
        if (c.length > 8) { EXPECT_EQ(CellRect(middle).bottom - CellRect(middle).top, c.length - 8); }
        EXPECT_EQ(CellPosition(bar.GetThumbCell(0))[1], 116 + c.offset);
        EXPECT_EQ(CellPosition(bar.GetThumbCell(2))[1], 116 + c.offset + c.length - 4);
    }
}

TEST_F(ScrollBarTest, AnEmptyTrackNeverDividesByZero) {
    ASSERT_TRUE(bar.Create(Desc(16)));
    bar.SetTotal(10);
    bar.SetPos(3);
    EXPECT_EQ(bar.GetThumbLength(), 8);
    EXPECT_EQ(Offset(), 0);
    EXPECT_EQ(bar.Input(Frame(605, 118, kDown)), 0);
    EXPECT_EQ(bar.Input(Frame(605, 160)), 3) << "the position comes from the thumb: 0";
    EXPECT_EQ(bar.GetPos(), 0);
    bar.Input(Frame(605, 160, kUp));
    EXPECT_EQ(bar.Input(Frame(605, 160, kKeep, -1)), 0);
}

TEST_F(ScrollBarTest, DraggingTheThumbStopsAtTheTrackEnds) {
    ASSERT_TRUE(bar.Create(Desc()));
    bar.SetTotal(10);
    const struct {
        int32_t y;
        Button button;
        int32_t result, position, offset;
    } steps[] = {
        {120, kDown, 0, 0, 0},  // pressed on the thumb: dragging starts
        {170, kKeep, 3, 2, 50}, // 50 px: position 10 x 50 / 200
        {175, kKeep, 0, 2, 55}, // no new position
        {500, kKeep, 3, 6, 120},// held past the end: L - length, position 10 x 120 / 200
        {10, kKeep, 3, 0, 0},   // and back past the top
        {10, kUp, 0, 0, 0},
        {170, kKeep, 0, 0, 0},  // released: no drag
    };
    int n = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(bar.Input(Frame(608, s.y, s.button)), s.result) << n;
        EXPECT_EQ(bar.GetPos(), s.position) << n;
        EXPECT_EQ(Offset(), s.offset) << n;
        ++n;
    }
}

TEST_F(ScrollBarTest, WheelMovesTheThumbFivePixels) {
    ASSERT_TRUE(bar.Create(Desc()));
    bar.SetTotal(10);
    const int32_t results[] = {0, 0, 0, 3};  // 20 px make one item
    for (int32_t expected : results) EXPECT_EQ(bar.Input(Frame(0, 0, kKeep, -1)), expected);
    EXPECT_EQ(bar.GetPos(), 1);
    EXPECT_EQ(Offset(), 20);
    EXPECT_EQ(bar.Input(Frame(0, 0, kKeep, 1)), 3);
    EXPECT_EQ(bar.GetPos(), 0);
}

TEST_F(ScrollBarTest, PageClicksAndButtons) {
    ASSERT_TRUE(bar.Create(Desc()));
    bar.SetTotal(10);
    const struct {
        int32_t x, y, result, position;
    } clicks[] = {
        {608, 250, 5, 4},  // below the thumb: a page down
        {608, 300, 5, 6},  // near the end: total - page, never more
        {608, 300, 0, 6},  // the thumb now reaches the end
        {608, 120, 4, 2},  // above the thumb: a page up
        {608, 120, 4, 0},  // not below 0
        {608, 120, 0, 0},  // now on the thumb
        {608, 320, 2, 1},  // down button
        {608, 320, 2, 2},  {608, 320, 2, 3}, {608, 320, 2, 4}, {608, 320, 2, 5}, {608, 320, 2, 6},
        {608, 320, 2, 6},  // no further than a page from the end
        {608, 105, 1, 5},  // up button
        {620, 250, 0, 5},  // outside the column
    };
    int n = 0;
    for (const auto& c : clicks) {
        Frame(c.x, c.y, kDown);
        bar.Input(input.GetMouseState());
        EXPECT_EQ(bar.Input(Frame(c.x, c.y, kUp)), c.result) << n;
        EXPECT_EQ(bar.GetPos(), c.position) << n;
        ++n;
    }
    bar.SetPos(0);
    Frame(608, 105, kDown);
    EXPECT_EQ(bar.Input(Frame(608, 105, kUp)), 1);
    EXPECT_EQ(bar.GetPos(), 0) << "not below 0";
}

TEST_F(ScrollBarTest, StatesShowHideAndIgnoreInput) {
    ASSERT_TRUE(bar.Create(Desc()));
    bar.SetTotal(10);
    bar.SetState(2);
    for (int32_t piece = 0; piece < 3; ++piece) EXPECT_FALSE(CellShown(bar.GetThumbCell(piece)));
    EXPECT_EQ(bar.GetUpButton()->GetState(), 2);
    Frame(608, 250, kDown);
    EXPECT_EQ(bar.Input(Frame(608, 250, kUp)), 0);
    bar.SetState(1);
    EXPECT_TRUE(CellShown(bar.GetThumbCell(1)));
    EXPECT_EQ(bar.GetUpButton()->GetState(), 0);
    Frame(608, 250, kDown);
    EXPECT_EQ(bar.Input(Frame(608, 250, kUp)), 0);
    bar.SetState(4);
    EXPECT_EQ(bar.GetState(), 0);
    Frame(608, 250, kDown);
    EXPECT_EQ(bar.Input(Frame(608, 250, kUp)), 5);
    EXPECT_EQ(bar.Input(nullptr), 0);
}

TEST_F(ScrollBarTest, MovingCarriesTheThumbAndButtons) {
    ASSERT_TRUE(bar.Create(Desc()));
    bar.SetTotal(10);
    bar.SetPos(6);
    bar.SetPosition(500, 50);
    EXPECT_EQ(CellPosition(bar.GetThumbCell(0)), (std::array<int32_t, 2>{500, 50 + 16 + 120}));
    EXPECT_EQ(CellPosition(bar.GetDownButton()->GetCellIndex()), (std::array<int32_t, 2>{500, 266}));
    Frame(508, 70, kDown);
    EXPECT_EQ(bar.Input(Frame(508, 70, kUp)), 4) << "the track moved too";
    ScrollBarDesc none = Desc();
    none.sprite = nullptr;
    EXPECT_FALSE(bar.Create(none));
}

}  // namespace
