/*
 * Pins down the conventions of the vector and matrix classes: vectors are rows multiplied from the
 * left, translation sits in the fourth row, and Get and Set count rows and columns from 1. Results
 * are compared with values worked out by hand, with plain triple-loop sums, or with a second route
 * to the same matrix. Several tests pass one object as both input and output, or use two results
 * in one expression, because callers may do the same. The sine and square root tables have to be
 * filled before any of this runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/core/MathTable.h"
#include "engine/core/Matrix.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace {

// Rotations take their sines and cosines from the tables, so these are filled before each test
// body.
class VectorMatrixTest : public ::testing::Test {
protected:
    void SetUp() override { InitMathTables(); }
};

// A tolerance of 0 asks for equal values, though 0 and -0 still count as equal.
void ExpectVectorNear(const CVector3& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

void ExpectMatrixNear(const CMatrix& a, const CMatrix& b, float tolerance) {
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= 4; ++column) {
            EXPECT_NEAR(a.Get(row, column), b.Get(row, column), tolerance)
                << "(" << row << ", " << column << ")";
        }
    }
}

// A default matrix is all zeros, so the identity has to be set explicitly.
CMatrix Identity() {
    CMatrix m;
    m.Identity();
    return m;
}

// An arbitrary full matrix: rotations, uneven scaling, translation.
CMatrix SampleMatrix() {
    // With row vectors the leftmost factor acts first: scale, turn about x, turn about y, then
    // move. The uneven factors leave no symmetry that could hide swapped rows and columns.
    CMatrix rx, ry, scale, move;
    rx.RotationX(0x1234);
    ry.RotationY(0x3456);
    scale.Scaling(2.0f, 0.5f, 3.0f);
    move.Translation(4.0f, -5.0f, 6.0f);
    CMatrix m = scale * rx * ry * move;
    m.Set(1, 4, 0.25f);  // and a projective column
    return m;
}

TEST_F(VectorMatrixTest, DefaultsAreZero) {
    const CVector3 v;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    const CVector2 w;
    EXPECT_EQ(w.x, 0.0f);
    EXPECT_EQ(w.y, 0.0f);
    const CMatrix m;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.GetData()[i], 0.0f);
    }
}

TEST_F(VectorMatrixTest, VectorProductsAndLengths) {
    const CVector3 a(1.0f, 2.0f, 3.0f);
    const CVector3 b(-4.0f, 5.0f, 0.5f);
    EXPECT_EQ(a.LengthSq(), 14.0f);
    EXPECT_EQ(a.Dot(b), 7.5f);
    EXPECT_EQ(CVector3(3.0f, 0.0f, 4.0f).Length(), 5.0f);
    EXPECT_EQ(CVector3(3.0f, 0.0f, 4.0f).Length(), FastSqrt(25.0f));

    CVector3 c;
    c.Cross(a, b);
    ExpectVectorNear(c, 2.0f * 0.5f - 3.0f * 5.0f, 3.0f * -4.0f - 1.0f * 0.5f,
                     1.0f * 5.0f - 2.0f * -4.0f, 0.0f);
    CVector3 aliased = a;
    // The target is also an operand, so Cross has to read its inputs before storing anything. If x
    // = -14 were stored first, y would come out as 3 * -4 + 14 * 0.5 = -5 instead of -12.5.
    aliased.Cross(aliased, b);
    ExpectVectorNear(aliased, c.x, c.y, c.z, 0.0f);

    EXPECT_EQ(CVector2(1.0f, 2.0f).Dot(CVector2(3.0f, 4.0f)), 11.0f);
    const CVector2 d = CVector2(1.0f, 2.0f) - CVector2(3.0f, 5.0f);
    EXPECT_EQ(d.x, -2.0f);
    EXPECT_EQ(d.y, -3.0f);
}

TEST_F(VectorMatrixTest, DifferencesAreIndependentValues) {
    const CVector3 a(1.0f, 2.0f, 3.0f), b(0.0f, 1.0f, 1.0f);
    const CVector3 c(5.0f, 5.0f, 5.0f), d(4.0f, 3.0f, 2.0f);
    // (1, 1, 2) . (1, 2, 3)
    EXPECT_EQ((a - b).Dot(c - d), 9.0f);
    const CVector3 first = a - b;
    const CVector3 second = c - d;
    // If both differences lived in one shared result, the z values 2 and 3 would be the same.
    EXPECT_NE(first.z, second.z);
}

TEST_F(VectorMatrixTest, NormalizeAndAngles) {
    CVector3 v(3.0f, 0.0f, 4.0f);
    v.Normalize();
    ExpectVectorNear(v, 0.6f, 0.0f, 0.8f);

    EXPECT_NEAR(CVector3(1, 0, 0).AngleTo(CVector3(0, 1, 0)), 1.5707964f, 1e-6f);
    EXPECT_NEAR(CVector3(1, 0, 0).AngleTo(CVector3(-1, 0, 0)), 3.1415927f, 1e-6f);
    // Table-normalised vectors can have a dot product just beyond +-1.
    const CVector3 over(1.0000001f, 0.0f, 0.0f);
    // The dot product here is slightly above 1, where acos gives NaN, so an angle of exactly 0
    // needs the cosine limited to the range -1 to 1.
    EXPECT_EQ(over.AngleTo(over), 0.0f);
    EXPECT_NEAR(over.AngleTo(CVector3(-1.0000001f, 0.0f, 0.0f)), 3.1415927f, 1e-6f);

    // A zero vector has no direction and Normalize does not leave it at zero: x becomes infinite
    // or NaN. Callers that may hold a zero vector have to check before normalising.
    CVector3 zero;
    zero.Normalize();
    EXPECT_FALSE(std::isfinite(zero.x));
}

TEST_F(VectorMatrixTest, AddAndCopy) {
    CVector3 v(1.0f, 2.0f, 3.0f);
    // Both += and Copy return the object itself, not a copy, so calls can be chained.
    EXPECT_EQ(&(v += CVector3(1.0f, 1.0f, 1.0f)), &v);
    ExpectVectorNear(v, 2.0f, 3.0f, 4.0f, 0.0f);
    CVector3 w;
    EXPECT_EQ(&w.Copy(v), &w);
    ExpectVectorNear(w, 2.0f, 3.0f, 4.0f, 0.0f);
}

TEST_F(VectorMatrixTest, TransformTreatsTheVectorAsARowWithTranslation) {
    CMatrix m;
    m.RotationZ(0x4000);
    ExpectVectorNear(CVector3(1, 0, 0).Transform(m), 0.0f, 1.0f, 0.0f);
    // The same m is used again, so each builder has to overwrite what the previous one left
    // behind.
    m.RotationY(0x4000);
    ExpectVectorNear(CVector3(1, 0, 0).Transform(m), 0.0f, 0.0f, -1.0f);
    m.RotationX(0x4000);
    ExpectVectorNear(CVector3(0, 1, 0).Transform(m), 0.0f, 0.0f, 1.0f);

    m.Translation(5.0f, 6.0f, 7.0f);
    CVector3 p(1.0f, 2.0f, 3.0f);
    p *= m;
    ExpectVectorNear(p, 6.0f, 8.0f, 10.0f, 0.0f);

    // Every element takes part; w is ignored.
    CMatrix full;
    for (int i = 0; i < 16; ++i) {
        full.GetData()[i] = static_cast<float>(i + 1);
    }
    // The first sum is 1*1 + 2*5 + 3*9 + 13 = 51, with the fourth row added as if the vector had w
    // = 1. The fourth column would give w = 72, and the result is not divided by it.
    ExpectVectorNear(CVector3(1, 2, 3).Transform(full), 1 + 10 + 27 + 13, 2 + 12 + 30 + 14,
                     3 + 14 + 33 + 15, 0.0f);
}

TEST_F(VectorMatrixTest, MatricesCopyValuesIntoTheirOwnAlignedStorage) {
    CMatrix a;
    a.Translation(5.0f, 6.0f, 7.0f);
    EXPECT_EQ(a.Get(4, 1), 5.0f);
    EXPECT_EQ(a.Get(1, 4), 0.0f);
    // Elements are stored row by row, so (row, column) lies at (row - 1) * 4 + column - 1; (4, 1)
    // is 12.
    EXPECT_EQ(a.GetData()[12], 5.0f);

    const CMatrix copy(a);
    EXPECT_NE(copy.GetData(), a.GetData());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.GetData()) % 16, 0u);
    ExpectMatrixNear(copy, a, 0.0f);

    CMatrix assigned;
    assigned = a;
    // Changing the source after both copies were made shows that neither still refers to its
    // storage.
    a.Set(4, 1, 9.0f);
    EXPECT_EQ(assigned.Get(4, 1), 5.0f);
    EXPECT_EQ(copy.Get(4, 1), 5.0f);

    float raw[16];
    for (int i = 0; i < 16; ++i) {
        raw[i] = static_cast<float>(i);
    }
    assigned.SetData(raw);
    // (2, 3) maps to 1 * 4 + 2 = 6, and raw[6] holds 6.
    EXPECT_EQ(assigned.Get(2, 3), 6.0f);
}

TEST_F(VectorMatrixTest, SimpleMatrixForms) {
    CMatrix m;
    m.Scaling(2.0f, 3.0f, 4.0f);
    ExpectVectorNear(CVector3(1, 1, 1).Transform(m), 2.0f, 3.0f, 4.0f, 0.0f);
    EXPECT_EQ(m.Get(4, 4), 1.0f);
    EXPECT_EQ(m.Get(1, 2), 0.0f);

    // Scaling left a 2 at (1, 1); the rotation has to put 1 there.
    m.RotationX(0x1000);
    EXPECT_EQ(m.Get(2, 2), GetCos(0x1000));
    EXPECT_EQ(m.Get(2, 3), GetSin(0x1000));
    EXPECT_EQ(m.Get(3, 2), -GetSin(0x1000));
    EXPECT_EQ(m.Get(1, 1), 1.0f);
    EXPECT_EQ(m.Get(4, 4), 1.0f);
    EXPECT_EQ(m.Get(1, 2), 0.0f);
}

TEST_F(VectorMatrixTest, ProductsApplyTheLeftOperandFirstAndMayAlias) {
    CMatrix rotate, move;
    rotate.RotationZ(0x4000);
    move.Translation(10.0f, 0.0f, 0.0f);
    // Rotate (1, 0, 0) to (0, 1, 0), then move.
    ExpectVectorNear(CVector3(1, 0, 0).Transform(rotate * move), 10.0f, 1.0f, 0.0f);
    // In the other order the point first moves to (11, 0, 0), and the quarter turn then carries it
    // to (0, 11, 0).
    ExpectVectorNear(CVector3(1, 0, 0).Transform(move * rotate), 0.0f, 11.0f, 0.0f);

    const CMatrix a = SampleMatrix();
    CMatrix b;
    b.RotationY(0x2222);
    CMatrix expected;
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= 4; ++column) {
            float sum = 0.0f;
            for (int k = 1; k <= 4; ++k) {
                sum += a.Get(row, k) * b.Get(k, column);
            }
            expected.Set(row, column, sum);
        }
    }
    // The tolerance leaves room for the product to add its terms in another order than the loop
    // above.
    ExpectMatrixNear(a * b, expected, 1e-5f);

    CMatrix product;
    product.SetProduct(a, b);
    ExpectMatrixNear(product, expected, 1e-5f);
    CMatrix inPlace = a;
    inPlace.Multiply(b);
    ExpectMatrixNear(inPlace, expected, 1e-5f);
    inPlace = a;
    EXPECT_EQ(&(inPlace *= b), &inPlace);
    ExpectMatrixNear(inPlace, expected, 1e-5f);
    CMatrix square = a;
    // Target and both operands are one matrix here, so an element written early must not feed into
    // a later sum.
    square.SetProduct(square, square);
    ExpectMatrixNear(square, a * a, 0.0f);

    // Two products in one expression keep their own results.
    const CMatrix both = (a * b) * (b * a);
    ExpectMatrixNear(both, expected * (b * a), 0.0f);
}

TEST_F(VectorMatrixTest, InverseUndoesTheMatrixAndLeavesSingularOnesAlone) {
    const CMatrix a = SampleMatrix();
    CMatrix inverse;
    inverse.SetInverse(a);
    // Multiplying from both sides also catches an inverse that is right in one order only.
    ExpectMatrixNear(a * inverse, Identity(), 1e-5f);
    ExpectMatrixNear(inverse * a, Identity(), 1e-5f);

    CMatrix inPlace = a;
    inPlace.Invert();
    ExpectMatrixNear(inPlace, inverse, 0.0f);

    CMatrix singular;
    // A zero scale on y makes the determinant 0, so no inverse exists.
    singular.Scaling(1.0f, 0.0f, 1.0f);
    CMatrix target;
    // A translation as the starting value tells an untouched target apart from one reset to zero
    // or identity.
    target.Translation(1.0f, 2.0f, 3.0f);
    const CMatrix before = target;
    target.SetInverse(singular);
    ExpectMatrixNear(target, before, 0.0f);
    CMatrix zero;
    zero.Invert();
    ExpectMatrixNear(zero, CMatrix(), 0.0f);
}

TEST_F(VectorMatrixTest, QuaternionMatrixIsTheTransposedD3DXForm) {
    const float unit[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CMatrix m;
    m.RotationQuaternion(unit);
    ExpectMatrixNear(m, Identity(), 0.0f);

    const float theta = 0.7f;
    // The order is x, y, z, w, and a turn by theta uses the sine and cosine of theta / 2.
    const float aboutZ[4] = {0.0f, 0.0f, std::sin(theta / 2), std::cos(theta / 2)};
    m.RotationQuaternion(aboutZ);
    // The minus sign sets the direction: this matrix takes the row vector (1, 0, 0) to (cos, -sin,
    // 0), while RotationZ turns x towards +y. The same angle therefore turns opposite ways in the
    // two forms.
    EXPECT_NEAR(m.Get(1, 2), -std::sin(theta), 1e-6f);
    EXPECT_NEAR(m.Get(2, 1), std::sin(theta), 1e-6f);
    EXPECT_NEAR(m.Get(1, 1), std::cos(theta), 1e-6f);
    EXPECT_EQ(m.Get(3, 3), 1.0f);
    EXPECT_EQ(m.Get(4, 4), 1.0f);
    EXPECT_EQ(m.Get(4, 1), 0.0f);

    // A general unit quaternion gives an orthonormal matrix.
    const float n = std::sqrt(0.1f * 0.1f + 0.2f * 0.2f + 0.3f * 0.3f + 0.9f * 0.9f);
    // The squares add up to 0.95, so dividing by n, about 0.975, brings the quaternion to length
    // 1.
    const float q[4] = {0.1f / n, 0.2f / n, 0.3f / n, 0.9f / n};
    m.RotationQuaternion(q);
    CMatrix transpose;
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= 4; ++column) {
            transpose.Set(column, row, m.Get(row, column));
        }
    }
    // This product is the identity for a rotation and for its transpose alike, so only the checks
    // about z above fix the direction.
    ExpectMatrixNear(m * transpose, Identity(), 1e-6f);
}

}  // namespace
