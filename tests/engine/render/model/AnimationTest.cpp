/*
 * Checks a set of animation keys: scale, rotation, position and matrix keys are filled per kind,
 * looked up by time, appended, shared between copies and turned into matrices. Vector lookups use
 * the whole part of the time as an index into the keys, while matrix lookups compare the stored
 * key times. The At calls also record a current pose; BeginTransition adds the pose at a target
 * time, and the AtBlend calls run from the one to the other.
 */
#include "engine/render/Animation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/DxConvert.h"
#include "platform/d3dx/Quaternion.h"

namespace {

// Each key's time equals its index and its value is (i, 2i, 3i), so one component read back names
// the key.
std::vector<VectorKey> DenseVectorKeys(uint32_t count) {
    std::vector<VectorKey> keys;
    for (uint32_t i = 0; i < count; ++i) keys.push_back({i, float(i), float(i) * 2, float(i) * 3});
    return keys;
}

CMatrix Marked(float mark) {
    CMatrix m;
    m.Identity();
    m.Set(4, 1, mark);
    return m;
}

// Matrix keys at the given times, each marked with its time in element (4, 1).
void SetMatrixKeysAt(CAnimation& a, std::initializer_list<uint32_t> times) {
    std::vector<MatrixKey> keys;
    for (uint32_t t : times) keys.push_back({t, Marked(float(t))});
    a.SetMatrixKeys(keys);
}

}  // namespace

// The time is cut to a whole number and held within the key indices: 2.9 gives key 2, 40 the last
// key, and negative or NaN times key 0. 1e20 does not fit in uint32_t, so the clamp has to come
// before the conversion, which would otherwise be undefined.
TEST(AnimationTest, VectorKeysAreFoundByTimeAndClampedToTheLastKey) {
    CAnimation a;
    a.SetPositionKeys(DenseVectorKeys(5));
    struct Case {
        float time;
        float expected;
    } cases[] = {{0.0f, 0}, {2.9f, 2}, {4.0f, 4}, {40.0f, 4}, {-3.0f, 0}, {NAN, 0}, {1e20f, 4}};
    for (const Case& c : cases) {
        float out[3] = {-1, -1, -1};
        a.GetPositionKey(c.time, out);
        EXPECT_EQ(out[0], c.expected) << c.time;
        EXPECT_EQ(out[2], c.expected * 3) << c.time;
    }
}

TEST(AnimationTest, SparseKeyTimesNeverReadPastTheArray) {
    // Three keys whose last time is 60: index-by-time would read keys 3 to 60.
    CAnimation a;
    // The index comes from the time asked for, not from the stored times: 1.0 reads key 1 (stored
    // at 30, value 2), and 45 is past index 2, so the last key answers.
    a.SetScaleKeys({{0, 1, 1, 1}, {30, 2, 2, 2}, {60, 3, 3, 3}});
    float out[3];
    a.GetScaleKey(45.0f, out);
    EXPECT_EQ(out[0], 3.0f);
    a.GetScaleKey(1.0f, out);
    EXPECT_EQ(out[0], 2.0f);
}

TEST(AnimationTest, RotationKeysComeBackConjugated) {
    CAnimation a;
    a.SetRotationKeys({{0, 0.1f, 0.2f, 0.3f, 0.9f}});
    float q[4];
    a.GetRotationKey(7.0f, q);
    EXPECT_EQ(q[0], -0.1f);
    EXPECT_EQ(q[1], -0.2f);
    EXPECT_EQ(q[2], -0.3f);
    EXPECT_EQ(q[3], 0.9f);
}

TEST(AnimationTest, MatrixKeysTakeTheNearerKeyAndWrapPastTheLast) {
    CAnimation a;
    SetMatrixKeysAt(a, {0, 10, 20});
    struct Case {
        float time;
        // Times past the last key wrap by its time, 20: 25 becomes 5, a tie that goes to the
        // earlier key 0, and 35.5 becomes 15.5, nearer to 20. Time 20 itself does not wrap.
        float key;
    } cases[] = {{0, 0}, {5, 0}, {5.1f, 10}, {10, 10}, {20, 20}, {25, 0}, {35.5f, 20}, {-4, 0}};
    for (const Case& c : cases) {
        CMatrix m;
        a.GetMatrixKey(c.time, &m);
        EXPECT_EQ(m.Get(4, 1), c.key) << c.time;
    }
}

