#pragma once
// What a device needs from the thing that really draws: the OpenGL backend, or the
// recording backend of the tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/D3D9Types.h"
#include "platform/gfx/DeviceState.h"
#include "platform/gfx/VertexLayout.h"

namespace gfx {

class Buffer;
class Surface;
class Texture;

// One draw, with the vertex data already located in memory.
struct DrawCall {
    uint32_t primitiveType = 0;
    uint32_t primitiveCount = 0;
    VertexLayout layout;
    const uint8_t* vertices = nullptr;  // vertex 0 of the draw (base vertex for indexed draws)
    uint32_t firstVertex = 0;           // first vertex used, relative to `vertices`
    uint32_t vertexCount = 0;           // vertices used from firstVertex
    const uint8_t* indices = nullptr;   // first index, or null for a non-indexed draw
    uint32_t indexSize = 0;
    uint32_t indexCount = 0;
    // The buffers the data lies in (null for draws from the caller's memory), and the byte
    // offsets of `vertices` and `indices` inside them.
    Buffer* vertexBuffer = nullptr;
    uint32_t vertexByteOffset = 0;
    Buffer* indexBuffer = nullptr;
    uint32_t indexByteOffset = 0;
};

// Pixels in A8R8G8B8 memory order (B, G, R, A), top row first.
struct PixelRect {
    uint8_t* bits;
    uint32_t pitch, width, height;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual HRESULT Create(const D3DPRESENT_PARAMETERS& params) = 0;
    virtual HRESULT Reset(const D3DPRESENT_PARAMETERS& params) = 0;
    virtual HRESULT TestCooperativeLevel() { return D3D_OK; }
    virtual HRESULT Present() = 0;

    // Clears inside the viewport (and the rectangles, when given), whatever the write masks.
    virtual void Clear(DeviceState& state, uint32_t rectCount, const RECT* rects, uint32_t flags, D3DCOLOR color,
                       float z, uint32_t stencil) = 0;
    virtual void Draw(DeviceState& state, const DrawCall& call) = 0;

    // The back buffer now, and the last presented frame.
    virtual bool ReadBackBuffer(const PixelRect& out) = 0;
    virtual bool WriteBackBuffer(const PixelRect& in) = 0;
    virtual bool ReadFrontBuffer(const PixelRect& out) = 0;
    // Whether Present keeps a copy of the frame for ReadFrontBuffer. A backend whose copy costs
    // a frame's worth of work keeps it only once asked to: until then ReadFrontBuffer fails
    // once something was drawn into the back buffer after the last Present.
    virtual void KeepFrontBuffer(bool keep) {}

    // Drawing goes to a render-target surface or a level of a render-target texture from now
    // on (null: the back buffer). False when the backend cannot draw there.
    virtual bool SetRenderTarget(Surface* target) { return true; }
    // Brings a render target's pixels into its memory copy before a lock.
    virtual bool ReadRenderTarget(Surface& target) { return true; }
    // Sends a render target's memory copy back after a write through a lock.
    virtual void WriteRenderTarget(Surface& target) {}

    virtual void DestroyTexture(Texture& texture) {}
    // Sends a texture whose contents the renderer does not hold yet (Texture::PreLoad).
    virtual void PreloadTexture(Texture& texture) {}
    virtual void DestroySurface(Surface& surface) {}
    virtual void DestroyBuffer(Buffer& buffer) {}
    virtual uint32_t GetMaxAnisotropy() const { return 16; }
    // How many pixels higher the back buffer shows pre-transformed drawing than a render target
    // does: drawn that much higher, a render target samples textures at the same places.
    virtual float GetBackBufferRowShift() const { return 0.0f; }

    // Device calls are written here when the backend records them (null: not recorded).
    virtual std::vector<std::string>* GetTrace() { return nullptr; }
};

}  // namespace gfx
