/*
 * Turns the bones' weight lists into influence lists per vertex, then splits the faces into groups
 * whose bones fit a palette of limited size. The constructor inverts and sorts the lists;
 * ConvertToIndexedBlended trims them through Blended and walks the faces by material, copying
 * vertices for each group; ConvertToIndexedBlendedMesh writes that result into a Mesh. Vertices
 * and faces are matched by index alone, so the source mesh must keep the order of the XMesh the
 * object was built from.
 */
#include "platform/d3dx/SkinInfo.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <map>
#include <set>

#include "platform/d3dx/Mesh.h"
#include "platform/gfx/D3D9Constants.h"

namespace d3dx {

SkinInfo::SkinInfo(const XMesh& mesh)
    : m_bones(mesh.skinWeights), m_influences(mesh.positions.size()), m_triangles(mesh.triangles),
      m_attributes(mesh.triangleMaterials) {
    // Faces without a listed material get 0 and surplus entries are dropped, so each face index is
    // valid in m_attributes.
    m_attributes.resize(m_triangles.size(), 0);
    for (uint32_t bone = 0; bone < m_bones.size(); ++bone) {
        const XSkinWeights& s = m_bones[bone];
        for (size_t i = 0; i < s.vertices.size() && i < s.weights.size(); ++i) {
            // Writing the test as not greater than zero also rejects NaN, which a test for zero or
            // less would let through.
            if (s.vertices[i] >= m_influences.size() || !(s.weights[i] > 0)) continue;
            std::vector<BoneInfluence>& list = m_influences[s.vertices[i]];
            auto same = std::find_if(list.begin(), list.end(), [bone](const BoneInfluence& b) { return b.bone == bone; });
            // A bone that lists the same vertex twice gets one entry with the weights added. The
            // cap at FLT_MAX keeps the sum finite.
            if (same != list.end())
                same->weight = std::min(same->weight + s.weights[i], FLT_MAX);
            else
                list.push_back({bone, s.weights[i]});
        }
    }
    for (auto& list : m_influences)
        std::stable_sort(list.begin(), list.end(), [](const BoneInfluence& a, const BoneInfluence& b) {
            // Heaviest first, so that cutting the list in Blended drops the least important bones.
            // The lower bone index breaks ties.
            return a.weight > b.weight || (a.weight == b.weight && a.bone < b.bone);
        });
}

uint32_t SkinInfo::MaxVertexInfluences() const {
    size_t most = 0;
    for (const auto& list : m_influences) most = std::max(most, list.size());
    return uint32_t(most);
}

std::vector<BoneInfluence> SkinInfo::Blended(uint32_t vertex) const {
    std::vector<BoneInfluence> kept = m_influences[vertex];
    if (kept.size() > kMaxBlendInfluences) kept.resize(kMaxBlendInfluences);
    // A double holds the sum even when weights are near FLT_MAX. After the division the kept
    // weights add up to 1: 3 and 1 become 0.75 and 0.25. An empty list stays empty and nothing is
    // divided.
    double sum = 0;
    for (const BoneInfluence& b : kept) sum += b.weight;
    for (BoneInfluence& b : kept) b.weight = float(b.weight / sum);
    return kept;
}

bool SkinInfo::ConvertToIndexedBlended(uint32_t paletteSize, BlendedMesh* out) const {
    *out = BlendedMesh();
    // Palette slots are stored as bytes, which limits them to 0 to 255.
    if (paletteSize == 0 || paletteSize > 256) return false;
    std::vector<std::vector<BoneInfluence>> blended(m_influences.size());
    for (uint32_t v = 0; v < blended.size(); ++v) {
        blended[v] = Blended(v);
        out->maxVertexInfluences = std::max(out->maxVertexInfluences, uint32_t(blended[v].size()));
    }
    // Faces by material, in their order within each material.
    std::vector<uint32_t> order(m_triangles.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return m_attributes[a] < m_attributes[b]; });

