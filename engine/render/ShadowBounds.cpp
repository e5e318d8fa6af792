#include "engine/render/ShadowBounds.h"

#include <algorithm>
#include <cmath>

namespace shadowbounds {

namespace {

// (x, y, z, 1) x m, all four results.
void Project(const CVector3& p, const CMatrix& m, float out[4]) {
    for (int c = 1; c <= 4; ++c) out[c - 1] = p.x * m.Get(1, c) + p.y * m.Get(2, c) + p.z * m.Get(3, c) + m.Get(4, c);
}

CVector3 Along(const CVector3& a, const CVector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The box corner of index i: bit 0 picks x, bit 1 y, bit 2 z.
CVector3 Corner(const CVector3& low, const CVector3& high, int i) {
    return {i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z};
}


// Whether every point of the swept box that the eye can reach lies over the ground's area: a
// point swept farther than its corner's distance plus the reach lies beyond it.
bool StaysOverGround(const CVector3 (&top)[8], const CVector3& d, const Ground& ground) {
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    float t = 0.0f;
    for (const CVector3& c : top) {
        const float dx = c.x - ground.eye.x, dz = c.z - ground.eye.z;
        t = std::max(t, length > 0.0f ? (std::sqrt(dx * dx + dz * dz) + ground.reach) / length : 1.0f);
    }
    t = std::min(t, 1.0f);
    auto inside = [&](float x, float z) { return x >= 0.0f && x < ground.side && z >= 0.0f && z < ground.side; };
    for (const CVector3& c : top)
        if (!inside(c.x, c.z) || !inside(c.x + d.x * t, c.z + d.z * t)) return false;
    return true;
}

}  // namespace

float Ground::FloorUnder(float x0, float z0, float x1, float z1) const {
    constexpr int32_t kMaxBlocks = 64;
    if (!lowest || !(x0 >= 0.0f && z0 >= 0.0f && x1 < side && z1 < side)) return floor;
    const int32_t c0 = int32_t(x0 / blockSize), c1 = int32_t(x1 / blockSize);
    const int32_t r0 = int32_t(z0 / blockSize), r1 = int32_t(z1 / blockSize);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > kMaxBlocks || c1 >= blocks || r1 >= blocks) return floor;
    float low = INFINITY;
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) low = std::min(low, lowest[size_t(r) * size_t(blocks) + size_t(c)]);
    return std::max(floor, low - kDepthMargin);
}

bool SweptBoxRect(const CVector3& boxMin, const CVector3& boxMax, const CVector3& drop, const CMatrix& world,
                  const Ground& ground, const View& view, ScreenRect* out) {
    const CMatrix& viewProjection = view.viewProjection;
    const Viewport& viewport = view.viewport;
    CVector3 top[8];
    for (int i = 0; i < 8; ++i) {
        top[i] = Corner(boxMin, boxMax, i);
        top[i].Transform(world);
    }
    const CVector3 d(drop.x * world.Get(1, 1) + drop.y * world.Get(2, 1) + drop.z * world.Get(3, 1),
                     drop.x * world.Get(1, 2) + drop.y * world.Get(2, 2) + drop.z * world.Get(3, 2),
                     drop.x * world.Get(1, 3) + drop.y * world.Get(2, 3) + drop.z * world.Get(3, 3));
    // The swept box is the sum of a parallelepiped and a segment; with its whole far end below
    // the floor, the vertices of its part above are the top corners above the floor and the
    // floor crossings of the top box's edges and of the corners' sweeps.
    if (!(d.y < 0.0f) || !StaysOverGround(top, d, ground)) return false;
    for (const CVector3& c : top)
        if (!(c.y + d.y < ground.floor)) return false;
    // Swept farther than to, every point lies below the lowest ground; nearer, over the ground
    // the sweep passes: the floor is the lowest ground near that.
    float to = 0.0f;
    for (const CVector3& c : top) to = std::max(to, (c.y - ground.floor) / -d.y);
    float x0 = INFINITY, z0 = INFINITY, x1 = -INFINITY, z1 = -INFINITY;
    for (const CVector3& c : top)
        for (const float t : {0.0f, to}) {
            x0 = std::min(x0, c.x + d.x * t);
            x1 = std::max(x1, c.x + d.x * t);
            z0 = std::min(z0, c.z + d.z * t);
            z1 = std::max(z1, c.z + d.z * t);
        }
    const float floor = ground.FloorUnder(x0 - kNearGround, z0 - kNearGround, x1 + kNearGround, z1 + kNearGround);
    CVector3 points[8 + 8 + 12];
    int count = 0;
    for (const CVector3& c : top) {
        if (c.y < floor) continue;
        points[count++] = c;
        const float t = (c.y - floor) / -d.y;
        points[count++] = {c.x + d.x * t, floor, c.z + d.z * t};
    }
    for (int i = 0; i < 8; ++i)
        for (int axis = 1; axis < 8; axis <<= 1) {
            if (i & axis) continue;
            const CVector3& a = top[i];
            const CVector3& b = top[i | axis];
            if ((a.y < floor) == (b.y < floor)) continue;
            points[count++] = Along(a, b, (floor - a.y) / (b.y - a.y));
        }
    *out = ScreenRect{};
    if (count == 0) return true;
    float left = viewport.x + viewport.width, right = viewport.x;
    float upper = viewport.y + viewport.height, lower = viewport.y;
    for (int i = 0; i < count; ++i) {
        float clip[4];
        Project(points[i], viewProjection, clip);
        if (!(clip[3] > 1e-4f)) return false;
        const float x = viewport.x + (clip[0] / clip[3] * 0.5f + 0.5f) * viewport.width;
        const float y = viewport.y + (0.5f - clip[1] / clip[3] * 0.5f) * viewport.height;
        left = std::min(left, x);
        right = std::max(right, x);
        upper = std::min(upper, y);
        lower = std::max(lower, y);
    }
    // A pixel of margin on every side covers the rasteriser's sub-pixel shift and rounding.
    out->left = int32_t(std::max(std::floor(left) - 1.0f, viewport.x));
    out->top = int32_t(std::max(std::floor(upper) - 1.0f, viewport.y));
    out->right = int32_t(std::min(std::ceil(right) + 1.0f, viewport.x + viewport.width));
    out->bottom = int32_t(std::min(std::ceil(lower) + 1.0f, viewport.y + viewport.height));
    if (out->Empty()) *out = ScreenRect{};
    return true;
}

ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace shadowbounds
