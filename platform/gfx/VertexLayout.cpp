/*
 * Turns either description of a vertex into one table of byte offsets. An FVF code implies its
 * order, so LayoutFromFvf walks the components and adds up their sizes; a declaration states its
 * offsets, so LayoutFromDeclaration checks and copies them. Every early return leaves valid false,
 * so callers must test it before using the offsets.
 */
#include "platform/gfx/VertexLayout.h"

namespace gfx {

namespace {

// Returns the size of the position with its blend weights, which follow x, y, z: XYZB2 takes 12 +
// 2 * 4 = 20 bytes. -1 means the code has no known position.
int PositionBytes(uint32_t fvf, bool* rhw) {
    *rhw = false;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: return 12;
    case D3DFVF_XYZRHW: *rhw = true; return 16;
    case D3DFVF_XYZW: return 16;
    case D3DFVF_XYZB1: return 16;
    case D3DFVF_XYZB2: return 20;
    case D3DFVF_XYZB3: return 24;
    case D3DFVF_XYZB4: return 28;
    case D3DFVF_XYZB5: return 32;
    default: return -1;
    }
}

int TexCoordComponents(uint32_t fvf, int set) {
    // Each set has two bits, starting at bit 16, so set 1 uses bits 18 and 19. Clear bits mean two
    // components.
    switch ((fvf >> (set * 2 + 16)) & 3) {
    case D3DFVF_TEXTUREFORMAT1: return 1;
    case D3DFVF_TEXTUREFORMAT3: return 3;
    case D3DFVF_TEXTUREFORMAT4: return 4;
    default: return 2;
    }
}

// Zero marks a type that cannot serve as a position or texture coordinate here.
int DeclTypeComponents(uint8_t type) {
    switch (type) {
    case D3DDECLTYPE_FLOAT1: return 1;
    case D3DDECLTYPE_FLOAT2: return 2;
    case D3DDECLTYPE_FLOAT3: return 3;
    case D3DDECLTYPE_FLOAT4: return 4;
    default: return 0;
    }
}

uint32_t DeclTypeBytes(uint8_t type) {
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2: return 4;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT4: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    default: return 4;
    }
}

}  // namespace

VertexLayout LayoutFromFvf(uint32_t fvf) {
    VertexLayout layout;
    bool rhw = false;
    int offset = PositionBytes(fvf, &rhw);
    if (offset < 0) return layout;
    layout.pretransformed = rhw;
    if (fvf & D3DFVF_NORMAL) {
        layout.normalOffset = offset;
        offset += 12;
    }
    // The layout has no field for the point size, but its 4 bytes must be stepped over to keep
    // later offsets right.
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuseOffset = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout.specularOffset = offset;
        offset += 4;
    }
    int count = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    // Leaves before the stride is set, so FvfVertexSize gives 0 for such a code.
    if (count > VertexLayout::kMaxTexCoords) return layout;
    layout.texCount = count;
    for (int i = 0; i < count; ++i) {
        // With XYZ, a normal and one two-component set, the normal is at 12, the set at 24 and the
        // stride is 32.
        layout.texOffset[i] = offset;
        layout.texSize[i] = TexCoordComponents(fvf, i);
        offset += 4 * layout.texSize[i];
    }
    layout.stride = uint32_t(offset);
    layout.valid = true;
    return layout;
}

uint32_t FvfVertexSize(uint32_t fvf) { return LayoutFromFvf(fvf).stride; }

VertexLayout LayoutFromDeclaration(const std::vector<D3DVERTEXELEMENT9>& elements, uint32_t stride) {
    VertexLayout layout;
    bool hasPosition = false;
    for (const D3DVERTEXELEMENT9& e : elements) {
        if (e.Stream != 0) continue;
        // An element reaching past the vertex would be read from the next one (or past the end).
        if (uint32_t(e.Offset) + DeclTypeBytes(e.Type) > stride) return {};
        switch (e.Usage) {
        case D3DDECLUSAGE_POSITION:
        case D3DDECLUSAGE_POSITIONT:
            // A position needs at least x, y and z; a shorter one is ignored and leaves the layout
            // invalid.
            if (e.UsageIndex == 0 && DeclTypeComponents(e.Type) >= 3) {
                layout.positionOffset = e.Offset;
                layout.pretransformed = e.Usage == D3DDECLUSAGE_POSITIONT;
                hasPosition = true;
            }
            break;
        case D3DDECLUSAGE_NORMAL:
            if (e.UsageIndex == 0 && e.Type == D3DDECLTYPE_FLOAT3) layout.normalOffset = e.Offset;
            break;
        case D3DDECLUSAGE_COLOR:
            if (e.Type != D3DDECLTYPE_D3DCOLOR) break;
            if (e.UsageIndex == 0) layout.diffuseOffset = e.Offset;
            if (e.UsageIndex == 1) layout.specularOffset = e.Offset;
            break;
        case D3DDECLUSAGE_TEXCOORD:
            if (e.UsageIndex < VertexLayout::kMaxTexCoords && DeclTypeComponents(e.Type) > 0) {
                layout.texOffset[e.UsageIndex] = e.Offset;
                layout.texSize[e.UsageIndex] = DeclTypeComponents(e.Type);
                // The count is the highest index plus one, whatever the order of elements. If only
                // set 2 is present it is 3, and sets 0 and 1 keep size 0.
                if (int(e.UsageIndex) + 1 > layout.texCount) layout.texCount = e.UsageIndex + 1;
            }
            break;
        default:
            break;
        }
    }
    layout.stride = stride;
    // Normals, colours and texture coordinates are optional; a position and a non-zero stride are
    // not.
    layout.valid = hasPosition && stride > 0;
    return layout;
}

}  // namespace gfx
