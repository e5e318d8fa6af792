#pragma once
// The stencil shadow volume of one frame's mesh: for a light point in the frame's space, every
// edge of the faces that look away from it becomes a quad stretched away from the light (the
// quick drawing leaves out the edges that two such faces share).
// Arrays are sized once for the worst case; Build only writes into them.
#include <cstdint>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/Vector3.h"

class CMesh;
class CY3DVisualContext;

class CShadowMesh {
public:
    CShadowMesh(CY3DVisualContext* context, CMesh* mesh);
    virtual ~CShadowMesh();
    CShadowMesh(const CShadowMesh&) = delete;
    CShadowMesh& operator=(const CShadowMesh&) = delete;

    // Rebuilds the volume for the light point; false without a source mesh.
    bool Build(const CVector3& light);
    // Draws the volume (nothing when it is empty); always true.
    bool Draw(const CMatrix& world);

    uint32_t GetVertexCount() const { return m_vertexCount; }
    void SetVertexCount(uint32_t count) { m_vertexCount = count; }
    const CVector3* GetVertices() const { return m_vertices.data(); }
    CMesh* GetMesh() const { return m_mesh; }

private:
    struct EdgeKey;
    // Leaves out the edges of the first edgeCount / 2 that two lit faces share in opposite
    // directions (the quick drawing's volume); returns the new count.
    size_t DropSharedEdges(size_t edgeCount);

    CMesh* m_mesh;
    std::vector<CVector3> m_vertices;
    std::vector<CVector3> m_normals;
    uint32_t m_vertexCount = 0;
    std::vector<uint16_t> m_edges;
    std::vector<EdgeKey> m_keys;  // DropSharedEdges's work space
    std::vector<uint8_t> m_dropped;
    CY3DVisualContext* m_context;
};
