#pragma once
// The source arrays a mesh keeps in system memory so that its device buffers can be rebuilt
// at any time.
#include <cstdint>
#include <vector>

#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"

// Position, normal, diffuse colour and two texture coordinate pairs (FVF 0x252).
struct MeshVertex {
    float position[3];
    float normal[3];
    uint32_t diffuse;
    float tex0[2];
    float tex1[2];
};
static_assert(sizeof(MeshVertex) == 44);

// The morph target of a vertex.
struct MorphVertex {
    float position[3];
    float normal[3];
};
static_assert(sizeof(MorphVertex) == 24);

struct BoneWeight {
    float weight0;
    float weight1;
    uint8_t indices[4];
};
static_assert(sizeof(BoneWeight) == 12);

class MeshData : public CRefObject {
public:
    std::vector<MeshVertex> vertices;
    std::vector<MorphVertex> morphVertices;
    std::vector<BoneWeight> boneWeights;
    std::vector<uint16_t> indices;
};

// The simplified shape hits are tested against: vertices and triangles (three indices each).
struct MeshCollision {
    std::vector<CVector3> vertices;
    std::vector<uint16_t> faces;
};
