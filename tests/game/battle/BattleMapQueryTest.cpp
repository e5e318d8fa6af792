#include "BattleMapFixture.h"

#include "game/battle/MapWall.h"
#include "game/battle/Obstacle.h"
#include "game/battle/SteerRequest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int32_t, int32_t>;

class MapQueryTest : public BattleMapFixture {
protected:
    void SetUp() override {
        BattleMapFixture::SetUp();
        ASSERT_TRUE(LoadFlat());
    }

    // The cells FindBlockedCell tests on a line, found by blocking one cell at a time.
    std::vector<Cell> TestedCells(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
        std::vector<Cell> tested;
        for (int32_t row = 0; row < 8; ++row) {
            for (int32_t col = 0; col < 8; ++col) {
                Block(col, row);
                int32_t fc = -1, fr = -1;
                if (map.FindBlockedCell(c0, r0, c1, r1, &fc, &fr)) {
                    EXPECT_EQ(Cell(fc, fr), Cell(col, row));
                    tested.emplace_back(col, row);
                }
                map.GetCellPtrAt(col, row)->Flags = 0;
            }
        }
        std::sort(tested.begin(), tested.end());
        return tested;
    }
};

TEST_F(MapQueryTest, CellLookupTruncatesTowardZeroAndRefusesCellsOffTheGrid) {
    SetHeight(0, 2, 17);
    MapCell cell{};
    ASSERT_TRUE(map.GetCell(-1.0f, 10.0f, &cell));
    EXPECT_EQ(cell.Height, 17);
    cell.Height = 99;
    EXPECT_FALSE(map.GetCell(kSide * 4.0f, 0.0f, &cell));
    EXPECT_FALSE(map.GetCell(-4.0f, 0.0f, &cell));
    EXPECT_FALSE(map.GetCell(0.0f, 0.0f, nullptr));
    EXPECT_EQ(cell.Height, 99);  // untouched
    EXPECT_EQ(map.GetCellPtr(kSide * 4.0f, 0.0f), nullptr);
    EXPECT_TRUE(map.IsBlocked(-4.0f, 0.0f));
    EXPECT_TRUE(map.IsBlocked(0.0f, 1.0e30f));
    EXPECT_FALSE(map.IsBlocked(10.0f, 10.0f));
    Block(2, 2);
    EXPECT_TRUE(map.IsBlocked(10.0f, 10.0f));
}

TEST_F(MapQueryTest, PlayAreaBandsOnTheSmallestMap) {
    struct Case {
        float x, z;
        int32_t area;
    } cases[] = {{150, 512, 2},   {300, 512, 1},   {320, 512, 1},     {512, 320, 1},   {400, 400, 0},
                 {674, 512, 0},   {700, 512, 1},   {724, 512, 1},     {724.5f, 512, 2}, {2000, 512, 2},
                 {512, 724.5f, 2}, {-5, 512, 2}};
    ASSERT_EQ(map.GetSizeClass(), 0);
    for (const Case& c : cases) {
        CVector3 p(c.x, 0.0f, c.z);
        EXPECT_EQ(map.CheckArea(&p), c.area) << c.x << ", " << c.z;
    }
}

TEST_F(MapQueryTest, GridLineTestsTheCellsAfterStepping) {
    struct Case {
        int32_t c0, r0, c1, r1;
        std::vector<Cell> tested;
    } cases[] = {
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {0, 0, 2, 2, {{0, 1}, {1, 2}, {2, 3}}},  // ties step along columns and overshoot
        {1, 5, 1, 1, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}},
        {3, 3, 3, 3, {}},  // same cell: nothing tested
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c0 << "," << c.r0 << " -> " << c.c1 << "," << c.r1);
        EXPECT_EQ(TestedCells(c.c0, c.r0, c.c1, c.r1), c.tested);
    }
    Block(3, 3);
    EXPECT_EQ(map.FindBlockedCell(3, 3, 3, 3, nullptr, nullptr), 0);
    int32_t col = 0, row = 0;
    EXPECT_EQ(map.FindBlockedCell(2, 2, -3, 2, &col, &row), 1);  // the first cell off the grid
    EXPECT_EQ(Cell(col, row), Cell(-1, 2));
}

