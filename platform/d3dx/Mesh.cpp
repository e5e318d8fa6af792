/*
 * Builds and reshapes triangle meshes held as parallel arrays: raw vertex bytes, three indices per
 * face, one attribute id per face and a table of attribute ranges. Cloning and sorting both
 * allocate through Create, so they return null where it refuses, and they leave the source mesh
 * unchanged; ComputeNormals edits its mesh in place. Components are found through the layout
 * derived from the FVF, with the position at offset 0. The sort builds the table and a clone
 * copies it, but writes through the lock calls do not refresh it.
 */
#include "platform/d3dx/Mesh.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/d3dx/Math.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/VertexLayout.h"

namespace d3dx {

namespace {

// Bytes of the position part (position plus blend weights) of an FVF.
uint32_t PositionPart(uint32_t fvf) {
    // The position part ends where the next component begins, so its size is the smallest offset
    // present, or the stride when nothing follows. Position plus normal gives 12; with three blend
    // values in between it gives 24.
    gfx::VertexLayout layout = gfx::LayoutFromFvf(fvf);
    int first = layout.stride;
    for (int offset : {layout.normalOffset, layout.diffuseOffset, layout.specularOffset})
        if (offset >= 0) first = std::min(first, offset);
    if (layout.texCount > 0) first = std::min(first, layout.texOffset[0]);
    return uint32_t(first);
}

void CopyPart(uint8_t* to, int toOffset, const uint8_t* from, int fromOffset, int bytes) {
    // A negative offset means the layout lacks the component. Skipping the copy then leaves the
    // zeros that Create put in the destination.
    if (toOffset >= 0 && fromOffset >= 0 && bytes > 0) std::memcpy(to + toOffset, from + fromOffset, size_t(bytes));
}

}  // namespace

std::unique_ptr<Mesh> Mesh::Create(uint32_t faceCount, uint32_t vertexCount, uint32_t options, uint32_t fvf) {
    gfx::VertexLayout layout = gfx::LayoutFromFvf(fvf);
    // The limit is inclusive, since 65536 vertices use indices 0 to 65535. Pretransformed layouts
    // are refused as well.
    if (!layout.valid || layout.pretransformed || vertexCount > 0x10000) return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<Mesh> mesh(new Mesh());
    mesh->m_options = options;
    mesh->m_fvf = fvf;
    mesh->m_stride = layout.stride;
    mesh->m_vertexCount = vertexCount;
    mesh->m_vertices.assign(size_t(vertexCount) * layout.stride, 0);
    mesh->m_indices.assign(size_t(faceCount) * 3, 0);
    mesh->m_attributes.assign(faceCount, 0);
    return mesh;
}

std::unique_ptr<Mesh> Mesh::CloneMeshFVF(uint32_t options, uint32_t fvf) const {
    std::unique_ptr<Mesh> clone = Create(GetNumFaces(), m_vertexCount, options, fvf);
    if (!clone) return nullptr;
    // Vertices and faces keep their order in a clone, so indices, attributes and ranges stay valid
    // as they are.
    clone->m_indices = m_indices;
    clone->m_attributes = m_attributes;
    clone->m_table = m_table;
    gfx::VertexLayout from = gfx::LayoutFromFvf(m_fvf), to = gfx::LayoutFromFvf(fvf);
    int positionBytes = int(std::min(PositionPart(m_fvf), PositionPart(fvf)));
    // With different position types the bytes after x, y, z may not mean the same thing, so only
    // those three floats are carried over and the clone's blend data stays zero.
    if ((m_fvf & gfx::D3DFVF_POSITION_MASK) != (fvf & gfx::D3DFVF_POSITION_MASK)) positionBytes = 12;
    for (uint32_t i = 0; i < m_vertexCount; ++i) {
        const uint8_t* src = m_vertices.data() + size_t(i) * m_stride;
        uint8_t* dst = clone->m_vertices.data() + size_t(i) * clone->m_stride;
        CopyPart(dst, 0, src, 0, positionBytes);
        CopyPart(dst, to.normalOffset, src, from.normalOffset, 12);
        CopyPart(dst, to.diffuseOffset, src, from.diffuseOffset, 4);
        CopyPart(dst, to.specularOffset, src, from.specularOffset, 4);
        // Sets are matched by number and cut to the smaller size: two floats copied into a set of
        // three move 8 bytes and leave the third float zero.
        for (int set = 0; set < std::min(from.texCount, to.texCount); ++set)
            CopyPart(dst, to.texOffset[set], src, from.texOffset[set], 4 * std::min(from.texSize[set], to.texSize[set]));
    }
    return clone;
}

std::unique_ptr<Mesh> Mesh::OptimizeAttributeSort() const {
    std::unique_ptr<Mesh> sorted = Create(GetNumFaces(), m_vertexCount, m_options, m_fvf);
    if (!sorted) return nullptr;
    // Only faces move in the sort, so the vertices are copied whole and index values need no
    // renumbering.
    sorted->m_vertices = m_vertices;
    // Maps each new face position to the old face that goes there.
    std::vector<uint32_t> order(GetNumFaces());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return m_attributes[a] < m_attributes[b]; });
    for (size_t face = 0; face < order.size(); ++face) {
        sorted->m_attributes[face] = m_attributes[order[face]];
        for (int corner = 0; corner < 3; ++corner)
            sorted->m_indices[face * 3 + size_t(corner)] = m_indices[size_t(order[face]) * 3 + size_t(corner)];
    }
    for (uint32_t face = 0; face < sorted->GetNumFaces(); ++face) {
        uint32_t id = sorted->m_attributes[face];
        // Faces are sorted by now, so a change of id starts a new range and no id gets two. The
        // start of 0xFFFFFFFF lets the first corner win the minimum below.
        if (sorted->m_table.empty() || sorted->m_table.back().attribId != id)
            sorted->m_table.push_back({id, face, 0, 0xFFFFFFFFu, 0});
        AttributeRange& range = sorted->m_table.back();
        ++range.faceCount;
        for (int corner = 0; corner < 3; ++corner) {
            uint32_t v = sorted->m_indices[size_t(face) * 3 + size_t(corner)];
            // The end is exclusive, and a count of 0 means no corner has been seen yet. Corners 7,
            // 4, 9 give start 7 count 1, then start 4 count 4, then start 4 count 6.
            uint32_t end = range.vertexCount ? range.vertexStart + range.vertexCount : 0;
            uint32_t start = std::min(range.vertexStart, v);
            end = std::max(end, v + 1);
            range.vertexStart = start;
            range.vertexCount = end - start;
        }
    }
    return sorted;
}

