/*
 * Gives a game-style caller one object through which it creates resources, sets pipeline state and
 * issues draws, with failures reported as HRESULT. Construction takes the backend and Create must
 * succeed before the rest is used. State goes into the single DeviceState, whose dirty bits tell
 * the backend which groups to translate again when a draw needs them. Resources and the backend
 * reach back in through the accessors near the end: they read the state, register themselves and
 * copy render target contents.
 */
#pragma once
// The Direct3D-9-shaped device. It keeps the whole state machine (DeviceState) and hands
// draws, clears and presents to its backend, which translates the state lazily.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/Backend.h"
#include "platform/gfx/D3D9Types.h"
#include "platform/gfx/DeviceState.h"
#include "platform/gfx/Unknown.h"

namespace gfx {

class Resource;
class Surface;
class Texture;
class VertexBuffer;
class IndexBuffer;
class VertexDeclaration;
class VertexShader;

class Device : public Unknown {
public:
    // Ownership of the backend moves in with the unique_ptr. A constructor has no HRESULT to
    // return, so a failure to start up shows in Create instead.
    Device(std::unique_ptr<Backend> backend, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps,
           uint64_t textureMemory);

    // Makes the backend's context; false leaves the device unusable.
    HRESULT Create();

    // ---- Frame
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Present(const RECT* source, const RECT* dest, NativeWindow window, const void* dirtyRegion);
    HRESULT TestCooperativeLevel();
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    HRESULT Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil);

    // ---- Resources
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool, VertexBuffer** out);
    HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, uint32_t pool, IndexBuffer** out);
    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                          uint32_t pool, Texture** out);
    HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t pool,
                                        Surface** out);
    HRESULT CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t multiSample,
                               uint32_t quality, int32_t lockable, Surface** out);
    HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t multiSample,
                                      uint32_t quality, int32_t discard, Surface** out);
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, VertexDeclaration** out);
    HRESULT CreateVertexShader(const uint32_t* tokens, size_t count, VertexShader** out);

    HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface** out);
    HRESULT GetFrontBufferData(uint32_t swapChain, Surface* dest);
    // GetFrontBufferData answers with the last presented frame until drawing into the back
    // buffer begins again; with this on, also after that (the backend then copies every frame).
    void KeepFrontBuffer(bool keep) { m_backend->KeepFrontBuffer(keep); }
    HRESULT GetRenderTarget(uint32_t index, Surface** out);
    HRESULT SetRenderTarget(uint32_t index, Surface* surface);
    HRESULT GetDepthStencilSurface(Surface** out);
    HRESULT SetDepthStencilSurface(Surface* surface);
    HRESULT UpdateSurface(Surface* source, const RECT* sourceRect, Surface* dest, const POINT* destPoint);
    HRESULT UpdateTexture(Texture* source, Texture* dest);

    // ---- Information
    HRESULT GetDeviceCaps(D3DCAPS9* caps) const;
    HRESULT GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) const;
    // The result is 32 bits wide while m_textureMemory has 64, so a figure of 4 GiB or more does
    // not fit unchanged.
    uint32_t GetAvailableTextureMem() const;
    HRESULT EvictManagedResources();
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_params; }

    // ---- State
    HRESULT SetRenderState(uint32_t state, uint32_t value);
    HRESULT GetRenderState(uint32_t state, uint32_t* value) const;
    // DeviceState has kMaxStages rows for these, so stages 0 to 7 have storage.
    HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    HRESULT GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const;
    HRESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    HRESULT GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const;
    // Texture slots are counted by kMaxSamplers (16), not by kMaxStages (8): index 12 has a
    // texture slot and sampler states but no stage states.
    HRESULT SetTexture(uint32_t stage, Texture* texture);
    HRESULT GetTexture(uint32_t stage, Texture** texture) const;
    HRESULT SetTransform(uint32_t state, const D3DMATRIX* matrix);
    HRESULT GetTransform(uint32_t state, D3DMATRIX* matrix) const;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
    // The rectangle D3DRS_SCISSORTESTENABLE limits drawing to (not clears); a new render
    // target brings one over the whole of it.
    HRESULT SetScissorRect(const RECT* rect);
    HRESULT GetScissorRect(RECT* rect) const;
    HRESULT SetMaterial(const D3DMATERIAL9* material);
    HRESULT GetMaterial(D3DMATERIAL9* material) const;
    // Lights live in a map keyed by index, so indices may be sparse; light 1000 costs one entry,
    // not a thousand.
    HRESULT SetLight(uint32_t index, const D3DLIGHT9* light);
    HRESULT GetLight(uint32_t index, D3DLIGHT9* light) const;
    HRESULT LightEnable(uint32_t index, int32_t enable);
    HRESULT GetLightEnable(uint32_t index, int32_t* enable) const;
    HRESULT SetFVF(uint32_t fvf);
    HRESULT GetFVF(uint32_t* fvf) const;
    HRESULT SetVertexDeclaration(VertexDeclaration* declaration);
    HRESULT SetVertexShader(VertexShader* shader);
    // Counts registers of four floats, not single floats: a count of 2 covers 8 floats of data.
    HRESULT SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t vector4fCount);
    // DeviceState holds kMaxStreams (2) slots, so the streams with storage are 0 and 1.
    HRESULT SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride);
    HRESULT GetStreamSource(uint32_t stream, VertexBuffer** buffer, uint32_t* offset, uint32_t* stride) const;
    HRESULT SetIndices(IndexBuffer* indices);
    HRESULT GetIndices(IndexBuffer** indices) const;

    // ---- Drawing
    HRESULT DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
    // In Direct3D baseVertex is added to each index after it is fetched: index 5 with a base of
    // 100 reads vertex 105. It is signed because the base may be negative.
    HRESULT DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                 uint32_t startIndex, uint32_t primitiveCount);
    HRESULT DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    HRESULT DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t primitiveCount,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                   uint32_t stride);

    // ---- For the objects and backends of this layer
    const DeviceState& GetState() const { return m_state; }
    // Draws sent to the backend since the device was made.
    uint64_t GetDrawCount() const { return m_drawCount; }
    // The reference stays valid just as long as the device, which owns the backend.
    Backend& GetBackend() { return *m_backend; }
    HRESULT ReadBackBuffer(Surface* backBuffer);
    HRESULT WriteBackBuffer(Surface* backBuffer);
    HRESULT ReadRenderTarget(Surface* target);
    void WriteRenderTarget(Surface* target);
    static bool IsRenderTarget(const Surface* surface);
    // The set holds plain pointers and does not own them. A resource has to be taken out with
    // ForgetResource before it dies, or the entry dangles. Adding one twice or forgetting an
    // unknown one changes nothing.
    void TrackResource(Resource* resource) { m_resources.insert(resource); }
    void ForgetResource(Resource* resource) { m_resources.erase(resource); }
    void DestroyTextureObject(Texture* texture);
    void DestroyBufferObject(Buffer* buffer);
    bool InScene() const { return m_inScene; }

