#pragma once
// Where each vertex component sits, decoded from an FVF code or a vertex declaration.
#include <cstdint>
#include <vector>

#include "platform/gfx/D3D9Types.h"

namespace gfx {

struct VertexLayout {
    static constexpr int kMaxTexCoords = 8;
    bool valid = false;
    bool pretransformed = false;  // XYZRHW: x, y in pixels, z, rhw
    int positionOffset = 0;
    int normalOffset = -1;
    int diffuseOffset = -1;
    int specularOffset = -1;
    int texCount = 0;
    int texOffset[kMaxTexCoords] = {};
    int texSize[kMaxTexCoords] = {};  // components 1..4
    uint32_t stride = 0;
};

VertexLayout LayoutFromFvf(uint32_t fvf);
// Stream-0 elements of a declaration; the stride is the stream's.
VertexLayout LayoutFromDeclaration(const std::vector<D3DVERTEXELEMENT9>& elements, uint32_t stride);
// Size in bytes of one vertex of an FVF code.
uint32_t FvfVertexSize(uint32_t fvf);

}  // namespace gfx
