#pragma once
// Meshes on a render context: small builders for vertices, quads and cubes.
#include <vector>

#include "../context/ContextFixture.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

inline MeshVertex Vertex(float x, float y, float z, float nx = 0, float ny = 0, float nz = -1,
                         uint32_t diffuse = 0xFFFFFFFF, float u = 0, float v = 0) {
    MeshVertex out{};
    out.position[0] = x;
    out.position[1] = y;
    out.position[2] = z;
    out.normal[0] = nx;
    out.normal[1] = ny;
    out.normal[2] = nz;
    out.diffuse = diffuse;
    out.tex0[0] = out.tex1[0] = u;
    out.tex0[1] = out.tex1[1] = v;
    return out;
}

// A square of side 2 x size in the z = z plane facing -z, clockwise seen from -z.
inline void SquareInto(std::vector<MeshVertex>* vertices, std::vector<uint16_t>* indices, float size, float z,
                       uint32_t diffuse = 0xFFFFFFFF) {
    uint16_t base = uint16_t(vertices->size());
    vertices->push_back(Vertex(-size, size, z, 0, 0, -1, diffuse, 0, 0));
    vertices->push_back(Vertex(size, size, z, 0, 0, -1, diffuse, 1, 0));
    vertices->push_back(Vertex(size, -size, z, 0, 0, -1, diffuse, 1, 1));
    vertices->push_back(Vertex(-size, -size, z, 0, 0, -1, diffuse, 0, 1));
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices->push_back(uint16_t(base + i));
}

// A built BASIC_VERTEX mesh with one material covering every face.
inline CMesh* MakeMesh(CY3DVisualContext* context, std::vector<MeshVertex> vertices, std::vector<uint16_t> indices,
                       uint32_t kinds = CMesh::BASIC_VERTEX) {
    CMesh* mesh = new CMesh(context);
    uint32_t faces = uint32_t(indices.size() / 3);
    mesh->SetVertices(std::move(vertices), std::move(indices));
    mesh->SetVertexKinds(kinds);
    CMaterial* material = new CMaterial(context);
    material->SetSubset(0, faces);
    mesh->AddMaterial(material);
    mesh->UpdateBuffer();
    return mesh;
}
