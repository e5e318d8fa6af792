/*
 * Checks how blocked cells of the battle map are grouped into numbered obstacles and how the
 * outline of an obstacle becomes a chain of corners. The tests block cells on a flat map, call
 * BuildObstacleOutlines, then read the labels back from the cells and the corners from the
 * obstacles. A corner sits on two chains: the list link visits the corners an obstacle holds,
 * while next and previous follow the outline. Scattered grids are compared with two plainer
 * methods, a labelling pass that merges as it goes and a search for the next corner. Both
 * labellings write to the same cells, so the first result is copied out before the second runs.
 */
#include "BattleMapFixture.h"

#include "game/battle/Obstacle.h"

#include <tuple>
#include <vector>

namespace {

using Corner = std::tuple<int32_t, int32_t, int32_t>;  // col, row, code

class OutlineTest : public BattleMapFixture {
protected:
    // The flat map brings no obstacles of its own, so the obstacle counts in the tests come from
    // the cells they block.
    void SetUp() override {
        BattleMapFixture::SetUp();
        ASSERT_TRUE(LoadFlat());
    }

    // Follows the list link, so corners that are not joined along the outline are included as
    // well.
    static std::vector<Corner> Corners(const CObstacle* o) {
        std::vector<Corner> out;
        for (CObstacleOutline* c = o->GetFirstCorner(); c; c = c->GetListNext()) {
            out.emplace_back(c->GetCol(), c->GetRow(), c->GetCode());
        }
        return out;
    }
    static Corner Of(const CObstacleOutline* c) { return {c->GetCol(), c->GetRow(), c->GetCode()}; }

    // Every previous link mirrors a next link.
    static void ExpectMirroredLinks(const CObstacle* o) {
        // A missing link is allowed, since an outline cut by the map edge has two loose ends.
        for (CObstacleOutline* c = o->GetFirstCorner(); c; c = c->GetListNext()) {
            if (c->GetNext()) {
                EXPECT_EQ(c->GetNext()->GetPrev(), c);
            }
            if (c->GetPrev()) {
                EXPECT_EQ(c->GetPrev()->GetNext(), c);
            }
        }
    }

    // Gives -1 for a cell that belongs to no obstacle.
    int32_t Label(int32_t col, int32_t row) { return map.GetCellPtrAt(col, row)->Obstacle; }

    // Labels as a pass that merges as it goes would give them.
    std::vector<int32_t> MergingLabels() {
        // The pass below takes a label of 0 or more as a neighbour already visited, so labels left
        // by an earlier round must go first.
        for (int32_t i = 0; i < kSide * kSide; ++i) map.GetCellPtrAt(i % kSide, i / kSide)->Obstacle = -1;
        int32_t n = 0;
        // These are the four neighbours that row order has already passed. The other four are
        // still at -1 and could add nothing.
        const int32_t seen[4][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}};
        for (int32_t row = 0; row < kSide; ++row) {
            for (int32_t col = 0; col < kSide; ++col) {
                if (!map.IsBlockedCell(col, row)) continue;
                // Finds the lowest label among those neighbours; the cell pointer is null beyond
                // the map edge.
                int32_t m = -1;
                for (const auto& d : seen) {
                    const MapCell* c = map.GetCellPtrAt(col + d[0], row + d[1]);
                    if (c && c->Obstacle >= 0 && (m < 0 || c->Obstacle < m)) m = c->Obstacle;
                }
                if (m < 0) {
                    map.GetCellPtrAt(col, row)->Obstacle = n++;
                    continue;
                }
                map.GetCellPtrAt(col, row)->Obstacle = m;
                // The labels are read again for each neighbour because a merge renumbers the map.
                // With neighbours 0, 1 and 2, merging 1 into 0 turns 2 into 1, and that 1 is
                // merged next. A neighbour that already became m is passed over, so n drops once
                // per merge.
                for (const auto& d : seen) {
                    const MapCell* c = map.GetCellPtrAt(col + d[0], row + d[1]);
                    if (c && c->Obstacle >= 0 && c->Obstacle != m) {
                        map.MergeObstacleLabels(c->Obstacle, m);
                        --n;
                    }
                }
            }
        }
        std::vector<int32_t> labels;
        for (int32_t i = 0; i < kSide * kSide; ++i) labels.push_back(Label(i % kSide, i / kSide));
        return labels;
    }
};

