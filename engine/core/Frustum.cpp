/*
 * Builds all its tests on the sign of a plane equation, which is not negative on the inner side.
 * Points are checked against six planes, segments are clipped by them, and boxes go through steps
 * of rising cost: corner masks, then edges against faces, then a single corner for full enclosure.
 * The face and edge tables rely on the corner and plane order of BoxVolume, so the three must
 * change together.
 */
#include "engine/core/Frustum.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPlaneCount = 6;
constexpr int kCornerCount = 8;
constexpr int kEdgeCount = 12;

// Corner indices of each face, in perimeter order, in plane order.
constexpr int kFaces[kPlaneCount][4] = {
    {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}, {2, 6, 7, 3}, {0, 4, 5, 1},
};

// Read as bits, a corner index has x in bit 0, y in bit 1 and z in bit 2; the two ends of an edge
// differ in exactly one bit.
constexpr int kEdges[kEdgeCount][2] = {
    {0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
    {4, 6}, {5, 7}, {0, 4}, {2, 6}, {1, 5}, {3, 7},
};

// Callers use just the sign or a ratio of two values, so the plane's normal need not have unit
// length.
float PlaneValue(const float* p, const CVector3& v) {
    return p[0] * v.x + p[2] * v.z + p[1] * v.y + p[3];
}

// A value that is not a number is outside too.
bool IsOutside(const float* plane, const CVector3& v) { return !(PlaneValue(plane, v) >= 0.0f); }

// The point where the line through p0 and p1 meets the plane; false when they are parallel.
bool PlaneIntersectLine(const float* plane, const CVector3& p0, const CVector3& p1,
                        CVector3* out) {
    const CVector3 direction = p1 - p0;
    const float along = plane[0] * direction.x + plane[1] * direction.y + plane[2] * direction.z;
    if (along == 0.0f) {
        return false;
    }
    // This is the negated line parameter, hence the subtraction below. For the plane z = 5, p0.z =
    // 2 and p1.z = 12 it is -3 / 10 = -0.3, and 2 + 0.3 * 10 gives 5. Nothing limits the point to
    // the stretch between p0 and p1; SegmentHitsQuad checks the sides beforehand.
    const float t = (plane[0] * p0.x + plane[1] * p0.y + plane[2] * p0.z + plane[3]) / along;
    *out = CVector3(p0.x - t * direction.x, p0.y - t * direction.y, p0.z - t * direction.z);
    return true;
}

struct Point2 {
    float u;
    float v;
};

enum class Projection { DropX, DropY, DropZ };

// When one component of the normal exceeds both others, dropping its axis leaves the quad its
// largest projected area, which keeps the 2D side tests well conditioned.
Projection ChooseProjection(const float* plane) {
    const float a = std::fabs(plane[0]);
    const float b = std::fabs(plane[1]);
    const float c = std::fabs(plane[2]);
    if (a > b && a > c) {
        return Projection::DropX;
    }
    if (b > a && b > c) {
        return Projection::DropY;
    }
    return Projection::DropZ;
}

Point2 Project(Projection projection, const CVector3& v) {
    switch (projection) {
    case Projection::DropX:
        return {v.y, v.z};
    case Projection::DropY:
        return {v.x, v.z};
    case Projection::DropZ:
        break;
    }
    return {v.x, v.y};
}

// (b - a) x (c - a) in 2D.
float Cross2(const Point2& a, const Point2& b, const Point2& c) {
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// planes[face] has to be the plane of the corners listed in kFaces[face], since SegmentHitsQuad
// takes the crossing point from the one and the outline from the other.
bool EdgeHitsFace(const CVector3* corners, int edge, const CVector3* faceCorners,
                  const float (*planes)[4], int face) {
    const CVector3 segment[2] = {corners[kEdges[edge][0]], corners[kEdges[edge][1]]};
    const CVector3 quad[4] = {faceCorners[kFaces[face][0]], faceCorners[kFaces[face][1]],
                              faceCorners[kFaces[face][2]], faceCorners[kFaces[face][3]]};
    return SegmentHitsQuad(segment, quad, planes[face]);
}

// Whether an edge of the first volume crosses a face of the second.
bool AnyEdgeHitsAnyFace(const CVector3* edgeCorners, const CVector3* faceCorners,
                        const float (*facePlanes)[4]) {
    for (int edge = 0; edge < kEdgeCount; ++edge) {
        for (int face = 0; face < kPlaneCount; ++face) {
            if (EdgeHitsFace(edgeCorners, edge, faceCorners, facePlanes, face)) {
                return true;
            }
        }
    }
    return false;
}

// Sets bit j when the corner is outside plane j, so 0 means inside the volume. A corner with a
// coordinate that is not a number sets all six bits.
unsigned OutsideMask(const CVector3& corner, const float (*planes)[4]) {
    unsigned mask = 0;
    for (int j = 0; j < kPlaneCount; ++j) {
        if (IsOutside(planes[j], corner)) {
            mask |= 1u << j;
        }
    }
    return mask;
}

}  // namespace

bool IsPointInFrustum(const CVector3& point, const BoxVolume& volume) {
    return OutsideMask(point, volume.planes) == 0;
}

bool IsInFrustum(const CVector3* segment, const BoxVolume& volume) {
    return IsPointInFrustum(segment[0], volume) || IsPointInFrustum(segment[1], volume);
}

// An entry is a fraction from 0 to 1 and a miss is -1, so the sign alone answers.
bool SegmentMeetsVolume(const CVector3* segment, const BoxVolume& volume) {
    return SegmentEntry(segment, volume) >= 0.0f;
}

// Clips the segment by each plane in turn: the part left inside all six is where it meets the
// volume, and its start is the entry.
float SegmentEntry(const CVector3* segment, const BoxVolume& volume) {
    float enter = 0.0f;
    float leave = 1.0f;
    for (const float* plane : volume.planes) {
        const float v0 = PlaneValue(plane, segment[0]);
        const float v1 = PlaneValue(plane, segment[1]);
        const bool in0 = v0 >= 0.0f;
        const bool in1 = v1 >= 0.0f;
        if (!in0 && !in1) {
            return -1.0f;  // wholly outside this plane (or not a number)
        }
        if (in0 != in1) {
            if (std::isnan(v0) || std::isnan(v1)) {
                return -1.0f;
            }
            // The two values lie on different sides, so the divisor is not zero. With v0 = -2 and
            // v1 = 6 the crossing is at -2 / -8 = 0.25, and since the end is inside, enter rises
            // to 0.25.
            const float t = v0 / (v0 - v1);  // where the segment crosses the plane
            if (in1) {
                enter = std::max(enter, t);
            } else {
                leave = std::min(leave, t);
            }
            // The segment enters one plane's inner side only after leaving another's, so no part
            // of it is inside both.
            if (enter > leave) {
                return -1.0f;
            }
        }
    }
    return enter;
}

int TestBoxInFrustum(const CVector3* boxCorners, const float (*boxPlanes)[4],
                     const CVector3* frustumCorners, const float (*frustumPlanes)[4]) {
    unsigned common = (1u << kPlaneCount) - 1;
    for (int i = 0; i < kCornerCount; ++i) {
        const unsigned mask = OutsideMask(boxCorners[i], frustumPlanes);
        if (mask == 0) {
            return 0;
        }
        // Keeps the planes that every corner so far is outside of. Masks 1 and 3 leave 1, a
        // separating plane; masks 1 and 2 leave 0, and the volumes may still cross.
        common &= mask;
    }
    if (common != 0) {
        return 1;
    }
    // Both directions are needed: a thin box can pierce a frustum face while no frustum edge
    // touches the box.
    if (AnyEdgeHitsAnyFace(frustumCorners, boxCorners, boxPlanes) ||
        AnyEdgeHitsAnyFace(boxCorners, frustumCorners, frustumPlanes)) {
        return 2;
    }
    // With no crossing found and no box corner inside, the frustum is either wholly within the box
    // or wholly apart, so one of its corners decides.
    return OutsideMask(frustumCorners[0], boxPlanes) != 0 ? 3 : 2;
}

bool SegmentHitsQuad(const CVector3* segment, const CVector3* quad, const float* plane) {
    const float side0 = plane[2] * segment[0].z + plane[1] * segment[0].y +
                        plane[0] * segment[0].x + plane[3];
    const float side1 = plane[2] * segment[1].z + plane[1] * segment[1].y +
                        plane[0] * segment[1].x + plane[3];
    // Only end points strictly on the same side are rejected here; one lying on the plane goes on
    // to the outline test.
    if ((side0 > 0.0f && side1 > 0.0f) || (side0 < 0.0f && side1 < 0.0f)) {
        return false;
    }
    CVector3 crossing;
    // A segment parallel to the plane is no hit, even when it lies in the plane.
    if (!PlaneIntersectLine(plane, segment[0], segment[1], &crossing)) {
        return false;
    }
    const Projection projection = ChooseProjection(plane);
    Point2 q[4];
    for (int i = 0; i < 4; ++i) {
        q[i] = Project(projection, quad[i]);
    }
    const Point2 p = Project(projection, crossing);
    // The winding depends on the face and on the dropped axis, so it is measured from the
    // projected corners. The crossing must then lie on the inner side of all four edges.
    const bool clockwise = Cross2(q[0], q[1], q[2]) < 0.0f;
    for (int i = 0; i < 4; ++i) {
        if ((Cross2(q[i], q[(i + 1) % 4], p) > 0.0f) == clockwise) {
            return false;
        }
    }
    return true;
}
