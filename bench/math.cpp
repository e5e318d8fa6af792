// Engine math tables and the frustum box test.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Frustum.h"
#include "engine/core/MathTable.h"
#include "engine/core/Matrix.h"

namespace {

// The tables are built once per process, by the first call: registered first, this one
// iteration times the build.
void BM_InitMathTables_Build(benchmark::State& state) {
    for (auto _ : state) {
        InitMathTables();
    }
}
BENCHMARK(BM_InitMathTables_Build)->Iterations(1)->Unit(benchmark::kMillisecond);

// The step 0x1357 is 4951, and BM_StdSinCos steps by 0.4747 radians, which is 4951 / 65536 of a
// full turn. With 65536 units to a turn the two loops therefore take the same stride round the
// circle, so change both steps together.
void BM_GetSinCos(benchmark::State& state) {
    InitMathTables();
    int angle = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        sum += GetSin(angle) + GetCos(angle);
        angle += 0x1357;
    }
    // The sum gives every lookup a use. Without this line the compiler could drop the loop's work
    // and time nothing.
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_GetSinCos);

void BM_StdSinCos(benchmark::State& state) {
    float radians = 0.0f;
    float sum = 0.0f;
    for (auto _ : state) {
        sum += std::sin(radians) + std::cos(radians);
        radians += 0.4747f;
        // One subtraction is enough because a step is far shorter than a turn: 6.20 + 0.4747 =
        // 6.6747 comes back to about 0.3915.
        if (radians > 6.2831853f) {
            radians -= 6.2831853f;
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_StdSinCos);

void BM_RadianToAngle(benchmark::State& state) {
    // The sweep from -10 to 10 feeds in negative angles and angles of more than one turn on both
    // sides, about 1156 values before it starts again.
    float radians = -10.0f;
    int sum = 0;
    for (auto _ : state) {
        sum += RadianToAngle(radians);
        radians += 0.0173f;
        if (radians > 10.0f) {
            radians = -10.0f;
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RadianToAngle);

// Each input is 1.0057 times the one before, so the 4096 values climb evenly in exponent from
// 0.001 to about 1.3e7 instead of crowding into one range. FastSqrt and std::sqrt get the same
// list.
std::vector<float> SqrtInputs() {
    std::vector<float> inputs(4096);
    float x = 0.001f;
    for (float& input : inputs) {
        input = x;
        x *= 1.0057f;
    }
    return inputs;
}

void BM_FastSqrt(benchmark::State& state) {
    InitMathTables();
    const std::vector<float> inputs = SqrtInputs();
    size_t i = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        sum += FastSqrt(inputs[i]);
        // The mask wraps the index without a division, (4095 + 1) & 4095 = 0, which works only
        // while the number of inputs is a power of two.
        i = (i + 1) & (inputs.size() - 1);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_FastSqrt);

void BM_StdSqrt(benchmark::State& state) {
    const std::vector<float> inputs = SqrtInputs();
    size_t i = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        sum += std::sqrt(inputs[i]);
        i = (i + 1) & (inputs.size() - 1);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_StdSqrt);

// Volumes built from eight corners, the planes through the corner triples.
void SetPlanes(BoxVolume* volume) {
    // In a corner number bit 0 picks the side in x, bit 1 in y and bit 2 in z. The rows are the
    // near, far, left, right, top and bottom faces, and each is wound so that the cross product
    // points into the volume. Swapping the last two corners of a row would turn that plane inside
    // out.
    static const int kPlaneCorners[6][3] = {
        {0, 1, 2}, {6, 7, 5}, {2, 6, 4}, {7, 3, 5}, {2, 3, 6}, {1, 0, 4},
    };
    for (int j = 0; j < 6; ++j) {
        const CVector3& p0 = volume->corners[kPlaneCorners[j][0]];
        CVector3 normal;
        normal.Cross(volume->corners[kPlaneCorners[j][1]] - p0,
                     volume->corners[kPlaneCorners[j][2]] - p0);
        normal.Normalize();
        float* plane = volume->planes[j];
        plane[0] = normal.x;
        plane[1] = normal.y;
        plane[2] = normal.z;
        // A point p on the plane gives normal.p + plane[3] = 0, and points inside give a positive
        // distance. For the frustum's near face the plane is (0, 0, 1, -1), so a point at z = 50
        // gives 49.
        plane[3] = -normal.Dot(p0);
    }
}

// The camera sits at the origin looking along +z, and the height is three quarters of the width.
// Corner 5 has bits 0 and 2 set, so it is (288.5, -216.375, 500).
BoxVolume Frustum() {
    BoxVolume volume;
    for (int i = 0; i < 8; ++i) {
        const float z = (i & 4) ? 500.0f : 1.0f;
        const float half = z * 0.577f;
        volume.corners[i] =
            CVector3((i & 1) ? half : -half, (i & 2) ? half * 0.75f : -half * 0.75f, z);
    }
    SetPlanes(&volume);
    return volume;
}

// A model's box of the given size, turned about y and placed at (x, 0, z).
BoxVolume Box(float size, int angle, float x, float z) {
    CMatrix place;
    place.RotationY(angle);
    CMatrix move;
    move.Translation(x, 0.0f, z);
    // The turn comes before the move, so the box spins about its own centre. The other way round,
    // the turn would swing its position about the origin as well.
    place *= move;
    BoxVolume volume;
    for (int i = 0; i < 8; ++i) {
        // The size is half an edge: 2 gives a box 4 units wide that reaches from y = -2 to y = 2.
        CVector3 corner((i & 1) ? size : -size, (i & 2) ? size : -size, (i & 4) ? size : -size);
        volume.corners[i] = corner.Transform(place);
    }
    SetPlanes(&volume);
    return volume;
}

// 1000 boxes spread over a 1000 x 1000 map around the camera: a frame's worth of models.
std::vector<BoxVolume> MapBoxes() {
    std::vector<BoxVolume> boxes;
    // The fixed seed gives the same boxes in every run, so times and the visible count can be
    // compared. The top 16 bits of a draw become a coordinate from -500 up to just under 500, for
    // example 49152 / 65536 * 1000 - 500 = 250.
    unsigned seed = 12345;
    for (int i = 0; i < 1000; ++i) {
        seed = seed * 69069 + 1;
        const float x = static_cast<float>(seed >> 16) / 65536.0f * 1000.0f - 500.0f;
        seed = seed * 69069 + 1;
        const float z = static_cast<float>(seed >> 16) / 65536.0f * 1000.0f - 500.0f;
        boxes.push_back(
            Box(2.0f + static_cast<float>(i % 7), static_cast<int>(seed & 0xFFFF), x, z));
    }
    return boxes;
}

void BM_TestBoxInFrustum_1000Boxes(benchmark::State& state) {
    InitMathTables();
    const BoxVolume frustum = Frustum();
    const std::vector<BoxVolume> boxes = MapBoxes();
    int visible = 0;
    for (auto _ : state) {
        // Starting again from zero makes the counter the number of boxes seen in one pass, however
        // many passes are run.
        visible = 0;
        for (const BoxVolume& box : boxes) {
            const int result =
                TestBoxInFrustum(box.corners, box.planes, frustum.corners, frustum.planes);
            visible += (result == 0 || result == 2);
        }
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boxes.size()));
}
BENCHMARK(BM_TestBoxInFrustum_1000Boxes);

// The slowest path: every edge test runs before the answer (boxes apart, behind no plane).
void BM_TestBoxInFrustum_WorstCase(benchmark::State& state) {
    InitMathTables();
    const BoxVolume frustum = Frustum();
    // Beside the near end, across the corner of the near and left planes.
    const BoxVolume box = Box(0.5f, 0x1000, -1.2f, 0.7f);
    int result = 0;
    for (auto _ : state) {
        result = TestBoxInFrustum(box.corners, box.planes, frustum.corners, frustum.planes);
        benchmark::DoNotOptimize(result);
    }
    state.counters["result"] = result;
}
BENCHMARK(BM_TestBoxInFrustum_WorstCase);

void BM_IsInFrustum(benchmark::State& state) {
    const BoxVolume box = Box(2.0f, 0x1234, 0.0f, 50.0f);
    // Both ends lie well outside the box, which reaches less than 3 units from its centre in x,
    // but the line between them runs through it. Testing the end points alone would not find the
    // hit.
    const CVector3 segment[2] = {CVector3(-10.0f, 0.5f, 50.0f), CVector3(10.0f, 0.5f, 50.0f)};
    bool hit = false;
    for (auto _ : state) {
        hit = IsInFrustum(segment, box);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_IsInFrustum);

}  // namespace
