/*
 * Declares the data records that pass between the program, the device and its backend, plus two
 * small helpers for an identity matrix and a declaration terminator. Window handle and rectangle
 * come from the window layer, so both layers share one type for each. The records are plain
 * aggregates, and apart from D3DPRESENT_PARAMETERS they have no initialisers: a local declared
 * without braces holds indeterminate values until it is filled.
 */
#pragma once
// Plain records of the Direct3D 9 interface, laid out as documented (caps keep only the
// fields this program reads).
#include <cstdint>

#include "platform/gfx/D3D9Constants.h"
#include "platform/window/WindowMessages.h"

namespace gfx {

// The window layer's handle and rectangle.
using NativeWindow = ::HWND;
using ::RECT;

struct POINT {
    int32_t x, y;
};

struct D3DVECTOR {
    float x, y, z;
};
struct D3DCOLORVALUE {
    float r, g, b, a;
};
// Row vectors, translation in the fourth row (m[3][0..2]).
struct D3DMATRIX {
    float m[4][4];
};
// Ones on the diagonal, zeros elsewhere, so the fourth row carries no translation.
inline D3DMATRIX IdentityMatrix() {
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
    float Power;
};

// The colours run Diffuse, Specular, Ambient here but Diffuse, Ambient, Specular in D3DMATERIAL9,
// so a positional initialiser can't be copied from one to the other.
struct D3DLIGHT9 {
    uint32_t Type;
    D3DCOLORVALUE Diffuse, Specular, Ambient;
    D3DVECTOR Position, Direction;
    float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

struct D3DVIEWPORT9 {
    uint32_t X, Y, Width, Height;
    float MinZ, MaxZ;
};

struct D3DDISPLAYMODE {
    uint32_t Width, Height, RefreshRate;
    D3DFORMAT Format;
};

// Zeroed by default, so a caller sets just the fields it needs. An UNKNOWN BackBufferFormat is
// read by the device as X8R8G8B8.
struct D3DPRESENT_PARAMETERS {
    uint32_t BackBufferWidth = 0;
    uint32_t BackBufferHeight = 0;
    D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
    uint32_t BackBufferCount = 0;
    uint32_t MultiSampleType = 0;
    uint32_t MultiSampleQuality = 0;
    uint32_t SwapEffect = 0;
    NativeWindow hDeviceWindow = nullptr;
    int32_t Windowed = 0;
    int32_t EnableAutoDepthStencil = 0;
    D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    uint32_t Flags = 0;
    uint32_t FullScreen_RefreshRateInHz = 0;
    uint32_t PresentationInterval = 0;
};

struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512];
    char Description[512];
    char DeviceName[32];
    uint32_t DriverVersionLowPart;
    uint32_t DriverVersionHighPart;
    uint32_t VendorId, DeviceId, SubSysId, Revision;
    uint32_t WHQLLevel;
};

struct D3DCAPS9 {
    uint32_t DeviceType;
    uint32_t AdapterOrdinal;
    uint32_t DevCaps;
    uint32_t PrimitiveMiscCaps;
    uint32_t RasterCaps;
    uint32_t ZCmpCaps;
    uint32_t SrcBlendCaps;
    uint32_t DestBlendCaps;
    uint32_t AlphaCmpCaps;
    uint32_t ShadeCaps;
    uint32_t TextureCaps;
    uint32_t TextureFilterCaps;
    uint32_t TextureAddressCaps;
    uint32_t MaxTextureWidth, MaxTextureHeight;
    uint32_t MaxAnisotropy;
    uint32_t StencilCaps;
    uint32_t FVFCaps;
    uint32_t TextureOpCaps;
    uint32_t MaxTextureBlendStages;
    uint32_t MaxSimultaneousTextures;
    uint32_t VertexProcessingCaps;
    uint32_t MaxActiveLights;
    uint32_t MaxUserClipPlanes;
    uint32_t MaxVertexBlendMatrices;
    uint32_t MaxVertexBlendMatrixIndex;
    float MaxPointSize;
    uint32_t MaxPrimitiveCount;
    uint32_t MaxVertexIndex;
    uint32_t MaxStreams;
    uint32_t MaxStreamStride;
    uint32_t VertexShaderVersion;
    uint32_t MaxVertexShaderConst;
    uint32_t PixelShaderVersion;
};

struct D3DLOCKED_RECT {
    // Bytes from one row to the next, not pixels. It can exceed width times pixel size, so step
    // rows by it.
    int32_t Pitch;
    void* pBits;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    uint32_t Type;
    uint32_t Usage;
    uint32_t Pool;
    uint32_t MultiSampleType;
    uint32_t MultiSampleQuality;
    uint32_t Width, Height;
};

// Eight bytes per element: two 16-bit fields and four 8-bit ones. Arrays of these have no length
// and end at D3DDECL_END.
struct D3DVERTEXELEMENT9 {
    uint16_t Stream;
    uint16_t Offset;
    uint8_t Type;
    uint8_t Method;
    uint8_t Usage;
    uint8_t UsageIndex;
};
// Stream 0xFF together with the UNUSED type marks the end of an element array.
constexpr D3DVERTEXELEMENT9 D3DDECL_END() { return {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}; }

}  // namespace gfx
