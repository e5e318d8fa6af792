/*
 * Checks how points, segments and boxes lie against a convex volume, and segments against a quad.
 * The volumes are built here from eight corners: boxes and the frustum number them alike, so one
 * table of corner triples derives the six inward-facing planes of either. The tests are mostly
 * tables of cases with expected results, worked out for a cube, a turned box and a frustum whose
 * half-width equals its depth.
 */
#include "engine/core/Frustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/MathTable.h"
#include "engine/core/Matrix.h"

namespace {

// Plane through three corners; the inside is where the volume is.
void PlaneFromPoints(const CVector3& p0, const CVector3& p1, const CVector3& p2, float* plane) {
    // The order of the points decides the side: for corners 0, 1 and 2 of a box, +x cross +y gives
    // +z, into the box. Points on one line would give a zero length to divide by. The last term
    // makes the plane pass through p0.
    CVector3 normal;
    normal.Cross(p1 - p0, p2 - p0);
    const float length = std::sqrt(normal.LengthSq());
    plane[0] = normal.x / length;
    plane[1] = normal.y / length;
    plane[2] = normal.z / length;
    plane[3] = -(plane[0] * p0.x + plane[1] * p0.y + plane[2] * p0.z);
}

BoxVolume VolumeFromCorners(const CVector3 (&corners)[8]) {
    // Three corners for each face, in the order z min, z max, x min, x max, y max, y min, wound so
    // that the normal points inward. This holds only for the numbering by bits used below, and
    // mirrored corners would turn the normals outward.
    static const int kPlaneCorners[6][3] = {
        {0, 1, 2}, {6, 7, 5}, {2, 6, 4}, {7, 3, 5}, {2, 3, 6}, {1, 0, 4},
    };
    BoxVolume volume;
    for (int i = 0; i < 8; ++i) {
        volume.corners[i] = corners[i];
    }
    for (int j = 0; j < 6; ++j) {
        PlaneFromPoints(corners[kPlaneCorners[j][0]], corners[kPlaneCorners[j][1]],
                        corners[kPlaneCorners[j][2]], volume.planes[j]);
    }
    return volume;
}

// Box corners in the volume order, moved by a matrix.
BoxVolume MakeBox(const CVector3& min, const CVector3& max, const CMatrix* place = nullptr) {
    CVector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the index choose max over min for x, y and z: corner 5 is max x, min
        // y, max z. The matrix is applied before the planes are derived, so they turn with the
        // box.
        corners[i] = CVector3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y,
                              (i & 4) ? max.z : min.z);
        if (place) {
            corners[i].Transform(*place);
        }
    }
    return VolumeFromCorners(corners);
}

// A view frustum looking down +z: near 1 (half-width 1), far 10 (half-width 10).
BoxVolume MakeFrustum() {
    CVector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // With the half-width equal to z, the side planes are |x| = z and |y| = z, so at depth 5
        // the inside reaches to 5.
        const float z = (i & 4) ? 10.0f : 1.0f;
        corners[i] = CVector3((i & 1) ? z : -z, (i & 2) ? z : -z, z);
    }
    return VolumeFromCorners(corners);
}

int TestBox(const BoxVolume& box, const BoxVolume& frustum) {
    return TestBoxInFrustum(box.corners, box.planes, frustum.corners, frustum.planes);
}

class FrustumTest : public ::testing::Test {
protected:
    // The frustum member is built before this runs, so MakeFrustum must not depend on the tables.
    void SetUp() override { InitMathTables(); }
    const BoxVolume frustum = MakeFrustum();
};

TEST_F(FrustumTest, PointsInsideAllPlanes) {
    EXPECT_TRUE(IsPointInFrustum(CVector3(0, 0, 5), frustum));
    EXPECT_TRUE(IsPointInFrustum(CVector3(1, 1, 1), frustum));  // on a corner
    EXPECT_FALSE(IsPointInFrustum(CVector3(0, 0, 0.5f), frustum));
    EXPECT_FALSE(IsPointInFrustum(CVector3(6, 0, 5), frustum));
    EXPECT_FALSE(IsPointInFrustum(CVector3(0, 0, 11), frustum));
    // Every ordered comparison with NaN is false, so a point must be let in by passing a test, not
    // kept out by failing one.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(IsPointInFrustum(CVector3(nan, 0, 5), frustum));
}

