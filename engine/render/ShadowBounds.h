#pragma once
// Screen bounds of a shadow volume's part that can reach the stencil buffer. A volume is a
// box swept along a drop vector (away from the light); where the ground is drawn solid under
// the whole view, every point of it below the lowest ground is hidden by the ground, so only
// the part at or above that height can pass the depth test.
#include <cstdint>

#include "engine/core/Matrix.h"
#include "engine/core/Vector3.h"

namespace shadowbounds {

struct ScreenRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

struct Viewport {
    float x = 0, y = 0, width = 0, height = 0;
};

// The ground, drawn solid over the square [0, side) x [0, side) of the ground plane (world
// units), seen from eye, whose view reaches no farther than reach in the ground plane and which
// lies above the ground up to the near plane. lowest holds the lowest height of each square
// block of the grid (blocks x blocks, rows along z).
struct Ground {
    CVector3 eye;
    float reach = 0;
    float side = 0;
    const float* lowest = nullptr;
    int32_t blocks = 0;
    float blockSize = 0;
    float floor = 0;  // the lowest height of all, less the depth margin

    // The lowest height of the blocks under [x0, x1] x [z0, z1] less the depth margin, or the
    // floor when the rectangle leaves the ground or covers many blocks.
    float FloorUnder(float x0, float z0, float x1, float z1) const;
};

// A point this far below every ground near it lies behind the ground in depth, however the
// ray from the eye meets the ground.
constexpr float kDepthMargin = 1.0f;
// The ground within this distance of a point counts as near it.
constexpr float kNearGround = 8.0f;

// The view the volumes are drawn in.
struct View {
    CMatrix viewProjection;  // a row vector times it
    Viewport viewport;
};

// The bounds (with a pixel of margin, within the viewport) of the part of the box
// [boxMin, boxMax] swept by drop (both placed by world) that is not hidden below the ground:
// with the eye above the ground, a point below every ground near it is hidden behind it.
// Empty when no part can be seen; false when no bound can be given: the swept box does not end
// below the lowest ground, its part within reach of the eye leaves the ground, or it reaches
// behind the eye.
bool SweptBoxRect(const CVector3& boxMin, const CVector3& boxMax, const CVector3& drop, const CMatrix& world,
                  const Ground& ground, const View& view, ScreenRect* out);

// The union of two rectangles (an empty one adds nothing).
ScreenRect Union(const ScreenRect& a, const ScreenRect& b);

}  // namespace shadowbounds
