#pragma once
// A D3DX-style mesh kept in system memory: vertices of one FVF, 16-bit indices, an attribute
// id per face and, after an attribute sort, the table of attribute ranges.
#include <cstdint>
#include <memory>
#include <vector>

namespace d3dx {

// One run of faces with the same attribute id (20 bytes, as D3DX lays it out).
struct AttributeRange {
    uint32_t attribId;
    uint32_t faceStart;
    uint32_t faceCount;
    uint32_t vertexStart;
    uint32_t vertexCount;
};
static_assert(sizeof(AttributeRange) == 20);

class Mesh {
public:
    // Zero-filled vertices, indices and attributes. Null for an FVF without a position or a
    // vertex count that 16-bit indices cannot address.
    static std::unique_ptr<Mesh> Create(uint32_t faceCount, uint32_t vertexCount, uint32_t options, uint32_t fvf);

    uint32_t GetOptions() const { return m_options; }
    uint32_t GetFVF() const { return m_fvf; }
    uint32_t GetNumVertices() const { return m_vertexCount; }
    uint32_t GetNumFaces() const { return uint32_t(m_attributes.size()); }
    uint32_t GetNumBytesPerVertex() const { return m_stride; }
    uint8_t* LockVertexBuffer() { return m_vertices.data(); }
    uint16_t* LockIndexBuffer() { return m_indices.data(); }
    uint32_t* LockAttributeBuffer() { return m_attributes.data(); }

    // A copy in another FVF: components both formats have are copied, the others are zero.
    std::unique_ptr<Mesh> CloneMeshFVF(uint32_t options, uint32_t fvf) const;
    // A copy whose faces are stably sorted by attribute id, with its attribute table built.
    std::unique_ptr<Mesh> OptimizeAttributeSort() const;
    // Each vertex normal := the normalised sum of the unit normals of the faces using it
    // (vertices of no face get zero). False when the FVF carries no normal.
    bool ComputeNormals();
    // Fills up to count ranges (none when table is null); returns the table's length.
    uint32_t GetAttributeTable(AttributeRange* table, uint32_t count) const;

private:
    Mesh() = default;

    uint32_t m_options = 0;
    uint32_t m_fvf = 0;
    uint32_t m_stride = 0;
    uint32_t m_vertexCount = 0;
    std::vector<uint8_t> m_vertices;
    std::vector<uint16_t> m_indices;
    std::vector<uint32_t> m_attributes;
    std::vector<AttributeRange> m_table;
};

}  // namespace d3dx
