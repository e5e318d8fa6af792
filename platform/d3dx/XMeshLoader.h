#pragma once
// The skinned-mesh loader over a mesh read from a .X file: the mesh in system memory, its
// material buffer and its skin.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3dx/Mesh.h"
#include "platform/d3dx/SkinInfo.h"
#include "platform/d3dx/XFile.h"

namespace d3dx {

struct LoadedXMesh {
    // Position, then a normal, a diffuse colour and one texture coordinate pair where the
    // file gives them; each face's attribute is its material index.
    std::unique_ptr<Mesh> mesh;
    // One per material of the file; a mesh without a material list gets one white material.
    std::vector<XMaterial> materials;
    // The skin over the mesh's vertices (no bones when the file gives no SkinWeights).
    std::shared_ptr<SkinInfo> skin;
};

// The mesh with one vertex per position and normal pair its faces use: a position keeps its
// index and the normal of its first corner; each other normal it meets adds a copy at the
// end, with the position's texture coordinates, colour and skin weights. Without normals
// the mesh comes back unchanged.
XMesh SplitVerticesByNormal(const XMesh& source);

// False, with out emptied, for a mesh without faces or with more vertices than 16-bit
// indices address.
bool LoadSkinMeshFromX(const XMesh& source, uint32_t options, LoadedXMesh* out);

}  // namespace d3dx