TEST_F(FrustumTest, SegmentCountsOnlyByItsEndPoints) {
    const CVector3 oneInside[2] = {CVector3(0, 0, 5), CVector3(50, 0, 5)};
    const CVector3 otherInside[2] = {CVector3(50, 0, 5), CVector3(0, 0, 5)};
    // Crosses the volume with both ends outside, so it doesn't count here, while
    // SegmentMeetsVolume finds it.
    const CVector3 through[2] = {CVector3(-50, 0, 5), CVector3(50, 0, 5)};
    const CVector3 beside[2] = {CVector3(-50, 0, 0), CVector3(-50, 0, 20)};
    EXPECT_TRUE(IsInFrustum(oneInside, frustum));
    EXPECT_TRUE(IsInFrustum(otherInside, frustum));
    EXPECT_FALSE(IsInFrustum(through, frustum));
    EXPECT_FALSE(IsInFrustum(beside, frustum));
}

TEST_F(FrustumTest, SegmentMeetsTheVolumeAnywhereAlongIt) {
    const struct {
        const char* name;
        CVector3 from, to;
        bool meets;
    } cases[] = {
        {"one end inside", CVector3(0, 0, 5), CVector3(50, 0, 5), true},
        {"through the sides", CVector3(-50, 0, 5), CVector3(50, 0, 5), true},
        {"in at the near plane, out at the far one", CVector3(0, 0, -5), CVector3(0.5f, 0, 30), true},
        {"a skew line through", CVector3(-20, -3, 4), CVector3(20, 3, 6), true},
        {"beside", CVector3(-50, 0, 0), CVector3(-50, 0, 20), false},
        {"stops short", CVector3(-50, 0, 5), CVector3(-20, 0, 5), false},
        {"passes in front of the near plane", CVector3(-50, 0, 0.5f), CVector3(50, 0, 0.5f), false},
    };
    for (const auto& c : cases) {
        const CVector3 segment[2] = {c.from, c.to};
        const CVector3 reversed[2] = {c.to, c.from};
        EXPECT_EQ(SegmentMeetsVolume(segment, frustum), c.meets) << c.name;
        EXPECT_EQ(SegmentMeetsVolume(reversed, frustum), c.meets) << c.name << ", reversed";
    }
}

// The entry is the fraction of the segment before it first lies inside: 0 from inside, -1 when
// it never gets in.
TEST_F(FrustumTest, SegmentEntryIsWhereItFirstLiesInside) {
    const BoxVolume box = MakeBox(CVector3(-1, -1, -1), CVector3(1, 1, 1));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The case along +x goes from -3 to 5 and reaches the face at -1 after 2 of 8 units: 0.25. The
    // one past the corner enters the x range at 2/3 but has left the y range at 1/3, so it is
    // never inside.
    const struct {
        const char* name;
        CVector3 from, to;
        float entry;
    } cases[] = {
        {"starts inside", CVector3(0, 0, 0), CVector3(10, 0, 0), 0.0f},
        {"ends inside", CVector3(-5, 0, 0), CVector3(0, 0, 0), 0.8f},
        {"through along +x", CVector3(-3, 0, 0), CVector3(5, 0, 0), 0.25f},
        {"through along -x", CVector3(5, 0, 0), CVector3(-3, 0, 0), 0.5f},
        {"through along -z", CVector3(0.5f, 0.5f, 4), CVector3(0.5f, 0.5f, -4), 0.375f},
        {"through a corner region diagonally", CVector3(-3, -3, 0), CVector3(3, 3, 0), 1.0f / 3.0f},
        {"passes the corner outside", CVector3(-3, 0, 0), CVector3(0, 3, 0), -1.0f},
        {"stops short", CVector3(-5, 0, 0), CVector3(-2, 0, 0), -1.0f},
        {"beside", CVector3(-5, 2, 0), CVector3(5, 2, 0), -1.0f},
        {"not a number", CVector3(nan, 0, 0), CVector3(0, 0, 0), -1.0f},
    };
    for (const auto& c : cases) {
        const CVector3 segment[2] = {c.from, c.to};
        EXPECT_NEAR(SegmentEntry(segment, box), c.entry, 1e-5f) << c.name;
    }
    // A slanted frustum: the entry point lies on its near plane.
    const CVector3 segment[2] = {CVector3(0, 0, -5), CVector3(0.5f, 0, 30)};
    const float entry = SegmentEntry(segment, frustum);
    EXPECT_NEAR(-5.0f + 35.0f * entry, 1.0f, 1e-4f);
}

