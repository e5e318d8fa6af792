#pragma once
// DirectX .X model files read into a plain tree: frames, meshes, materials, animation
// sets and skin weights. Reads the text ("txt "), binary ("bin ") and compressed ("tzip",
// "bzip") forms with 32- or 64-bit floats. Template declarations in the file are skipped:
// the standard templates below are read by their known layouts, objects of other templates
// (and of these templates where they are not expected) are passed over whole.
//
// A file is outside input: every count and index is checked, and a damaged file (bad
// syntax, counts larger than the data, indices out of range, an unknown material
// reference, a compressed body inflating past 64 MiB, tokens past the memory their list may
// take) makes ReadXFile fail as a whole.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx/Math.h"

namespace d3dx {

struct XTexCoord {
    float u = 0, v = 0;
};

// Material: its colours and the file name from its TextureFilename, if any (as written
// in the file, relative to the model file's folder).
struct XMaterial {
    std::string name;  // empty for a material written inside the material list
    gfx::D3DCOLORVALUE diffuse = {1, 1, 1, 1};
    float power = 0;
    gfx::D3DCOLORVALUE specular = {0, 0, 0, 1};
    gfx::D3DCOLORVALUE emissive = {0, 0, 0, 1};
    std::string textureFile;
};

struct XSkinHeader {
    uint16_t maxWeightsPerVertex = 0;
    uint16_t maxWeightsPerFace = 0;
    uint16_t boneCount = 0;
};

// The vertices one bone moves, with their weights, and the bone's offset matrix (mesh
// space to bone space).
struct XSkinWeights {
    std::string boneName;  // the frame of the bone
    std::vector<uint32_t> vertices;
    std::vector<float> weights;  // one per vertex above
    Matrix offset = gfx::IdentityMatrix();
};

// A mesh. The file's n-sided faces are fanned into triangles (0, k, k + 1); every
// per-triangle array below runs parallel to `triangles`.
struct XMesh {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<std::array<uint32_t, 3>> triangles;  // indices into positions
    std::vector<uint32_t> triangleFaces;             // the file face each triangle comes from

    // MeshNormals: normals with their own index triangles (empty without normals).
    std::vector<Vector3> normals;
    std::vector<std::array<uint32_t, 3>> normalTriangles;  // indices into normals

    std::vector<XTexCoord> texCoords;  // one per position, or empty
    // One per position, or empty; positions the file gives no colour keep opaque white.
    std::vector<gfx::D3DCOLORVALUE> vertexColours;

    // MeshMaterialList: the materials and each triangle's material index (both empty
    // without a list; a list of fewer materials than it counts is filled with defaults).
    std::vector<XMaterial> materials;
    std::vector<uint32_t> triangleMaterials;

    bool hasSkinHeader = false;
    XSkinHeader skinHeader;
    std::vector<XSkinWeights> skinWeights;  // one per bone
};

// Where an object stands among its siblings: its kind and its index in the vector of that kind.
struct XObjectRef {
    enum Kind : uint8_t { kFrame, kMesh, kAnimationSet } kind;
    uint32_t index;
    bool operator==(const XObjectRef&) const = default;
};

struct XFrame {
    std::string name;
    Matrix transform = gfx::IdentityMatrix();  // FrameTransformMatrix: relative to the parent
    std::vector<XMesh> meshes;
    std::vector<XFrame> children;
    std::vector<XObjectRef> order;  // the meshes and child frames in file order
};

// Key of a rotation quaternion. The file writes w first; it is kept here as x, y, z, w.
struct XRotationKey {
    uint32_t time = 0;
    float x = 0, y = 0, z = 0, w = 1;
};
struct XVectorKey {
    uint32_t time = 0;
    Vector3 value = {0, 0, 0};
};
struct XMatrixKey {
    uint32_t time = 0;
    Matrix matrix = gfx::IdentityMatrix();
};

// One Animation: the frame it moves (by name, from its frame reference) and its keys by
// key type: 0 rotation, 1 scale, 2 position, 4 matrix. Keys of other types are left out.
struct XAnimation {
    std::string name;
    std::string frameName;
    std::vector<XRotationKey> rotationKeys;
    std::vector<XVectorKey> scaleKeys;
    std::vector<XVectorKey> positionKeys;
    std::vector<XMatrixKey> matrixKeys;
};

struct XAnimationSet {
    std::string name;
    std::vector<XAnimation> animations;
};

// A whole file: its top-level frames and meshes, and its animation sets, in file order.
struct XFileScene {
    std::vector<XFrame> frames;
    std::vector<XMesh> meshes;
    std::vector<XAnimationSet> animationSets;
    std::vector<XObjectRef> order;  // the three kinds above in file order
    uint32_t ticksPerSecond = 0;    // AnimTicksPerSecond, 0 when the file has none
};

// Deepest nesting of objects in a file: a chain of frames nests one level a frame, and the
// objects of a mesh three more. Each level takes about 250 bytes of the reader's stack (600
// under the address sanitizer): the deepest file takes at most 2.4 MiB of the 8 MiB a thread
// gets. Deeper files are damaged.
constexpr int kMaxXObjectDepth = 4096;

// Reads a .X file in memory. False, with the scene emptied, when the data is no .X file
// or is damaged anywhere.
bool ReadXFile(const void* data, size_t size, XFileScene* scene);

}  // namespace d3dx
