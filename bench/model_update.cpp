// Model costs on the CPU (no device, as in a headless battle): building a model of a few
// thousand triangles from its engine model file bytes, and one frame of a shadow-casting
// model: animation update (frame matrices, boxes, collision planes) plus the shadow volume
// rebuild of every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/MathTable.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/ModelCache.h"
#include "engine/render/ShadowMesh.h"
#include "engine/render/Y3DVisualContext.h"

namespace {

constexpr int kSide = 33;  // 32 x 32 quads: 2048 triangles

// Clearing the whole field and copying at most size - 1 characters leaves the text ended by a
// zero, with longer text cut short. The size must be at least 1, or size - 1 would wrap round.
void Text(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

// A root frame and a child with a wavy grid mesh, driven by 60 position and rotation keys.
std::string GridModelBytes() {
    CModelCache image;
    CModelCache::Frame root, child;
    Text(root.name, sizeof root.name, "root");
    root.matrix.Identity();
    Text(child.name, sizeof child.name, "grid");
    // Parent 0 is the root's place in image.frames. Mesh 0 and animation 0 match the single group
    // and the single animation set added further down.
    child.parent = 0;
    child.mesh = 0;
    child.animation = 0;
    child.matrix.Identity();
    image.frames = {root, child};
    CModelCache::Level level;
    Text(level.name, sizeof level.name, "grid");
    level.kinds = 1;
    // One vertex is the 11 floats written below, 11 * 4 = 44 bytes. This number, the array and the
    // stride in the collision loop must change together.
    level.vertexSize = 44;
    level.vertexCount = kSide * kSide;
    level.lodDistance = 10000.0f;
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) {
            float v[11] = {float(x), float((x * 7 + z * 3) % 5) * 0.2f, float(z), 0, 1, 0, 0, 0, 0, 0, 0};
            const auto* p = reinterpret_cast<const uint8_t*>(v);
            level.vertices.insert(level.vertices.end(), p, p + sizeof v);
        }
    for (int z = 0; z + 1 < kSide; ++z)
        for (int x = 0; x + 1 < kSide; ++x) {
            uint16_t a = uint16_t(z * kSide + x), b = uint16_t(a + 1), c = uint16_t(a + kSide), d = uint16_t(c + 1);
            level.indices.insert(level.indices.end(), {a, c, b, b, c, d});
        }
    // Takes the first three floats, the position, from each stored vertex, so it has to follow the
    // loop that fills them. The order is kept, which lets the collision faces reuse the drawing
    // indices unchanged.
    for (int i = 0; i < kSide * kSide; ++i) {
        const float* p = reinterpret_cast<const float*>(level.vertices.data() + size_t(i) * 44);
        level.collisionVertices.insert(level.collisionVertices.end(), {p[0], p[1], p[2]});
    }
    level.collisionFaces = level.indices;
    // The grid spans 0 to 32 in x and z, and its heights reach 4 * 0.2 = 0.8, so 1.0 covers them.
    level.boxMax[0] = level.boxMax[2] = float(kSide - 1);
    level.boxMax[1] = 1.0f;
    CModelCache::Material material;
    Text(material.name, sizeof material.name, "grid");
    for (auto& name : material.textures) Text(name, sizeof name, "NONE");
    material.primitiveCount = uint32_t(level.indices.size() / 3);
    level.materials = {material};
    CModelCache::Group group;
    // The level is copied here, so it must be complete by now, materials included. Later changes
    // to the local variable would not reach the image.
    group.levels = {level};
    image.groups = {group};
    CModelCache::AnimationSet set;
    Text(set.name, sizeof set.name, "grid");
    // Keys fall on times 0 to 59. The position slides to 5.9, and the rotation's sine and cosine
    // of one angle keep its four numbers at unit length.
    for (uint32_t t = 0; t < 60; ++t) {
        set.positionKeys.push_back({t, float(t) * 0.1f, 0, 0});
        set.rotationKeys.push_back({t, 0, std::sin(float(t) * 0.05f), 0, std::cos(float(t) * 0.05f)});
    }
    image.animations = {set};
    image.SetValid(true);
    return image.Serialize();
}

// Built on the first call and then shared by both benchmarks. The reference stays good until the
// program ends.
const std::string& Bytes() {
    static const std::string bytes = GridModelBytes();
    return bytes;
}

void BM_ModelLoad(benchmark::State& state) {
    InitMathTables();
    // The context is never initialised, which is what keeps the run free of a device.
    CY3DVisualContext context;
    for (auto _ : state) {
        CModelCache image;
        image.Parse(Bytes(), "");
        auto* model = new CModel(&context);
        model->BuildFromCache(image, true);
        model->CalcBoundingBox();
        benchmark::DoNotOptimize(model->GetRadius());
        model->Release();
    }
    state.counters["triangles"] = double((kSide - 1) * (kSide - 1) * 2);
}
BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMicrosecond);

void BM_ModelFrameWithShadow(benchmark::State& state) {
    InitMathTables();
    CY3DVisualContext context;
    CModelCache image;
    image.Parse(Bytes(), "");
    auto* model = new CModel(&context);
    model->BuildFromCache(image, true);
    model->CalcBoundingBox();
    model->GetFrame(1)->AllocTextureOffsets();
    // 0 and 59 are the first and last key times of the set built above.
    model->PlayAnimation(-1, 0, 59, 1, true);
    CVector3 light(0.3f, 100.0f, 0.2f);
    for (auto _ : state) {
        model->UpdateAnimation();
        // The shadow is rebuilt after the animation update, so it follows the new pose. Frames
        // without a shadow mesh are passed over.
        for (int32_t i = 0; i < model->GetFrameCount(); ++i)
            if (CShadowMesh* shadow = model->GetFrame(i)->GetShadowMesh()) shadow->Build(light);
        // Frame 1 is the grid child, and it must have a shadow mesh, since the pointer is used
        // here without a test.
        benchmark::DoNotOptimize(model->GetFrame(1)->GetShadowMesh()->GetVertexCount());
    }
    model->Release();
}
BENCHMARK(BM_ModelFrameWithShadow)->Unit(benchmark::kMicrosecond);

}  // namespace