TEST_F(FrustumTest, BoxResults) {
    CMatrix diamond;  // a box turned 45 degrees about z, set beside the x = y = 1 edge
    // 0x2000 as 45 degrees makes a full turn 0x10000. The turn comes before the move in the
    // product; the other way round the centre itself would swing about the origin.
    diamond.RotationZ(0x2000);
    CMatrix move;
    move.Translation(1.5f, 1.5f, 0.0f);
    diamond *= move;
    // The turned square reaches 0.9 from its centre along x and y, so from 0.6 to 2.4: it overlaps
    // the cube in both, and no cube plane separates them. But x + y is at least 3 - 0.9 = 2.1 in
    // it and at most 2 in the cube, so they are apart.
    const float half = 0.9f / std::sqrt(2.0f);
    const BoxVolume unitCube = MakeBox(CVector3(0, 0, 0), CVector3(1, 1, 1));

    // 0 is a box with a corner inside, 1 one wholly behind a single plane, 2 an overlap without
    // such a corner, 3 a box apart though no single plane of the volume shows it.
    const struct {
        const char* name;
        BoxVolume box;
        BoxVolume volume;
        int result;
    } cases[] = {
        {"corner inside", MakeBox(CVector3(0.5f, 0.5f, 9), CVector3(20, 20, 20)), frustum, 0},
        {"behind the near plane", MakeBox(CVector3(-5, -5, -3), CVector3(5, 5, 0.5f)), frustum, 1},
        {"beyond one side", MakeBox(CVector3(30, -1, 2), CVector3(31, 1, 3)), frustum, 1},
        {"thin plate across", MakeBox(CVector3(-100, -100, 5), CVector3(100, 100, 5.01f)),
         frustum, 2},
        {"rod across", MakeBox(CVector3(-100, -0.1f, 5), CVector3(100, 0.1f, 5.1f)), frustum, 2},
        {"encloses the frustum", MakeBox(CVector3(-100, -100, -100), CVector3(100, 100, 100)),
         frustum, 2},
        {"beside, behind no single plane",
         MakeBox(CVector3(-half, -half, 0.2f), CVector3(half, half, 0.8f), &diamond), unitCube,
         3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TestBox(c.box, c.volume), c.result) << c.name;
    }
}

TEST_F(FrustumTest, SegmentAgainstQuad) {
    // The unit square on z = 0, counter-clockwise seen in (x, y), and the same square wound
    // the other way; and the unit square on x = 0, which is tested in (y, z).
    const CVector3 ccw[4] = {CVector3(0, 0, 0), CVector3(1, 0, 0), CVector3(1, 1, 0),
                             CVector3(0, 1, 0)};
    const CVector3 cw[4] = {ccw[0], ccw[3], ccw[2], ccw[1]};
    const float floor[4] = {0, 0, 1, 0};
    const CVector3 wall[4] = {CVector3(0, 0, 0), CVector3(0, 1, 0), CVector3(0, 1, 1),
                              CVector3(0, 0, 1)};
    const float wallPlane[4] = {1, 0, 0, 0};

    // Touching the plane with one end counts, lying in it doesn't. A crossing exactly on an edge
    // depends on the winding: at x = 1 it misses the counter-clockwise quad and hits the clockwise
    // one.
    const struct {
        const char* name;
        CVector3 from, to;
        const CVector3* quad;
        const float* plane;
        bool hits;
    } cases[] = {
        {"through the middle", {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, ccw, floor, true},
        {"same for either winding", {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, cw, floor, true},
        {"one end on the plane", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}, ccw, floor, true},
        {"both ends above", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 1}, ccw, floor, false},
        {"both ends below", {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -1}, ccw, floor, false},
        {"crosses the plane outside the quad", {2, 0.5f, -1}, {2, 0.5f, 1}, ccw, floor, false},
        {"slanted through", {-1, -1, -1}, {2, 2, 1}, ccw, floor, true},
        {"lies in the plane", {0.2f, 0.5f, 0}, {0.8f, 0.5f, 0}, ccw, floor, false},
        {"on an edge, counter-clockwise", {1, 0.5f, -1}, {1, 0.5f, 1}, ccw, floor, false},
        {"on an edge, clockwise", {1, 0.5f, -1}, {1, 0.5f, 1}, cw, floor, true},
        {"through a wall", {-1, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, wall, wallPlane, true},
        {"beside a wall", {-1, 2, 0.5f}, {1, 2, 0.5f}, wall, wallPlane, false},
    };
    for (const auto& c : cases) {
        const CVector3 segment[2] = {c.from, c.to};
        EXPECT_EQ(SegmentHitsQuad(segment, c.quad, c.plane), c.hits) << c.name;
    }
}

}  // namespace