// The corners lie one cell diagonally outside the blocked cell: (5,5) gives columns and rows 4 and
// 6.
TEST_F(OutlineTest, SingleCellGivesAClosedRingOfFourCorners) {
    Block(5, 5);
    ASSERT_TRUE(map.BuildObstacleOutlines());
    ASSERT_EQ(map.GetObstacleCount(), 1);
    const CObstacle* o = map.GetFirstObstacle();
    EXPECT_EQ(Corners(o), (std::vector<Corner>{{4, 4, 3}, {4, 6, 0}, {6, 6, 1}, {6, 4, 2}}));
    std::vector<Corner> ring;
    const CObstacleOutline* c = o->GetFirstCorner();
    // Five steps over four corners, so the fifth must be the first corner again.
    for (int32_t i = 0; i < 5; ++i, c = c->GetNext()) {
        ASSERT_NE(c, nullptr);
        ring.push_back(Of(c));
    }
    EXPECT_EQ(ring, (std::vector<Corner>{{4, 4, 3}, {4, 6, 0}, {6, 6, 1}, {6, 4, 2}, {4, 4, 3}}));
    ExpectMirroredLinks(o);
    EXPECT_EQ(o->CountLinked(), 4);
    EXPECT_EQ(Label(5, 5), 0);
    EXPECT_EQ(Label(5, 6), -1);
}

// The two corners that would lie in column -1 are missing, which leaves two corners with one link
// between them and loose ends on both sides.
TEST_F(OutlineTest, CellOnTheLeftEdgeGivesAnOpenChain) {
    Block(0, 5);
    ASSERT_TRUE(map.BuildObstacleOutlines());
    const CObstacle* o = map.GetFirstObstacle();
    ASSERT_EQ(Corners(o), (std::vector<Corner>{{1, 6, 1}, {1, 4, 2}}));
    const CObstacleOutline* first = o->GetFirstCorner();
    const CObstacleOutline* second = first->GetListNext();
    EXPECT_EQ(first->GetNext(), second);
    EXPECT_EQ(second->GetNext(), nullptr);
    EXPECT_EQ(first->GetPrev(), nullptr);
    EXPECT_EQ(map.FindNextCorner(o, second), nullptr);
}

// The shape is an L. It has five outward corners, and the inward one between bar and arm gives no
// corner.
TEST_F(OutlineTest, BarWithAnArmHasFiveCornersLinkedBothWays) {
    for (int32_t col = 3; col <= 6; ++col) Block(col, 2);
    Block(3, 3);
    Block(3, 4);
    ASSERT_TRUE(map.BuildObstacleOutlines());
    ASSERT_EQ(map.GetObstacleCount(), 1);
    const CObstacle* o = map.GetFirstObstacle();
    EXPECT_EQ(o->GetCornerCount(), 5);
    EXPECT_EQ(o->CountLinked(), 5);
    for (CObstacleOutline* c = o->GetFirstCorner(); c; c = c->GetListNext()) EXPECT_NE(c->GetPrev(), nullptr);
    ExpectMirroredLinks(o);
}