TEST_F(MapQueryTest, LineOfSightOverCellHeights) {
    // A ridge at column 10, rows 0-20, 50 high.
    for (int32_t row = 0; row <= 20; ++row) SetHeight(10, row, 50);
    struct Case {
        const char* name;
        float x1, y1, z1, x2, y2, z2;
        bool clear;
    } cases[] = {
        {"ridge between the points", 2, 10, 40, 80, 10, 40, false},
        {"line above the ridge", 2, 60, 40, 80, 60, 40, true},
        {"exactly at the ridge's height", 2, 49.5f, 40, 80, 49.5f, 40, true},
        {"one unit lower", 2, 48.5f, 40, 80, 48.5f, 40, false},
        {"line beside the ridge", 2, 10, 100, 80, 10, 100, true},
        {"both points in one cell", 41, 60, 41, 42, 60, 43, true},
        {"both points in the ridge's cell, below it", 41, 10, 41, 42, 60, 43, false},
        {"from off the grid", -400, 10, 40, 80, 60, 40, true},
        {"wholly off the grid", -400, 0, -400, -900, 0, 5000, true},
        {"towards a far point", 2, 10, 40, 1.0e30f, 10, 40, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map.HasLineOfSight(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2), c.clear) << c.name;
    }
}

TEST_F(MapQueryTest, LineOfSightFindsOneHighCellAnywhereAlongALongLine) {
    // A wall across all rows at one column, on flat ground: wherever it stands along the line
    // (run starts and ends, block edges, the end cells), one unit above the line blocks and the
    // line's own truncated height does not. Each answer is the same from the other end.
    struct Case {
        int32_t wallCol;
        float y1, y2;      // the line's heights at x = 2 and x = 602 (columns 0 and 150)
        int32_t clearAt;   // the highest wall the line passes
    } cases[] = {
        {0, 10, 10, 10},    {1, 10, 10, 10},    {15, 10, 10, 10},   {16, 10, 10, 10},  {17, 10, 10, 10},
        {31, 10, 10, 10},   {32, 10, 10, 10},   {64, 10, 10, 10},   {127, 10, 10, 10}, {149, 10, 10, 10},
        {150, 10, 10, 10},  {140, 100, 0, 7},   {10, 100, 0, 93},   {75, 0, 100, 50},
    };
    for (const Case& c : cases) {
        for (int32_t above : {0, 1}) {
            for (int32_t row = 0; row < 64; ++row) SetHeight(c.wallCol, row, c.clearAt + above);
            const bool forward = map.HasLineOfSight(2, c.y1, 42, 602, c.y2, 170);
            const bool back = map.HasLineOfSight(602, c.y2, 170, 2, c.y1, 42);
            EXPECT_EQ(forward, above == 0) << "wall at column " << c.wallCol << ", height " << c.clearAt + above;
            EXPECT_EQ(back, forward) << "wall at column " << c.wallCol;
            for (int32_t row = 0; row < 64; ++row) SetHeight(c.wallCol, row, 0);
        }
    }
}

TEST_F(MapQueryTest, LineOfSightBelowTheGroundIsBlockedEverywhere) {
    // Lines under the whole grid, steep or flat: every run must be walked cell by cell.
    for (int32_t col = 0; col < kSide; ++col)
        for (int32_t row = 0; row < kSide; ++row) SetHeight(col, row, col == 200 ? 0 : -100);
    EXPECT_TRUE(map.HasLineOfSight(2, -99.5f, 2, 700, -99.5f, 300));
    EXPECT_FALSE(map.HasLineOfSight(2, -99.5f, 2, 900, -99.5f, 300));  // over column 200
    EXPECT_FALSE(map.HasLineOfSight(2, -101.5f, 2, 700, -101.5f, 300));
    EXPECT_TRUE(map.HasLineOfSight(2, -1, 2, 900, -1, 300));  // -0.5 truncates to 0: the 0 cell does not block
    EXPECT_FALSE(map.HasLineOfSight(2, -2, 2, 900, -2, 300));
}

