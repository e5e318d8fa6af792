#pragma once
// OpenGL 2.1 (compatibility, fixed function) backend on the platform window. The device
// state is translated at each draw, one group at a time, when the group changed.
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "platform/gfx/Backend.h"
#include "platform/gfx/GlApi.h"

struct SDL_Window;

namespace gfx {

// What to send OpenGL for a surface's pixels: its own, or zeros while it has none.
const void* SurfacePixels(const Surface& surface);

class GlBackend : public Backend {
public:
    GlBackend() = default;
    ~GlBackend() override;

    HRESULT Create(const D3DPRESENT_PARAMETERS& params) override;
    HRESULT Reset(const D3DPRESENT_PARAMETERS& params) override;
    HRESULT Present() override;
    void Clear(DeviceState& state, uint32_t rectCount, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
               uint32_t stencil) override;
    void Draw(DeviceState& state, const DrawCall& call) override;
    bool ReadBackBuffer(const PixelRect& out) override;
    bool WriteBackBuffer(const PixelRect& in) override;
    bool ReadFrontBuffer(const PixelRect& out) override;
    void KeepFrontBuffer(bool keep) override;
    bool SetRenderTarget(Surface* target) override;
    bool ReadRenderTarget(Surface& target) override;
    void WriteRenderTarget(Surface& target) override;
    void DestroyTexture(Texture& texture) override;
    void PreloadTexture(Texture& texture) override;
    void DestroySurface(Surface& surface) override;
    void DestroyBuffer(Buffer& buffer) override;
    uint32_t GetMaxAnisotropy() const override { return m_maxAnisotropy; }
    float GetBackBufferRowShift() const override;

private:
    static constexpr uint32_t kUnits = 4;
    static constexpr int kLights = 8;

    bool MakeCurrent();
    void SetInitialState();
    void ApplyWindowMode(const D3DPRESENT_PARAMETERS& params);
    void DestroyContext();
    void WaitForOldestFrame();

    // Fixed-function translation (GlFixedFunction.cpp).
    void ApplyViewport(const DeviceState& state);
    bool Changed(const uint32_t* rs, std::initializer_list<uint32_t> states);
    void ForgetRenderStates(std::initializer_list<uint32_t> states);
    void ApplyRenderStates(const DeviceState& state, bool pretransformed);
    void ApplyStencil(const DeviceState& state);
    void ApplyBlend(const DeviceState& state);
    void ApplyFog(const DeviceState& state, bool pretransformed);
    void ApplyTransforms(const DeviceState& state, bool pretransformed);
    void ApplyLights(const DeviceState& state);
    void ApplyMaterial(const DeviceState& state, const VertexLayout& layout, bool lit);
    void ApplyStages(const DeviceState& state, const DrawCall& call, bool pretransformed);
    void ApplyUnit(const DeviceState& state, const DrawCall& call, uint32_t unit, bool pretransformed);
    void ApplyCombiner(const uint32_t* stage, uint32_t unit, bool textured);
    struct UnitState;
    void SelectUnit(uint32_t unit);
    void ApplyTexGen(UnitState& unit, GLenum gen);
    void ApplyTexCoords(const DeviceState& state, const DrawCall& call, uint32_t unit);
    void ApplyTextureMatrix(const DeviceState& state, uint32_t unit, uint32_t flags, int inputSize);
    void BindTexture(const DeviceState& state, uint32_t unit, bool pretransformed);
    void UploadTexture(Texture& texture);
    // Deletes a texture object and forgets it on every unit that had it bound.
    void DeleteTextureName(uint32_t name);
    void ApplySampler(Texture& texture, const uint32_t* sampler, bool pretransformed);
    // Vertex and index data (GlBufferObjects.cpp): buffers are drawn from objects of their
    // own, sent again only where a lock changed them; other draws read the caller's memory.
    void SelectVertexSource(const DrawCall& call);
    const void* VertexPointer(uint32_t byteOffset) const;
    const void* SelectIndexSource(const DrawCall& call);
    void SendBuffer(Buffer& buffer, GLenum target);
    void BindBufferName(GLenum target, uint32_t name);
    void SetArrays(const DrawCall& call, bool lit);
    void SubmitPrimitives(const DrawCall& call);
    void InvalidateUnits();

    // Render targets (GlRenderTarget.cpp).
    struct TargetObject {
        uint32_t framebuffer = 0;
        uint32_t depthStencil = 0;
        uint32_t ownTexture = 0;  // storage of a render-target surface
        uint32_t width = 0, height = 0;
    };
    bool MakeTargetObject(Surface& target, TargetObject& object);
    void DeleteTargetObject(TargetObject& object);
    // Reading and writing the back buffer while another target is bound.
    void BindDefaultFramebuffer();
    void RestoreTargetFramebuffer();

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    GlApi gl;
    uint32_t m_width = 0, m_height = 0;
    bool m_bgraArrays = false;
    bool m_anisotropic = false;
    uint32_t m_maxAnisotropy = 1;
    uint32_t m_whiteTexture = 0;
    uint32_t m_frontTexture = 0;
    bool m_keepFront = false;
    bool m_frontSized = false;   // m_frontTexture has storage of the back buffer's size
    bool m_frontValid = false;   // m_frontTexture holds the last presented frame
    bool m_frontInBack = false;  // nothing was drawn into the back buffer since the last Present
    // Set when each of the last frames was presented, the oldest at m_nextFence.
    static constexpr uint32_t kFramesInFlight = 2;
    GLsync m_frameFences[kFramesInFlight] = {};
    uint32_t m_nextFence = 0;

    // The surface drawn to (null: the back buffer). Render targets keep Direct3D's row order
    // (y down), the back buffer OpenGL's (y up).
    Surface* m_target = nullptr;
    uint32_t m_targetHeight = 0;
    bool m_targetYDown = false;
    std::map<const Surface*, TargetObject> m_targets;

    int m_lastPretransformed = -1;
    // Render states as last sent to OpenGL, and whether each entry is known.
    uint32_t m_appliedRs[kRenderStateCount] = {};
    std::bitset<kRenderStateCount> m_rsValid;
    int m_appliedLit = -1;
    int m_appliedFog = -1;
    int m_colorMaterial = -1;  // GL_COLOR_MATERIAL mode in use, 0 off
    // The enabled lights as last sent, in OpenGL's light order, and the view they were placed under.
    struct AppliedLights {
        D3DMATRIX view;
        D3DLIGHT9 lights[kLights];
        int count;
    };
    AppliedLights m_appliedLights = {};
    bool m_lightsKnown = false;
    // What each texture unit was last given (valid while m_unitsKnown).
    struct UnitState {
        bool enabled = false;
        uint32_t texture = ~0u;
        bool combinerSet = false;
        bool combinerTextured = false;  // whether the stage had a texture when it was set
        bool array = false;
        bool constantSet = false;
        GLenum gen = 0;
        bool matrixIdentity = false;
        uint32_t matrixFlags = ~0u;
        int matrixInput = -1;
    };
    UnitState m_units[kUnits];
    uint32_t m_activeUnit = ~0u;
    bool m_unitsKnown = false;
    // Buffer objects bound now, and where vertex pointers start (an offset into the bound
    // array buffer, or an address in memory when none is bound).
    uint32_t m_arrayBuffer = 0;
    uint32_t m_elementBuffer = 0;
    uintptr_t m_vertexBase = 0;
    std::vector<float> m_positions;
    std::vector<uint8_t> m_colors;
    std::vector<uint8_t> m_pixels;
};

}  // namespace gfx