TEST_F(OutlineTest, DiagonalContactAndLateJoinsMakeOneObstacle) {
    Block(10, 10);
    Block(11, 11);  // corner contact only
    // A U: two arms (columns 20 and 24, rows 5-8) joined by row 9; a separate cell after them.
    for (int32_t row = 5; row <= 8; ++row) {
        Block(20, row);
        Block(24, row);
    }
    for (int32_t col = 20; col <= 24; ++col) Block(col, 9);
    Block(30, 6);
    ASSERT_TRUE(map.BuildObstacleOutlines());
    // The U, the single cell and the diagonal pair.
    EXPECT_EQ(map.GetObstacleCount(), 3);
    EXPECT_EQ(Label(20, 5), 0);  // first cell in row order
    EXPECT_EQ(Label(24, 5), 0);
    EXPECT_EQ(Label(22, 9), 0);
    EXPECT_EQ(Label(30, 6), 1);  // was label 2 before the arms merged
    EXPECT_EQ(Label(10, 10), 2);
    EXPECT_EQ(Label(11, 11), 2);
    // Two separate cells would give eight corners. The two that would fall on the other blocked
    // cell, (11,11) and (10,10), drop out.
    EXPECT_EQ(map.GetObstacle(2)->GetCornerCount(), 6);
}

// Label 1 becomes 0 and label 2 becomes 1, so the numbering keeps no gap.
TEST_F(OutlineTest, MergeMovesHigherLabelsDown) {
    for (int32_t i = 0; i < 3; ++i) map.GetCellPtrAt(i, 0)->Obstacle = i;
    map.MergeObstacleLabels(1, 0);
    EXPECT_EQ(Label(0, 0), 0);
    EXPECT_EQ(Label(1, 0), 0);
    EXPECT_EQ(Label(2, 0), 1);
}

TEST_F(OutlineTest, LabelsMatchAMergingPassOnScatteredGrids) {
    // The fixed seed makes the grids the same in each run, so a failing cell can be found again.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t i = 0; i < kSide * kSide; ++i) {
            // The rounds block about 20, 35 and 50 percent of the cells. Flags is overwritten
            // whole, so nothing of the previous grid remains.
            map.GetCellPtrAt(i % kSide, i / kSide)->Flags = next() % 100 < uint32_t(20 + 15 * round) ? CBattleMap::kSteepBits : 0;
        }
        // Must come before the build, which writes its own labels into the same cells.
        std::vector<int32_t> expected = MergingLabels();
        ASSERT_TRUE(map.BuildObstacleOutlines());
        for (int32_t i = 0; i < kSide * kSide; ++i) {
            ASSERT_EQ(Label(i % kSide, i / kSide), expected[size_t(i)]) << "cell " << i;
        }
        // The fast linking agrees with the walk that searches the corner list.
        for (CObstacle* o = map.GetFirstObstacle(); o; o = o->GetListNext()) {
            for (CObstacleOutline* c = o->GetFirstCorner(); c; c = c->GetListNext()) {
                ASSERT_EQ(c->GetNext(), map.FindNextCorner(o, c));
            }
        }
    }
}

TEST_F(OutlineTest, CornerListOperations) {
    CObstacle o;
    // The initialiser order is code, column, row, while FindCorner takes column, row, code.
    ObstacleCorner corners[] = {{3, 4, 4}, {0, 4, 6}, {1, 6, 6}};
    EXPECT_TRUE(o.AddCorners(3, corners));
    CObstacleOutline* middle = o.FindCorner(4, 6, 0);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(o.FindCorner(4, 6, 1), nullptr);
    EXPECT_EQ(o.IndexOf(middle), 1);
    // Adding corners does not join them along the outline here, so the test makes the one link
    // itself.
    o.GetFirstCorner()->SetNext(middle);
    middle->SetPrev(o.GetFirstCorner());
    EXPECT_EQ(o.CountLinked(), 1);
    o.RemoveCorner(middle);
    EXPECT_EQ(o.GetCornerCount(), 2);
    // Removing the corner also ends the link that led to it from the first corner.
    EXPECT_EQ(o.CountLinked(), 0);
    EXPECT_EQ(o.IndexOf(middle), -1);
}

// A map without loaded cells makes the build report failure and leaves the obstacle list empty.
TEST_F(OutlineTest, NoCellsNoObstacles) {
    CBattleMap empty;
    EXPECT_FALSE(empty.BuildObstacleOutlines());
    EXPECT_EQ(empty.GetFirstObstacle(), nullptr);
}

}  // namespace