    BoneCombination current;
    // Both maps belong to the current group: bone to palette slot, and source vertex to its copy
    // in the output.
    std::map<uint32_t, uint32_t> slotOfBone, copyOfVertex;
    auto close = [&] {
        // The first face calls close before any group exists, and a conversion without faces calls
        // it once at the end; neither may add an entry.
        if (current.faceCount == 0) return;
        current.vertexCount = uint32_t(out->sourceVertex.size()) - current.vertexStart;
        current.bones.resize(paletteSize, kUnusedPaletteEntry);
        out->combinations.push_back(current);
    };
    auto open = [&](uint32_t attribute) {
        current = BoneCombination();
        current.attribute = attribute;
        current.faceStart = uint32_t(out->triangles.size());
        current.vertexStart = uint32_t(out->sourceVertex.size());
        slotOfBone.clear();
        copyOfVertex.clear();
    };
    for (size_t k = 0; k < order.size(); ++k) {
        const std::array<uint32_t, 3>& tri = m_triangles[order[k]];
        uint32_t attribute = m_attributes[order[k]];
        std::set<uint32_t> needed;
        for (uint32_t v : tri)
            for (const BoneInfluence& b : blended[v]) needed.insert(b.bone);
        // A face cannot be split between palettes, so one that needs too many bones fails the
        // whole conversion and empties the output.
        if (needed.size() > paletteSize) return *out = BlendedMesh(), false;
        size_t added = 0;
        for (uint32_t bone : needed) added += slotOfBone.count(bone) ? 0 : 1;
        // With a palette of 4 holding bones 1, 2 and 5, a face needing 2, 5, 7 and 9 adds two; 3 +
        // 2 exceeds 4, so a new group starts.
        if (k == 0 || attribute != current.attribute || slotOfBone.size() + added > paletteSize) {
            close();
            open(attribute);
        }
        // The size is read before the insertion, so a new bone's slot equals its position in
        // current.bones.
        for (uint32_t bone : needed)
            if (slotOfBone.emplace(bone, uint32_t(slotOfBone.size())).second) current.bones.push_back(bone);
        std::array<uint32_t, 3> copied;
        for (int c = 0; c < 3; ++c) {
            uint32_t v = tri[c];
            // Slots mean something only within one group, so a vertex used by two groups is copied
            // for each, while faces of the same group share the copy.
            auto [it, fresh] = copyOfVertex.emplace(v, uint32_t(out->sourceVertex.size()));
            if (fresh) {
                std::array<float, kMaxBlendInfluences - 1> weights{};
                std::array<uint8_t, 4> slots{};
                for (size_t i = 0; i < blended[v].size(); ++i) {
                    slots[i] = uint8_t(slotOfBone[blended[v][i].bone]);
                    // The last of a full set of weights is not stored; it is 1 minus the others,
                    // because Blended made them add up to 1.
                    if (i < weights.size()) weights[i] = blended[v][i].weight;
                }
                out->sourceVertex.push_back(v);
                out->weights.push_back(weights);
                out->paletteIndices.push_back(slots);
            }
            copied[c] = it->second;
        }
        out->triangles.push_back(copied);
        ++current.faceCount;
    }
    close();
    return true;
}

bool SkinInfo::ConvertToIndexedBlendedMesh(const Mesh& source, uint32_t options, uint32_t paletteSize,
                                           IndexedBlendedMesh* out) const {
    *out = IndexedBlendedMesh();
    if (source.GetNumVertices() != m_influences.size() || source.GetNumFaces() != m_triangles.size()) return false;
    BlendedMesh blended;
    if (!ConvertToIndexedBlended(paletteSize, &blended)) return false;
    // Normals, colours and texture sets are kept, while the position type is replaced. The new
    // vertex has the position at 0, float weights from 12 and four index bytes at 20.
    const uint32_t fvf = (source.GetFVF() & ~(gfx::D3DFVF_POSITION_MASK | gfx::D3DFVF_LASTBETA_UBYTE4 |
                                              gfx::D3DFVF_LASTBETA_D3DCOLOR)) |
                         gfx::D3DFVF_XYZB3 | gfx::D3DFVF_LASTBETA_UBYTE4;
    // This gives the source vertices in the new layout but in the old numbering; the loop below
    // picks from it, once for each copy.
    std::unique_ptr<Mesh> widened = source.CloneMeshFVF(options, fvf);
    std::unique_ptr<Mesh> mesh =
        Mesh::Create(uint32_t(blended.triangles.size()), uint32_t(blended.sourceVertex.size()), options, fvf);
    // Copying vertices for each group can push the count past what Create accepts, so a source
    // that fits may still fail here.
    if (!widened || !mesh) return false;
    const uint32_t stride = mesh->GetNumBytesPerVertex();
    for (size_t i = 0; i < blended.sourceVertex.size(); ++i) {
        uint8_t* v = mesh->LockVertexBuffer() + i * stride;
        // The whole vertex has to be copied first, since it would overwrite the weights and
        // indices that follow.
        std::memcpy(v, widened->LockVertexBuffer() + size_t(blended.sourceVertex[i]) * stride, stride);
        std::memcpy(v + 12, blended.weights[i].data(), sizeof blended.weights[i]);
        std::memcpy(v + 20, blended.paletteIndices[i].data(), sizeof blended.paletteIndices[i]);
    }
    for (uint32_t c = 0; c < blended.combinations.size(); ++c) {
        const BoneCombination& combination = blended.combinations[c];
        for (uint32_t f = combination.faceStart; f < combination.faceStart + combination.faceCount; ++f) {
            // The face attribute now numbers the bone combination instead of the material, which
            // remains available in that combination's attribute.
            mesh->LockAttributeBuffer()[f] = c;
            for (int k = 0; k < 3; ++k) mesh->LockIndexBuffer()[f * 3 + uint32_t(k)] = uint16_t(blended.triangles[f][k]);
        }
    }
    // The output is filled only after the last check, so a failed call leaves it in the empty
    // state set at the top.
    out->mesh = std::move(mesh);
    out->maxVertexInfluences = blended.maxVertexInfluences;
    out->combinations = std::move(blended.combinations);
    return true;
}

}  // namespace d3dx