TEST(AnimationTest, MatrixKeysAllAtTimeZeroGiveTheFirst) {
    CAnimation a;
    // With the last key at 0 there is no span to wrap by: a floating-point remainder by 0 is NaN,
    // and it must not reach the result.
    SetMatrixKeysAt(a, {0, 0});
    CMatrix m;
    a.GetMatrixKey(3.0f, &m);
    EXPECT_EQ(m.Get(4, 1), 0.0f);
    EXPECT_FALSE(std::isnan(m.Get(1, 1)));
}

TEST(AnimationTest, LengthIsTheLatestLastKey) {
    CAnimation a;
    EXPECT_EQ(a.GetLength(), 0u);
    a.SetRotationKeys({{0, 0, 0, 0, 1}, {40, 0, 0, 0, 1}});
    a.SetPositionKeys({{0, 0, 0, 0}, {60, 0, 0, 0}});
    EXPECT_EQ(a.GetLength(), 60u);
}

TEST(AnimationTest, AppendMovesTheOtherSetsKeys) {
    CAnimation a, b;
    a.SetRotationKeys({{0, 0, 0, 0, 1}, {1, 0, 0, 0, 1}});
    b.SetRotationKeys({{0, 1, 0, 0, 0}});
    b.SetPositionKeys(DenseVectorKeys(2));
    // The offset is added to b's key times, so its position keys at 0 and 1 land at 100 and 101,
    // although a had no positions before.
    a.Append(b, 100);
    ASSERT_EQ(a.GetRotationKeyCount(), 3u);
    EXPECT_EQ(a.GetRotationKeys()[2].time, 100u);
    EXPECT_EQ(a.GetPositionKeyCount(), 2u);
    EXPECT_EQ(a.GetPositionKeys()[1].time, 101u);
    EXPECT_EQ(b.GetRotationKeyCount(), 1u);
}

