/*
 * Blends two quaternions with a pair of weights and converts a quaternion to a rotation matrix.
 * Both expect unit length: the dot product then equals the cosine of the angle between the inputs,
 * and neither result is normalised.
 */
#include "platform/d3dx/Quaternion.h"

#include <cmath>

namespace d3dx {

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float sign = 1.0f;
    if (cosine < 0.0f) {
        sign = -1.0f;
        cosine = -cosine;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Below this the sine of the angle loses its precision.
    if (1.0f - cosine > 0.001f) {
        // A cosine rounded slightly above 1 fails the test above, so it never reaches acos.
        float angle = std::acos(cosine);
        float sine = std::sin(angle);
        // At 90 degrees and t = 0.5 both weights are about 0.707.
        wa = std::sin((1.0f - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    wb *= sign;
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

Matrix MatrixRotationQuaternion(const Quaternion& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix m = gfx::IdentityMatrix();
    m.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m.m[0][1] = 2.0f * (x * y + z * w);
    m.m[0][2] = 2.0f * (x * z - y * w);
    m.m[1][0] = 2.0f * (x * y - z * w);
    m.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m.m[1][2] = 2.0f * (y * z + x * w);
    m.m[2][0] = 2.0f * (x * z + y * w);
    m.m[2][1] = 2.0f * (y * z - x * w);
    m.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return m;
}

}  // namespace d3dx
