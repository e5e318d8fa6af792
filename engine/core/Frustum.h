#pragma once
// Tests of points, segments and boxes against a convex volume given by its eight corners
// and six planes: the camera's view frustum or a model's oriented bounding box.
#include "engine/core/Vector3.h"

// Corners c0..c7: (min.x, min.y, min.z), (max.x, min.y, min.z), (min.x, max.y, min.z),
// (max.x, max.y, min.z), then the same four at max.z. Planes (a, b, c, d) through
// (c0, c1, c2), (c6, c7, c5), (c2, c6, c4), (c7, c3, c5), (c2, c3, c6), (c1, c0, c4); a point
// is inside a plane when a*x + b*y + c*z + d is not negative.
struct BoxVolume {
    CVector3 corners[8];
    float planes[6][4];
};

// Inside all six planes.
bool IsPointInFrustum(const CVector3& point, const BoxVolume& volume);
// True when either end point of segment[0..1] is inside; a segment that only passes
// through the volume does not count.
bool IsInFrustum(const CVector3* segment, const BoxVolume& volume);
// True when the segment segment[0..1] touches the volume anywhere: an end point inside, or the
// segment passing through it.
bool SegmentMeetsVolume(const CVector3* segment, const BoxVolume& volume);
// Where along segment[0..1] it first lies inside the volume, as a fraction of its length (0 when
// segment[0] is inside); -1 when it never does, or when a point of it is not a number.
float SegmentEntry(const CVector3* segment, const BoxVolume& volume);
// 0: a box corner lies inside the frustum; 1: all box corners are outside one frustum
// plane; 2: the volumes cross, or the box encloses the frustum; 3: they are apart.
int TestBoxInFrustum(const CVector3* boxCorners, const float (*boxPlanes)[4],
                     const CVector3* frustumCorners, const float (*frustumPlanes)[4]);
// Whether the segment segment[0..1] crosses the convex quad[0..3] lying in plane.
bool SegmentHitsQuad(const CVector3* segment, const CVector3* quad, const float* plane);

static_assert(sizeof(BoxVolume) == 8 * 12 + 6 * 16, "BoxVolume is corners then planes");