// Copies share their keys: filling or appending to one set, the source or a copy, leaves the
// others' keys as they were (a set may also append itself).
TEST(AnimationTest, CopiesKeepTheirKeysWhenAnotherIsFilled) {
    struct Case {
        const char* name;
        void (*change)(CAnimation& source, CAnimation& copy);
        bool sourceChanged, copyChanged;
    };
    const Case cases[] = {
        {"source filled", [](CAnimation& s, CAnimation&) { s.SetPositionKeys(DenseVectorKeys(5)); }, true, false},
        {"copy filled", [](CAnimation&, CAnimation& c) { c.SetPositionKeys(DenseVectorKeys(5)); }, false, true},
        {"copy appends the source", [](CAnimation& s, CAnimation& c) { c.Append(s, 10); }, false, true},
        {"source appends itself", [](CAnimation& s, CAnimation&) { s.Append(s, 10); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnimation source, copy, other;
        source.SetPositionKeys(DenseVectorKeys(3));
        copy.CopyFrom(source);
        // A third holder of the shared keys that no case changes: it must keep the three original
        // keys whichever of the others is written.
        other.CopyFrom(source);
        c.change(source, copy);
        EXPECT_EQ(source.GetPositionKeyCount() != 3, c.sourceChanged);
        EXPECT_EQ(copy.GetPositionKeyCount() != 3, c.copyChanged);
        ASSERT_EQ(other.GetPositionKeyCount(), 3u);
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(other.GetPositionKeys()[i].time, i);
        float at[3];
        other.GetPositionKey(2.0f, at);
        EXPECT_EQ(at[2], 6.0f);
    }
    CAnimation self;
    self.SetPositionKeys(DenseVectorKeys(2));
    // Source and target are one list here, so the append must not read from storage that it is
    // growing. Keys at 0 and 1 become 0, 1, 10, 11, and the last repeats key 1's z of 3.
    self.Append(self, 10);
    ASSERT_EQ(self.GetPositionKeyCount(), 4u);
    EXPECT_EQ(self.GetPositionKeys()[3].time, 11u);
    EXPECT_EQ(self.GetPositionKeys()[3].z, 3.0f);
}

TEST(AnimationTest, AtOperationsBuildMatricesAndRecordTheCurrentPose) {
    CAnimation a;
    a.SetScaleKeys(DenseVectorKeys(4));
    a.SetPositionKeys(DenseVectorKeys(4));
    // 2.5 reads key 2 and so scales by (2, 4, 6); the pose records that key's time, 2, not the 2.5
    // asked for.
    CMatrix s = a.ScaleAt(2.5f);
    EXPECT_EQ(s.Get(1, 1), 2.0f);
    EXPECT_EQ(s.Get(3, 3), 6.0f);
    CMatrix p = a.PositionAt(3.0f);
    EXPECT_EQ(p.Get(4, 2), 6.0f);
    EXPECT_EQ(a.GetCurrentPose().scaleTime, 2u);
    EXPECT_EQ(a.GetCurrentPose().positionTime, 3u);
}

TEST(AnimationTest, BlendsRunFromTheTransitionStartToItsEnd) {
    CAnimation a;
    // A quarter turn about z at key 1 (stored so that the lookup's conjugate is the turn).
    float h = std::sqrt(0.5f);
    a.SetRotationKeys({{0, 0, 0, 0, 1}, {1, 0, 0, -h, h}});
    a.SetPositionKeys({{0, 0, 0, 0}, {1, 10, 20, 30}});
    a.SetMatrixKeys({{0, Marked(1)}, {1, Marked(2)}});
    // The order matters: Evaluate sets the current pose, here the one at key 0, and
    // BeginTransition starts from it and takes key 1 as the end.
    a.Evaluate(0.0f);
    a.BeginTransition(1.0f);
    EXPECT_EQ(a.GetTransitionEnd().positionTime, 1u);

    CMatrix start = a.RotationAtBlend(0.0f);
    CMatrix end = a.RotationAtBlend(1.0f);
    const float* q = a.GetTransitionEnd().quaternion;
    CMatrix expected = FromDx(d3dx::MatrixRotationQuaternion({q[0], q[1], q[2], q[3]}));
    EXPECT_NEAR(expected.Get(1, 2), 1.0f, 1e-6f);  // x turns into y
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) {
            EXPECT_NEAR(start.Get(r, c), r == c ? 1.0f : 0.0f, 1e-6f);
            EXPECT_NEAR(end.Get(r, c), expected.Get(r, c), 1e-6f);
        }
    CMatrix half = a.RotationAtBlend(0.5f);
    EXPECT_NEAR(half.Get(1, 1), std::cos(0.7853982f), 1e-5f);

    // Positions are interpolated, a quarter of the way to 30 being 7.5, but matrices are switched:
    // up to 0.5 the start's matrix is used, above it the end's.
    EXPECT_EQ(a.PositionAtBlend(0.25f).Get(4, 3), 7.5f);
    EXPECT_EQ(a.MatrixAtBlend(0.5f).Get(4, 1), 1.0f);
    EXPECT_EQ(a.MatrixAtBlend(0.51f).Get(4, 1), 2.0f);
    EXPECT_EQ(a.GetCurrentPose().matrixTime, 0u);
}

TEST(AnimationTest, BeginTransitionLeavesKindsWithoutKeysAlone) {
    CAnimation a;
    a.SetPositionKeys(DenseVectorKeys(3));
    a.BeginTransition(2.0f);
    EXPECT_EQ(a.GetTransitionEnd().position[0], 2.0f);
    EXPECT_EQ(a.GetTransitionEnd().rotationTime, 0u);
    // Without rotation keys the end quaternion stays zero instead of becoming the identity, whose
    // w would be 1.
    EXPECT_EQ(a.GetTransitionEnd().quaternion[3], 0.0f);
}
