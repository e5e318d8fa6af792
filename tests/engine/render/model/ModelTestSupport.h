/*
 * Builds a small, complete CModelCache in memory, which tests can change, write to disk or
 * serialize before loading it back. FillSample is the entry point: it clears the image, then
 * assembles frames, levels and an animation set, taking each level from MakeLevel, which in turn
 * uses QuadVertices and MakeMaterial. The pieces refer to one another by index and count, so a
 * change to one must be matched in the others.
 */
#pragma once
// Engine model file images for the model tests: a root frame and one child frame carrying a
// quad mesh (two levels of detail) driven by a position-key animation.
#include <cstring>

#include "engine/render/ModelCache.h"

namespace model_test {

constexpr uint32_t kBasic = 1, kBone = 2, kMorph = 4;

// The size must be at least 1, as size - 1 would wrap at 0. Longer text is cut: a 260-byte field
// keeps 259 characters, and its last byte stays the zero from memset.
inline void SetText(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

inline CModelCache::Material MakeMaterial(const char* texture, uint32_t start, uint32_t primitives, float red) {
    CModelCache::Material m;
    SetText(m.name, sizeof m.name, "mat");
    m.value = 1;
    for (uint32_t s = 0; s < CModelCache::kStages; ++s) SetText(m.textures[s], CModelCache::kTextureNameSize, "NONE");
    SetText(m.textures[0], CModelCache::kTextureNameSize, texture);
    // Set from the argument only, so a test that renames stage 0 afterwards keeps this blend type.
    m.blendTypes[0] = std::strcmp(texture, "NONE") == 0 ? 0 : 1;
    m.material.Diffuse = {red, 1, 1, 1};
    m.material.Power = 2;
    m.startIndex = start;
    m.primitiveCount = primitives;
    return m;
}

// A quad from (-1, -1, 0) to (1, 1, 0) facing -z, as 44-byte vertex records.
inline std::vector<uint8_t> QuadVertices() {
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    std::vector<uint8_t> bytes;
    for (const auto& c : corners) {
        float v[11] = {c[0], c[1], 0, 0, 0, -1, 0, 0, 0, 0, 0};
        uint32_t white = 0xFFFFFFFF;
        // Copies the colour's raw bits over the seventh float; an assignment would convert the
        // number instead.
        std::memcpy(&v[6], &white, 4);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(v);
        bytes.insert(bytes.end(), p, p + sizeof v);
    }
    return bytes;
}

inline CModelCache::Level MakeLevel(uint32_t kinds, float distance, const char* texture = "tex\\a.tga") {
    CModelCache::Level l;
    SetText(l.name, sizeof l.name, "quad");
    l.lodDistance = distance;
    l.kinds = kinds;
    l.vertexCount = 4;
    // Sums the parts per vertex: kBasic | kMorph gives 44 + 24 = 68.
    l.vertexSize = (kinds & kBasic ? 44 : 0) + (kinds & kBone ? 60 : 0) + (kinds & kMorph ? 24 : 0);
    if (l.MainArraySize() == CModelCache::kVertexSize) l.vertices = QuadVertices();
    if (l.MainArraySize() == CModelCache::kBoneWeightSize) l.boneWeights.assign(4 * 12, 0x11);
    if (kinds & kMorph) {
        std::vector<uint8_t> quad = QuadVertices();
        // Takes the first 96 bytes as they lie, not 24 from each vertex: two whole 44-byte records
        // and 8 bytes of the third.
        l.morphVertices.assign(quad.begin(), quad.begin() + 4 * 24);
    }
    l.indices = {0, 1, 2, 2, 1, 3};
    // The 2 primitives match the six indices above.
    l.materials.push_back(MakeMaterial(texture, 0, 2, 1.0f));
    // The bounds the quad's vertices give: a sixth of the box's summed extents as radius.
    l.radius = 4.0f * 0.16666667f;
    l.boxMin[0] = l.boxMin[1] = -1;
    l.boxMax[0] = l.boxMax[1] = 1;
    l.collisionVertices = {-1, -1, 0, -1, 1, 0, 1, -1, 0};
    // One triangle, so collision data covers half the quad.
    l.collisionFaces = {0, 1, 2};
    return l;
}

// Two frames (root and child), one group of two levels, one animation set.
inline void FillSample(CModelCache& image, const char* texture = "tex\\a.tga") {
    image.Clear();
    image.modelValue = 77;
    CModelCache::Frame root, child;
    SetText(root.name, sizeof root.name, "root");
    root.matrix.Identity();
    SetText(child.name, sizeof child.name, "child");
    // Parent, mesh and animation are positions in the image's lists.
    child.parent = 0;
    child.mesh = 0;
    child.animation = 0;
    child.id = 351;
    child.channel = 0;
    child.matrix.Identity();
    child.matrix.Set(4, 2, 5.0f);
    image.frames = {root, child};
    CModelCache::Group group;
    group.lodEnable = 1;
    group.levels = {MakeLevel(kBasic | kMorph, 50, texture), MakeLevel(kBasic, 200, texture)};
    // Added before the group is copied into the image below; later changes to the local would not
    // reach it.
    group.levels[0].materials[0].textureAnims.push_back({1, std::vector<uint32_t>(11, 9)});
    group.levels[0].materials[0].textureAnims.push_back({2, std::vector<uint32_t>(8, 8)});
    group.levels[0].materials[0].textureAnims.push_back({7, {}});
    image.groups = {group};
    CModelCache::AnimationSet set;
    SetText(set.name, sizeof set.name, "child");
    set.positionKeys = {{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 20, 0, 0}};
    image.animations = {set};
    image.SetValid(true);
}

}  // namespace model_test
