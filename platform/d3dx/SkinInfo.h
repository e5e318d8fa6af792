#pragma once
// The skin of a mesh read from a .X file: its bones (names and offset matrices), the bones
// that move each vertex, and the conversion into an indexed, blended mesh whose draw
// calls each use a palette of at most a given number of bone matrices.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3dx/XFile.h"

namespace d3dx {

class Mesh;

// Bones a blended vertex carries at most: two stored weights, the third is 1 minus their sum.
constexpr uint32_t kMaxBlendInfluences = 3;
constexpr uint32_t kUnusedPaletteEntry = 0xFFFFFFFFu;

struct BoneInfluence {
    uint32_t bone = 0;
    float weight = 0;
};

// One part of the converted mesh: the faces of one material whose vertices together use no
// more bones than the palette holds. bones[slot] is the bone of each palette slot
// (kUnusedPaletteEntry past the bones the part uses).
struct BoneCombination {
    uint32_t attribute = 0;
    uint32_t faceStart = 0, faceCount = 0;
    uint32_t vertexStart = 0, vertexCount = 0;
    std::vector<uint32_t> bones;
};

// The indexed, blended mesh. Vertex i copies the source mesh's vertex sourceVertex[i]
// (a source vertex used by several combinations is copied once for each) and blends the
// palette slots paletteIndices[i] of its combination: the first two with weights[i], the
// third with 1 minus those two. A vertex no bone moves has no weights, so all of it falls
// on slot 0.
struct BlendedMesh {
    std::vector<uint32_t> sourceVertex;
    std::vector<std::array<float, kMaxBlendInfluences - 1>> weights;
    std::vector<std::array<uint8_t, 4>> paletteIndices;
    std::vector<std::array<uint32_t, 3>> triangles;
    uint32_t maxVertexInfluences = 0;
    std::vector<BoneCombination> combinations;
};

// The converted mesh as a device takes it: the source's components with the position widened
// to FVF XYZB3 | LASTBETA_UBYTE4 (two weights, then the four palette slots); each face's
// attribute is the index of its bone combination.
struct IndexedBlendedMesh {
    std::unique_ptr<Mesh> mesh;
    uint32_t maxVertexInfluences = 0;
    std::vector<BoneCombination> combinations;
};

class SkinInfo {
public:
    // The skin of a mesh (no bones when the mesh has no SkinWeights).
    explicit SkinInfo(const XMesh& mesh);

    uint32_t BoneCount() const { return uint32_t(m_bones.size()); }
    const std::string& BoneName(uint32_t bone) const { return m_bones.at(bone).boneName; }
    const Matrix& BoneOffsetMatrix(uint32_t bone) const { return m_bones.at(bone).offset; }

    // The bones that move each vertex, strongest first (ties: lower bone first); bones of
    // zero or negative weight left out, repeated bones summed.
    const std::vector<BoneInfluence>& Influences(uint32_t vertex) const { return m_influences.at(vertex); }
    uint32_t MaxVertexInfluences() const;

    // Converts the mesh with palettes of paletteSize bones (at most 256). Each vertex keeps
    // its kMaxBlendInfluences strongest bones, their weights scaled to sum to 1. Faces are
    // grouped by material (ascending), then split where the palette fills up. False when
    // the palette is empty or too large, or one face alone needs more bones than it holds.
    bool ConvertToIndexedBlended(uint32_t paletteSize, BlendedMesh* out) const;
    // The same conversion applied to the mesh of this skin (same vertices and faces); false,
    // with out emptied, when the conversion fails, the mesh is another one, or the copied
    // vertices are more than 16-bit indices address.
    bool ConvertToIndexedBlendedMesh(const Mesh& source, uint32_t options, uint32_t paletteSize,
                                     IndexedBlendedMesh* out) const;

private:
    std::vector<BoneInfluence> Blended(uint32_t vertex) const;

    std::vector<XSkinWeights> m_bones;
    std::vector<std::vector<BoneInfluence>> m_influences;  // per vertex
    std::vector<std::array<uint32_t, 3>> m_triangles;
    std::vector<uint32_t> m_attributes;  // per triangle
};

}  // namespace d3dx