protected:
    // Protected, so outside code can neither delete a device directly nor place one on the stack.
    ~Device() override;

private:
    // The format attribute counts the hidden this pointer as argument 1, which makes the format
    // string 2 and its values start at 3.
    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Lets a caller skip preparing trace arguments, which C++ would evaluate before Trace could
    // decide to drop them.
    bool Traced() const { return m_trace != nullptr; }
    // Separate from resetting values because DeviceState::SetDefaults leaves the bound pointers as
    // they are, and the references behind them belong to the device.
    void ReleaseBindings();
    HRESULT SubmitDraw(DrawCall& call, const VertexLayout& layout);
    // The stride is a parameter because the UP draws bring their own, while buffer draws have one
    // stored with the stream.
    VertexLayout CurrentLayout(uint32_t stride) const;
    void ResetState();

    // Declared first, so it is destroyed last, after the state and the resource set.
    std::unique_ptr<Backend> m_backend;
    std::vector<std::string>* m_trace = nullptr;
    D3DPRESENT_PARAMETERS m_params;
    D3DCAPS9 m_caps;
    uint64_t m_textureMemory;
    // Its value arrays have no initializers and hold defined contents once SetDefaults has run;
    // the bound pointers start null and dirty starts with all bits set.
    DeviceState m_state;
    uint64_t m_drawCount = 0;
    Surface* m_backBuffer = nullptr;
    Surface* m_renderTarget = nullptr;
    Surface* m_depthStencil = nullptr;
    std::set<Resource*> m_resources;
    bool m_inScene = false;
};

// The ratio depends on the primitive type: in Direct3D, 4 triangles take 12 vertices as a list but
// 6 as a strip.
uint32_t PrimitiveVertexCount(uint32_t type, uint32_t primitiveCount);

}  // namespace gfx
