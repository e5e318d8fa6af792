/*
 * Checks the matrix, plane and vector functions against results worked out by hand, mostly within
 * small tolerances. The cases fix conventions callers depend on: row vectors with translation in
 * the fourth row, depth running from 0 to 1, and plane normals that follow the order of the
 * points. Each test builds its own inputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3dx/Math.h"

using namespace d3dx;

namespace {

void ExpectVector(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST(D3dxMath, PerspectiveMapsNearToZeroAndFarToOne) {
    Matrix p = MatrixPerspectiveFovLH(1.0471976f, 4.0f / 3.0f, 1.0f, 500.0f);
    // The vertical scale is cot(fov / 2), here cot 30 degrees; the horizontal one is that divided
    // by the 4:3 aspect.
    EXPECT_NEAR(p.m[1][1], 1.7320508f, 1e-5f);
    EXPECT_NEAR(p.m[0][0], 1.7320508f * 0.75f, 1e-5f);
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 1}, p).z, 0.0f, 1e-6f);
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 500}, p).z, 1.0f, 1e-6f);
    EXPECT_EQ(p.m[2][3], 1.0f);
}

TEST(D3dxMath, OrthoMapsTheBoxToClipSpace) {
    Matrix p = MatrixOrthoLH(200, 100, 10, 110);
    ExpectVector(Vec3TransformCoord({100, -50, 10}, p), 1, -1, 0);
    ExpectVector(Vec3TransformCoord({-100, 50, 110}, p), -1, 1, 1);
}

TEST(D3dxMath, InverseUndoesTheMatrixAndRefusesSingular) {
    Matrix m = MatrixPerspectiveFovLH(1.0f, 1.5f, 2.0f, 80.0f);
    m.m[3][0] = 3.0f;
    Matrix inverse;
    ASSERT_TRUE(MatrixInverse(m, &inverse));
    Matrix product = MatrixMultiply(m, inverse);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    Matrix singular{};
    // Starts as identity to show that a failed inverse leaves the output alone.
    Matrix untouched = MatrixIdentity();
    EXPECT_FALSE(MatrixInverse(singular, &untouched));
    EXPECT_EQ(untouched.m[0][0], 1.0f);
}

TEST(D3dxMath, PlaneFromPointsIsNormalisedAndOrientedByWinding) {
    // (b - a) x (c - a) is (0, 0, 1) x (1, 0, 0) = (0, 1, 0); swapping the last two points would
    // flip the normal.
    Plane p = PlaneFromPoints({0, 2, 0}, {0, 2, 1}, {1, 2, 0});
    EXPECT_NEAR(p.b, 1.0f, 1e-6f);
    EXPECT_NEAR(p.d, -2.0f, 1e-6f);
    EXPECT_NEAR(PlaneDotCoord(p, {5, 3, 7}), 1.0f, 1e-6f);
    Plane q = PlaneNormalize({0, 0, 4, 8});
    EXPECT_NEAR(q.c, 1.0f, 1e-6f);
    EXPECT_NEAR(q.d, 2.0f, 1e-6f);
}

TEST(D3dxMath, PlaneIntersectLine) {
    Plane ground{0, 1, 0, 0};
    Vector3 hit;
    // The hit lies past the second point, at t = 2, so the line is not cut to a segment.
    ASSERT_TRUE(PlaneIntersectLine(ground, {1, 4, 1}, {1, 2, 3}, &hit));
    ExpectVector(hit, 1, 0, 5);
    EXPECT_FALSE(PlaneIntersectLine(ground, {0, 1, 0}, {5, 1, 0}, &hit));
}

TEST(D3dxMath, NormalizeKeepsZeroAndTransformNormalIgnoresTranslation) {
    ExpectVector(Vec3Normalize({0, 0, 0}), 0, 0, 0);
    ExpectVector(Vec3Normalize({0, -2, 0}), 0, -1, 0);
    Matrix m = MatrixIdentity();
    m.m[3][0] = 9.0f;
    ExpectVector(Vec3TransformNormal({1, 0, 0}, m), 1, 0, 0);
    ExpectVector(Vec3TransformCoord({1, 0, 0}, m), 10, 0, 0);
}

}  // namespace