bool Mesh::ComputeNormals() {
    gfx::VertexLayout layout = gfx::LayoutFromFvf(m_fvf);
    if (layout.normalOffset < 0) return false;
    std::vector<Vector3> sums(m_vertexCount, Vector3{0, 0, 0});
    auto position = [&](uint32_t i) {
        Vector3 p;
        std::memcpy(&p, m_vertices.data() + size_t(i) * m_stride, sizeof p);
        return p;
    };
    for (size_t face = 0; face < m_attributes.size(); ++face) {
        const uint16_t* corner = &m_indices[face * 3];
        // Indices are written by callers through LockIndexBuffer without a check, so a face
        // pointing past the vertices is left out of the sums.
        if (corner[0] >= m_vertexCount || corner[1] >= m_vertexCount || corner[2] >= m_vertexCount) continue;
        Vector3 a = position(corner[0]), b = position(corner[1]), c = position(corner[2]);
        // Normalising here gives large and small faces equal say in the vertex normal. A face
        // without area has a zero cross product and adds nothing.
        Vector3 n = Vec3Normalize(Vec3Cross(Vec3Subtract(b, a), Vec3Subtract(c, a)));
        for (int k = 0; k < 3; ++k) {
            Vector3& sum = sums[corner[k]];
            sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
        }
    }
    for (uint32_t i = 0; i < m_vertexCount; ++i) {
        Vector3 n = Vec3Normalize(sums[i]);
        std::memcpy(m_vertices.data() + size_t(i) * m_stride + layout.normalOffset, &n, sizeof n);
    }
    return true;
}

uint32_t Mesh::GetAttributeTable(AttributeRange* table, uint32_t count) const {
    // A null table makes this a size query, so a caller can ask for the length first and then pass
    // an array of that size.
    if (table) std::copy_n(m_table.begin(), std::min<size_t>(count, m_table.size()), table);
    return uint32_t(m_table.size());
}

}  // namespace d3dx