// A kept path answers as the map without one: lines between the same cells at other heights,
// other points in the same cells, cells changed under a kept path, lines too long to keep,
// lines off the grid and heights that are not finite.
TEST_F(MapQueryTest, LineOfSightFromAKeptPathAnswersAsWithout) {
    std::mt19937 random(57);
    std::uniform_int_distribution<int32_t> ground(0, 12);
    for (int32_t col = 0; col < kSide; ++col)
        for (int32_t row = 0; row < kSide; ++row) SetHeight(col, row, ground(random) + (col % 37 == 5 ? 40 : 0));
    std::uniform_real_distribution<float> place(-100.0f, kSide * 4.0f + 100.0f);
    std::uniform_real_distribution<float> near(0.0f, 3.9f);
    std::uniform_real_distribution<float> height(-5.0f, 60.0f);
    const float odd[] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1.0e30f};
    SightPath path;
    int32_t kept = 0, blocked = 0;
    for (int32_t line = 0; line < 400; ++line) {
        float x1 = place(random), z1 = place(random), x2 = place(random), z2 = place(random);
        if (line % 2 == 0) {  // short lines, mostly kept
            x2 = x1 + (x2 - x1) * 0.25f;
            z2 = z1 + (z2 - z1) * 0.25f;
        }
        for (int32_t ask = 0; ask < 6; ++ask) {
            const float cx1 = std::floor(x1 / 4.0f) * 4.0f + near(random), cz1 = std::floor(z1 / 4.0f) * 4.0f + near(random);
            float y1 = height(random), y2 = height(random);
            if (ask == 5) y2 = odd[line % 3];
            if (ask == 3) SetHeight(std::clamp(int32_t(x1 / 4.0f), 0, kSide - 1), std::clamp(int32_t(z1 / 4.0f), 0, kSide - 1), ground(random) * 5);
            const bool plain = map.HasLineOfSight(cx1, y1, cz1, x2, y2, z2);
            EXPECT_EQ(map.HasLineOfSight(cx1, y1, cz1, x2, y2, z2, &path), plain) << "line " << line << " ask " << ask;
            kept += path.CellsStamp != 0 ? 1 : 0;
            blocked += plain ? 0 : 1;
        }
    }
    // The table covers both kinds of answer, and paths kept and too long to keep.
    EXPECT_GT(kept, 800);
    EXPECT_LT(kept, 2400);
    EXPECT_GT(blocked, 200);
    EXPECT_LT(blocked, 2200);
}

