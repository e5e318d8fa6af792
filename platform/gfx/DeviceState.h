#pragma once
// The whole Direct3D 9 state machine as the device holds it, from the documented default
// values. Bound objects are counted references owned by the device.
#include <cstdint>
#include <map>

#include "platform/gfx/D3D9Types.h"

namespace gfx {

class Texture;
class VertexBuffer;
class IndexBuffer;
class VertexDeclaration;
class VertexShader;

constexpr uint32_t kMaxStages = 8;
constexpr uint32_t kMaxSamplers = 16;
constexpr uint32_t kMaxStreams = 2;

// Groups of state that changed since the backend last applied them.
enum DirtyBits : uint32_t {
    kDirtyRenderStates = 1u << 0,
    kDirtyStages = 1u << 1,
    kDirtySamplers = 1u << 2,
    kDirtyTextures = 1u << 3,
    kDirtyTransforms = 1u << 4,
    kDirtyLights = 1u << 5,
    kDirtyMaterial = 1u << 6,
    kDirtyViewport = 1u << 7,  // the viewport or the scissor rectangle
    kDirtyAll = 0xFFFFFFFFu,
};

struct LightSlot {
    D3DLIGHT9 light;
    bool enabled = false;
};

struct StreamSource {
    VertexBuffer* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

struct DeviceState {
    uint32_t renderStates[kRenderStateCount];
    uint32_t stageStates[kMaxStages][kStageStateCount];
    uint32_t samplerStates[kMaxSamplers][kSamplerStateCount];
    Texture* textures[kMaxSamplers] = {};
    D3DMATRIX world, view, projection;
    D3DMATRIX textureTransforms[kMaxStages];
    D3DMATERIAL9 material;
    std::map<uint32_t, LightSlot> lights;
    D3DVIEWPORT9 viewport;
    RECT scissor = {};
    uint32_t fvf = 0;
    VertexDeclaration* declaration = nullptr;
    VertexShader* vertexShader = nullptr;
    StreamSource streams[kMaxStreams];
    IndexBuffer* indices = nullptr;
    uint32_t dirty = kDirtyAll;

    // Values only (bound objects are left to the caller).
    void SetDefaults(bool depthBuffer, uint32_t width, uint32_t height);
};

uint32_t FloatBits(float value);
float BitsToFloat(uint32_t bits);
// The light LightEnable makes for an index that was never set.
D3DLIGHT9 DefaultLight();

}  // namespace gfx