// A kept path gives its last answer again only while the line's ends stay close to the heights
// it was worked out for: ends that creep, bob or jump across the height where a cell starts to
// block, between the same cells, are answered as without a path at every step.
TEST_F(MapQueryTest, LineOfSightFromAKeptPathFollowsEndsThatMove) {
    // A wall across every row at column 43, between a line's ends at columns 2 and 152; the line
    // passes it about a quarter of the way along, inside a stretch of the height table.
    struct Case {
        const char* name;
        int32_t wall;
        float y1, y2;        // the ends' heights at first
        float move1, move2;  // how far each end moves each time
        float bob;           // every other time both ends are this much higher
    } cases[] = {
        {"sinking onto the wall", 30, 32.0f, 32.0f, -0.02f, -0.02f, 0.0f},
        {"rising over the wall", 30, 27.0f, 27.0f, 0.02f, 0.02f, 0.0f},
        {"sloped line sinking", 30, 26.0f, 56.0f, -0.03f, -0.03f, 0.0f},
        {"bobbing across the wall's top", 30, 28.9f, 28.9f, 0.001f, 0.001f, 0.6f},
        {"tiny steps at the wall's top", 30, 29.4999f, 29.4999f, 0.00001f, 0.00001f, 0.0f},
        {"tall wall, large heights", 20000, 20000.0f, 20000.0f, -0.006f, -0.006f, 0.0f},
        {"sinking below the ground, truncated toward zero", 0, 0.3f, 0.3f, -0.01f, -0.01f, 0.0f},
        {"rising from below the ground", 0, -2.5f, -2.5f, 0.01f, 0.01f, 0.0f},
        {"one end moving, the other still", 30, 60.0f, 20.0f, -0.15f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        for (int32_t row = 0; row < kSide; ++row) SetHeight(43, row, c.wall);
        SightPath path;
        int32_t changes = 0;
        bool last = false;
        for (int32_t i = 0; i < 200; ++i) {
            const float bob = i % 2 == 1 ? c.bob : 0.0f;
            const float y1 = c.y1 + float(i) * c.move1 + bob, y2 = c.y2 + float(i) * c.move2 + bob;
            const bool plain = map.HasLineOfSight(10, y1, 100, 610, y2, 130);
            ASSERT_EQ(map.HasLineOfSight(10, y1, 100, 610, y2, 130, &path), plain) << c.name << ", time " << i;
            changes += i > 0 && plain != last ? 1 : 0;
            last = plain;
        }
        EXPECT_GT(changes, 0) << c.name << ": the answer never changed";
        for (int32_t row = 0; row < kSide; ++row) SetHeight(43, row, 0);
    }
}

TEST_F(MapQueryTest, SectorTablesAreAbsentWithoutData) {
    EXPECT_EQ(map.GetSectorEntry(10.0f, 10.0f), nullptr);
    EXPECT_EQ(map.GetSectorObjects(10.0f, 10.0f), nullptr);
}

class SteerTest : public MapQueryTest {
protected:
    SteerRequest Request(float px, float pz, float gx, float gz) {
        SteerRequest r;
        r.Position = CVector3(px, 0.0f, pz);
        r.Goal = CVector3(gx, 0.0f, gz);
        return r;
    }
    static Cell TargetCell(const SteerRequest& r) { return {int32_t(r.Target.x) / 4, int32_t(r.Target.z) / 4}; }

    // Only the cells marked '#' in `rows` blocked, the first row's first character at (col, row):
    // a mover steered from p to g takes `corner` first and goes round in `direction`.
    void ExpectWayRound(const std::vector<const char*>& rows, int32_t col, int32_t row, float px, float pz,
                        float gx, float gz, Cell corner, int32_t direction) {
        for (int32_t r = 0; r < kSide; ++r)
            for (int32_t c = 0; c < kSide; ++c) map.GetCellPtrAt(c, r)->Flags = 0;
        for (size_t r = 0; r < rows.size(); ++r)
            for (int32_t c = 0; rows[r][c]; ++c)
                if (rows[r][c] == '#') Block(col + c, row + int32_t(r));
        ASSERT_TRUE(map.BuildObstacleOutlines());
        SteerRequest request = Request(px, pz, gx, gz);
        map.SteerAroundObstacles(&request);
        ASSERT_NE(request.Corner, nullptr);
        EXPECT_EQ(Cell(request.Corner->GetCol(), request.Corner->GetRow()), corner);
        EXPECT_EQ(request.Direction, direction);
    }
};

TEST_F(SteerTest, FreeLineAndBlockedStartHeadForTheGoal) {
    Block(20, 20);
    map.BuildObstacleOutlines();
    SteerRequest r = Request(42.0f, 82.0f, 160.0f, 150.0f);  // passes beside the cell
    map.SteerAroundObstacles(&r);
    EXPECT_EQ(r.Target.x, 160.0f);
    EXPECT_EQ(r.Target.z, 150.0f);
    EXPECT_EQ(r.Obstacle, nullptr);

    r = Request(82.0f, 82.0f, 160.0f, 82.0f);  // standing in the blocked cell
    r.Obstacle = map.GetFirstObstacle();
    r.Corner = r.Obstacle->GetFirstCorner();
    EXPECT_EQ(map.SteerAroundObstacles(&r), 1);
    EXPECT_EQ(r.Target.x, 160.0f);
    EXPECT_EQ(r.Target.z, 82.0f);
    EXPECT_EQ(r.Obstacle, nullptr);
    EXPECT_EQ(r.Corner, nullptr);
}

TEST_F(SteerTest, AroundAWallCornerByCorner) {
    // A wall across the way: column 20, rows 15-25.
    for (int32_t row = 15; row <= 25; ++row) Block(20, row);
    map.BuildObstacleOutlines();
    CObstacle* wall = map.GetFirstObstacle();
    ASSERT_NE(wall, nullptr);
    SteerRequest r = Request(42.0f, 86.0f, 162.0f, 86.0f);  // cells (10, 21) -> (40, 21)
    map.SteerAroundObstacles(&r);
    EXPECT_EQ(r.Obstacle, wall);
    ASSERT_NE(r.Corner, nullptr);
    // The cheapest corner in a straight line: round the nearer end, just past the wall.
    EXPECT_EQ(TargetCell(r), Cell(21, 26));
    EXPECT_EQ(r.Corner->GetCode(), 1);
    EXPECT_EQ(r.Direction, 0);  // back round that end is far shorter than round the other
    CObstacleOutline* first = r.Corner;
    CObstacleOutline* expected = r.Direction == 1 ? first->GetNext() : first->GetPrev();
    ASSERT_NE(expected, nullptr);
    map.SteerAroundObstacles(&r);  // the same obstacle still blocks: one corner on
    EXPECT_EQ(r.Corner, expected);
    EXPECT_EQ(TargetCell(r), Cell(expected->GetCol(), expected->GetRow()));
    EXPECT_EQ(TargetCell(r), Cell(19, 26));
}

// The length walked along the ring is kept in f32, each step's distance added in double: two
// ways round whose lengths differ only in their last bits are told apart as the walk adds them.
TEST_F(SteerTest, WalkedLengthAddsEachStepInDoubleBeforeRounding) {
    const std::vector<const char*> castle = {
        ".................#########..............", "............#######...####..............",
        "............#######...####..............", "............########...#######..........",
        "............########...#######..........", ".............########..#######..........",
        ".............########..#######..........", ".............########..#######..........",
        ".............########..#######..........", "................#####..#######..........",
        "................#############...........", "...............##############...........",
        "...............##############...........", "...............##############...........",
        "...............##############...........", "...............##############...........",
        "..................########..............", "..................########..............",
    };
    const std::vector<const char*> tower = {
        "....................#..##...............", "....................#..###..............",
        "...............###########..............", "...............###########..............",
        "...............###############..........", "...............###############..........",
        ".............#################..........", ".............#################..........",
        ".............#################..........", ".............#################..........",
        "............##################..........", ".............#######..########..........",
        ".............#######..########..........", ".............#######....................",
        "...............###......................",
    };
    struct Case {
        const std::vector<const char*>* rows;  // from row 12
        float px, pz, gx, gz;
        Cell corner;
        int32_t direction;
    } cases[] = {
        {&castle, 78, 149, 60, 111, {17, 30}, 0},  // rounding each step first gives 1
        {&castle, 78, 149, 60, 107, {17, 30}, 0},
        {&castle, 78, 149, 64, 111, {17, 30}, 0},
        {&tower, 7, 38, 53, 101, {11, 23}, 1},  // rounding each step first gives 0
        {&tower, 7, 38, 53, 105, {11, 23}, 1},
        {&tower, 7, 38, 49, 101, {11, 23}, 1},
        {&tower, 7, 38, 57, 101, {11, 21}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gx << ", " << c.gz);
        ExpectWayRound(*c.rows, 0, 12, c.px, c.pz, c.gx, c.gz, c.corner, c.direction);
    }
}

// A way's total (the walked length and the rest to the goal) and its rest are compared in
// double: two ways whose totals differ below f32's last bit are still told apart.
TEST_F(SteerTest, WayTotalsAndRestsAreComparedInDouble) {
    const std::vector<const char*> step = {".##", "##."};
    const std::vector<const char*> block = {"###.", "####", ".###"};
    const std::vector<const char*> comb = {"#.", "##", "#.", "##", "##", ".#"};
    const std::vector<const char*> bar = {".#..", "####"};
    struct Case {
        const std::vector<const char*>* rows;
        int32_t col, row;  // the cell of the first row's first character
        float px, pz, gx, gz;
        Cell corner;
        int32_t direction;
    } cases[] = {
        {&step, 100, 224, 522, 922, 398, 898, {103, 225}, 1},  // totals kept in f32 tie and give 0
        {&step, 100, 224, 522, 922, 394, 898, {103, 225}, 0},
        {&step, 100, 224, 522, 922, 402, 898, {103, 225}, 1},
        {&block, 117, 45, 298, 874, 482, 178, {117, 48}, 1},  // in f32: 0
        {&block, 117, 45, 298, 874, 478, 178, {117, 48}, 0},
        {&block, 117, 45, 298, 874, 482, 174, {117, 48}, 0},
        {&comb, 152, 157, 702, 142, 610, 654, {153, 156}, 1},  // in f32: 0
        {&comb, 152, 157, 702, 142, 610, 658, {153, 156}, 0},
        {&comb, 152, 157, 702, 142, 606, 654, {153, 156}, 1},
        {&bar, 134, 114, 261.636f, 839.257f, 540.85f, 457.587f, {133, 116}, 1},  // in f32: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gx << ", " << c.gz);
        ExpectWayRound(*c.rows, c.col, c.row, c.px, c.pz, c.gx, c.gz, c.corner, c.direction);
    }
}

TEST_F(SteerTest, TurnsBackAtTheEndOfAnOpenChain) {
    // A bar on the left edge has an open outline.
    for (int32_t col = 0; col <= 3; ++col) Block(col, 10);
    map.BuildObstacleOutlines();
    CObstacle* bar = map.GetFirstObstacle();
    CObstacleOutline* end = nullptr;
    for (CObstacleOutline* c = bar->GetFirstCorner(); c; c = c->GetListNext()) {
        if (!c->GetNext()) end = c;
    }
    ASSERT_NE(end, nullptr);
    ASSERT_NE(end->GetPrev(), nullptr);
    SteerRequest r = Request(6.0f, 30.0f, 6.0f, 60.0f);  // (1, 7) -> (1, 15) through the bar
    r.Obstacle = bar;
    r.Corner = end;
    r.Direction = 1;
    map.SteerAroundObstacles(&r);
    EXPECT_EQ(r.Direction, 0);
    EXPECT_EQ(r.Corner, end->GetPrev());
}

TEST_F(SteerTest, NoReachableCornerOrAWayOffTheGridStands) {
    // A ring around the mover: every corner is outside the ring.
    for (int32_t i = 10; i <= 20; ++i) {
        Block(i, 10);
        Block(i, 20);
        Block(10, i);
        Block(20, i);
    }
    map.BuildObstacleOutlines();
    SteerRequest r = Request(62.0f, 62.0f, 200.0f, 62.0f);
    map.SteerAroundObstacles(&r);
    EXPECT_EQ(r.Target.x, 62.0f);
    EXPECT_EQ(r.Target.z, 62.0f);
    EXPECT_EQ(r.Corner, nullptr);
    EXPECT_EQ(r.Obstacle, map.GetFirstObstacle());

    r = Request(2.0f, 2.0f, -50.0f, 2.0f);  // the first blocking cell lies off the grid
    map.SteerAroundObstacles(&r);
    EXPECT_EQ(r.Target.x, 2.0f);
    EXPECT_EQ(r.Obstacle, nullptr);
    EXPECT_EQ(r.Corner, nullptr);
}

// The wall edits change the wall list only: the sector lists keep naming a removed wall, which
// stays whole until the map is cleared.
TEST_F(MapQueryTest, WallEditsLeaveTheSectorListsAsTheyWere) {
    WriteFlatTerrain();
    data.SetGrid(kSide, kSide);
    data.Walls() = {{0.0f, 0.0f, 8.0f, 0.0f}, {8.0f, 0.0f, 8.0f, 8.0f}};
    data.SectorWalls().assign(size_t(data.GetSectorCount()), {});
    data.SectorWalls()[0] = {0, 1, 7, -1};  // 7 and -1 name no wall
    ASSERT_TRUE(map.Load(data, false));
    const SectorWallEntry* entry = map.GetSectorEntry(1.0f, 1.0f);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->Count, 2);
    EXPECT_EQ(entry->Walls[1]->X2, 8.0f);
    EXPECT_EQ(map.GetSectorEntry(-20.0f, 1.0f), nullptr);
    EXPECT_EQ(map.GetSectorEntry(1.0f, kSide * 4.0f), nullptr);

    EXPECT_TRUE(map.AddWall(2, 0, 2, 2));  // exists already
    EXPECT_EQ(map.GetWallCount(), 2);
    EXPECT_TRUE(map.AddWall(5, 5, 6, 6));
    EXPECT_TRUE(map.AddWall(5, 5, 6, 6));
    EXPECT_EQ(map.GetWallCount(), 3);
    const struct {
        int32_t col, row;
        bool removed;
        int32_t walls;
    } edits[] = {{0, 0, true, 2}, {0, 0, false, 2}, {2, 2, true, 1}, {50, 50, false, 1}, {5, 5, true, 0}};
    for (const auto& e : edits) {
        SCOPED_TRACE(testing::Message() << "walls at (" << e.col << ", " << e.row << ")");
        EXPECT_EQ(map.RemoveWallsAt(e.col, e.row), e.removed);
        EXPECT_EQ(map.GetWallCount(), e.walls);
        ASSERT_EQ(map.GetSectorEntry(1.0f, 1.0f), entry);
        ASSERT_EQ(entry->Count, 2);  // not updated
        EXPECT_EQ(entry->Walls[0]->X1, 0.0f);
        EXPECT_EQ(entry->Walls[0]->Z2, 0.0f);
        EXPECT_EQ(entry->Walls[1]->X1, 8.0f);
        EXPECT_EQ(entry->Walls[1]->Z2, 8.0f);
    }
    // A wall added at a removed wall's place is a new one.
    EXPECT_TRUE(map.AddWall(0, 0, 2, 0));
    EXPECT_EQ(map.GetWallCount(), 1);
    EXPECT_NE(map.GetFirstWall(), entry->Walls[0]);
    ASSERT_TRUE(map.Load(data, false));  // the removed walls go with the old map
    EXPECT_EQ(map.GetWallCount(), 2);
    EXPECT_EQ(map.GetSectorEntry(1.0f, 1.0f)->Count, 2);
}

}  // namespace
