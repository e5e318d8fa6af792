/*
 * Implements the Direct3D 9 device on top of a Backend: calls are checked here, recorded in
 * m_state, and handed to the backend when something has to be drawn, cleared, presented or read
 * back. Setters store values and raise dirty bits, which tell later work which groups of state
 * have changed. Draw calls check that their vertices and indices lie in bounds where sizes are
 * known, fill a DrawCall and pass through SubmitDraw. Create must succeed after construction
 * before the back buffer exists. Bound objects are held by reference, and the destructor detaches
 * whatever the program still holds.
 */
#include "platform/gfx/Device.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gfx/FormatInfo.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/VertexDeclaration.h"

namespace gfx {

// Converts a primitive count to the number of vertices or indices the draw consumes. Ten triangles
// need 30 as a list but 12 as a strip or fan, since each one after the first adds a single vertex.
// An unknown type gives 0, which the draw methods refuse. Strips and fans give a non-zero result
// even for zero primitives, so SubmitDraw tests the primitive count itself.
uint32_t PrimitiveVertexCount(uint32_t type, uint32_t primitiveCount) {
    switch (type) {
    case D3DPT_POINTLIST: return primitiveCount;
    case D3DPT_LINELIST: return primitiveCount * 2;
    case D3DPT_LINESTRIP: return primitiveCount + 1;
    case D3DPT_TRIANGLELIST: return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitiveCount + 2;
    default: return 0;
    }
}

namespace {

bool Is32BitColour(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

// Compares bytes, not numbers: 0.0 and -0.0 count as different, and a NaN equals an identical NaN.
// A false difference costs just an extra dirty mark in SetTransform.
bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

Device::Device(std::unique_ptr<Backend> backend, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps,
               uint64_t textureMemory)
    : m_backend(std::move(backend)), m_params(params), m_caps(caps), m_textureMemory(textureMemory) {
    // Read through the member, because the constructor's backend parameter has already been moved
    // from.
    m_trace = m_backend->GetTrace();
    ResetState();
}

// Second stage of construction, kept apart so that failure can be returned as an HRESULT. The
// backend goes first: if it fails, no surface has been made and the destructor finds null pointers
// to skip.
HRESULT Device::Create() {
    HRESULT hr = m_backend->Create(m_params);
    if (FAILED(hr)) return hr;
    D3DFORMAT format = m_params.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : m_params.BackBufferFormat;
    // The reference from new belongs to m_backBuffer. The render target takes a second one on the
    // next statement, which is why the destructor releases both pointers even when they name the
    // same surface.
    m_backBuffer = new Surface(this, Surface::Kind::BackBuffer, m_params.BackBufferWidth,
                               m_params.BackBufferHeight, format, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    AssignRef(m_renderTarget, m_backBuffer);
    if (m_params.EnableAutoDepthStencil) {
        // Sized like the back buffer. Without this surface, Clear refuses the depth and stencil
        // flags until SetDepthStencilSurface supplies one.
        m_depthStencil = new Surface(this, Surface::Kind::DepthStencil, m_params.BackBufferWidth,
                                     m_params.BackBufferHeight, m_params.AutoDepthStencilFormat, D3DPOOL_DEFAULT,
                                     D3DUSAGE_DEPTHSTENCIL);
    }
    return D3D_OK;
}

// Drops the device's own references first, so that objects nobody else holds can go before the
// leftovers are handled. The backend is a member and outlives this body, so the destroy calls
// below can still reach it.
Device::~Device() {
    ReleaseBindings();
    if (m_renderTarget) m_renderTarget->Release();
    if (m_depthStencil) m_depthStencil->Release();
    if (m_backBuffer) m_backBuffer->Release();
    // Objects still held by the program outlive the device without their backend objects.
    std::set<Resource*> left;
    // Emptied into a local set first, so that the loop walks a set which no change to m_resources
    // can disturb.
    left.swap(m_resources);
    for (Resource* resource : left) {
        if (auto* texture = dynamic_cast<Texture*>(resource)) DestroyTextureObject(texture);
        if (auto* buffer = dynamic_cast<Buffer*>(resource)) DestroyBufferObject(buffer);
        // Comes after the backend object is gone, since both destroy helpers need the device.
        // Surfaces match neither cast and are simply detached.
        resource->DetachFromDevice();
    }
}

// Defaults depend on m_params: whether there is an automatic depth buffer, and the back buffer
// size. Reset therefore stores the new parameters before calling this.
void Device::ResetState() {
    m_state.SetDefaults(m_params.EnableAutoDepthStencil != 0, m_params.BackBufferWidth, m_params.BackBufferHeight);
}

// Sets every bound texture, stream buffer, index buffer, declaration and shader to null, giving
// back the reference each slot held. Render target and depth surface are left to the caller. No
// dirty bits are raised, so a device that lives on must call ResetState afterwards, as Reset does.
// The template argument is spelled out because nullptr alone doesn't let the compiler deduce the
// object type.
void Device::ReleaseBindings() {
    for (Texture*& texture : m_state.textures) AssignRef<Texture>(texture, nullptr);
    for (StreamSource& stream : m_state.streams) AssignRef<VertexBuffer>(stream.buffer, nullptr);
    AssignRef<IndexBuffer>(m_state.indices, nullptr);
    AssignRef<VertexDeclaration>(m_state.declaration, nullptr);
    AssignRef<VertexShader>(m_state.vertexShader, nullptr);
}

// A backendName of 0 means there is no backend object. Clearing it after the destroy makes a
// second call harmless.
void Device::DestroyTextureObject(Texture* texture) {
    if (texture->backendName) m_backend->DestroyTexture(*texture);
    texture->backendName = 0;
}

void Device::DestroyBufferObject(Buffer* buffer) {
    if (buffer->backendName) m_backend->DestroyBuffer(*buffer);
    buffer->backendName = 0;
}

// Needs a non-null m_trace, so callers test Traced() first, which also spares the formatting when
// tracing is off. Lines longer than 255 characters are cut, not overrun. Most methods trace before
// checking their arguments, so rejected calls show up in the log too.
void Device::Trace(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    m_trace->push_back(line);
}

// ---- Frame

HRESULT Device::BeginScene() {
    if (Traced()) Trace("BeginScene");
    // Scenes don't nest: a second BeginScene fails and leaves the first one open.
    if (m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (Traced()) Trace("EndScene");
    if (!m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

// The rectangles, window and dirty region are ignored: the whole frame goes to the window the
// backend was created with.
HRESULT Device::Present(const RECT*, const RECT*, NativeWindow, const void*) {
    if (Traced()) Trace("Present");
    return m_backend->Present();
}

HRESULT Device::TestCooperativeLevel() {
    if (Traced()) Trace("TestCooperativeLevel");
    return m_backend->TestCooperativeLevel();
}

// Asks the backend first, so a refused reset leaves parameters, bindings and state as they were.
// After success the order matters: bindings give up their references before the state is
// overwritten, and ResetState reads the parameters just stored. An open scene is forgotten, so the
// next call must be BeginScene, not EndScene.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
    if (Traced()) Trace("Reset");
    if (!params) return D3DERR_INVALIDCALL;
    HRESULT hr = m_backend->Reset(*params);
    if (FAILED(hr)) return hr;
    m_params = *params;
    ReleaseBindings();
    AssignRef(m_renderTarget, m_backBuffer);
    ResetState();
    m_inScene = false;
    return D3D_OK;
}

HRESULT Device::Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) {
    if (Traced()) Trace("Clear(%u,0x%X,0x%08X,%g,%u)", count, flags, color, z, stencil);
    // A depth or stencil clear without a depth surface fails as a whole: the colour part isn't
    // cleared either.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depthStencil) return D3DERR_INVALIDCALL;
    // A count of zero needs no rectangles, but a positive count with a null array would send the
    // backend through a null pointer.
    if (count > 0 && !rects) return D3DERR_INVALIDCALL;
    m_backend->Clear(m_state, count, rects, flags, color, z, stencil);
    return D3D_OK;
}

// ---- Resources

HRESULT Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                   VertexBuffer** out) {
    if (Traced()) Trace("CreateVertexBuffer(%u,0x%X,0x%X,%u)", length, usage, fvf, pool);
    // Zero-length buffers are refused. As in the other create methods, *out is left untouched on
    // failure, and on success the caller owns the new object's reference.
    if (!out || length == 0) return D3DERR_INVALIDCALL;
    *out = new VertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, uint32_t pool,
                                  IndexBuffer** out) {
    if (Traced()) Trace("CreateIndexBuffer(%u,0x%X,%u,%u)", length, usage, format, pool);
    // The format fixes the index size, two or four bytes, which the draw methods rely on for their
    // bounds checks.
    if (!out || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
    *out = new IndexBuffer(this, length, usage, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                              uint32_t pool, Texture** out) {
    if (Traced()) Trace("CreateTexture(%u,%u,%u,0x%X,%u,%u)", width, height, levels, usage, format, pool);
    if (!out || width == 0 || height == 0 || !GetFormatInfo(format).known) return D3DERR_INVALIDCALL;
    // The limits come from the caps given to the constructor, the same values GetDeviceCaps
    // reports, so a program that honours the caps doesn't fail here.
    if (width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight) return D3DERR_INVALIDCALL;
    *out = new Texture(this, width, height, levels, usage, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t pool,
                                            Surface** out) {
    if (Traced()) Trace("CreateOffscreenPlainSurface(%u,%u,%u,%u)", width, height, format, pool);
    // The caps limits aren't applied to plain surfaces, which can be larger than the largest
    // texture.
    if (!out || width == 0 || height == 0 || !GetFormatInfo(format).known) return D3DERR_INVALIDCALL;
    *out = new Surface(this, Surface::Kind::Plain, width, height, format, pool, 0);
    return D3D_OK;
}

HRESULT Device::CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t, uint32_t, int32_t,
                                   Surface** out) {
    if (Traced()) Trace("CreateRenderTarget(%u,%u,%u)", width, height, format);
    // Accepts just the two 32-bit colour formats, the same rule IsRenderTarget applies to texture
    // levels. The unnamed multisample and lockable parameters have no effect.
    if (!out || width == 0 || height == 0 || !Is32BitColour(format)) return D3DERR_INVALIDCALL;
    *out = new Surface(this, Surface::Kind::RenderTarget, width, height, format, D3DPOOL_DEFAULT,
                       D3DUSAGE_RENDERTARGET);
    return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t, uint32_t,
                                          int32_t, Surface** out) {
    if (Traced()) Trace("CreateDepthStencilSurface(%u,%u,%u)", width, height, format);
    if (!out || width == 0 || height == 0 || !GetFormatInfo(format).known) return D3DERR_INVALIDCALL;
    *out = new Surface(this, Surface::Kind::DepthStencil, width, height, format, D3DPOOL_DEFAULT,
                       D3DUSAGE_DEPTHSTENCIL);
    return D3D_OK;
}

// The array carries no count, so it must end with D3DDECL_END.
HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, VertexDeclaration** out) {
    if (Traced()) Trace("CreateVertexDeclaration");
    if (!out || !elements) return D3DERR_INVALIDCALL;
    *out = new VertexDeclaration(this, elements);
    return D3D_OK;
}

HRESULT Device::CreateVertexShader(const uint32_t* tokens, size_t count, VertexShader** out) {
    if (Traced()) Trace("CreateVertexShader(%zu)", count);
    if (!out || !tokens || count == 0) return D3DERR_INVALIDCALL;
    *out = new VertexShader(this, tokens, count);
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface** out) {
    if (Traced()) Trace("GetBackBuffer(%u,%u,%u)", swapChain, index, type);
    // There is one swap chain with one back buffer, so any index but 0 is refused, whatever
    // BackBufferCount asked for.
    if (!out || swapChain != 0 || index != 0 || !m_backBuffer) return D3DERR_INVALIDCALL;
    // The caller gets its own reference and must release it. Without this, that release would take
    // away the one m_backBuffer relies on.
    m_backBuffer->AddRef();
    *out = m_backBuffer;
    return D3D_OK;
}

// Copies the displayed image into the destination's memory. No conversion or scaling takes place,
// so the surface must be A8R8G8B8 and match the back buffer size exactly.
HRESULT Device::GetFrontBufferData(uint32_t swapChain, Surface* dest) {
    if (Traced()) Trace("GetFrontBufferData(%u)", swapChain);
    if (swapChain != 0 || !dest || dest->GetFormat() != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
    if (dest->GetWidth() != m_params.BackBufferWidth || dest->GetHeight() != m_params.BackBufferHeight)
        return D3DERR_INVALIDCALL;
    // Describes the surface's own memory, so the backend writes straight into it row by row at the
    // surface's pitch.
    PixelRect rect{dest->GetBits(), dest->GetPitch(), dest->GetWidth(), dest->GetHeight()};
    return m_backend->ReadFrontBuffer(rect) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::GetRenderTarget(uint32_t index, Surface** out) {
    if (!out || index != 0 || !m_renderTarget) return D3DERR_INVALIDCALL;
    m_renderTarget->AddRef();
    *out = m_renderTarget;
    return D3D_OK;
}

// True for surfaces made by CreateRenderTarget and for levels of a 32-bit colour texture created
// with render target usage. The back buffer has a kind of its own and isn't covered, so
// SetRenderTarget tests for it separately.
bool Device::IsRenderTarget(const Surface* surface) {
    if (surface->GetKind() == Surface::Kind::RenderTarget) return true;
    const Texture* texture = surface->GetContainer();
    return texture && (texture->GetUsage() & D3DUSAGE_RENDERTARGET) && Is32BitColour(texture->GetFormat());
}

HRESULT Device::SetRenderTarget(uint32_t index, Surface* surface) {
    if (Traced()) Trace("SetRenderTarget(%u)", index);
    if (index != 0 || !surface) return D3DERR_INVALIDCALL;
    bool backBuffer = surface == m_backBuffer;
    if (!backBuffer && !IsRenderTarget(surface)) return D3DERR_INVALIDCALL;
    // A null pointer tells the backend to go back to the back buffer. This runs before any state
    // changes, so when the backend refuses, the old target and viewport stay in force.
    if (!m_backend->SetRenderTarget(backBuffer ? nullptr : surface)) return D3DERR_INVALIDCALL;
    AssignRef(m_renderTarget, surface);
    // A new target brings a viewport over the whole of it.
    m_state.viewport = {0, 0, surface->GetWidth(), surface->GetHeight(), 0.0f, 1.0f};
    // The scissor follows the new size as well. Switching to a 256x256 texture gives {0, 0, 256,
    // 256}, and going back restores the full back buffer, so a program that wants a smaller
    // viewport or scissor must set it after the target.
    m_state.scissor = {0, 0, int32_t(surface->GetWidth()), int32_t(surface->GetHeight())};
    m_state.dirty |= kDirtyViewport | kDirtyTransforms | kDirtyRenderStates;
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(Surface** out) {
    // Having no depth surface is reported as NOTFOUND rather than INVALIDCALL, so a caller can
    // tell that none is bound. A null out pointer gets the same code.
    if (!out || !m_depthStencil) return D3DERR_NOTFOUND;
    m_depthStencil->AddRef();
    *out = m_depthStencil;
    return D3D_OK;
}

// Null is allowed and unbinds the depth surface, after which Clear rejects the depth and stencil
// flags.
HRESULT Device::SetDepthStencilSurface(Surface* surface) {
    if (Traced()) Trace("SetDepthStencilSurface");
    if (surface && surface->GetKind() != Surface::Kind::DepthStencil) return D3DERR_INVALIDCALL;
    AssignRef(m_depthStencil, surface);
    return D3D_OK;
}

// Copies a rectangle between two surfaces of one format through their locked memory, without
// scaling. A null rectangle means the whole source, a null point the destination's top left
// corner. Compressed formats are refused because the copy counts bytes per pixel, while those
// formats store blocks.
HRESULT Device::UpdateSurface(Surface* source, const RECT* sourceRect, Surface* dest, const POINT* destPoint) {
    if (Traced()) Trace("UpdateSurface");
    if (!source || !dest || source->GetFormat() != dest->GetFormat() || IsCompressedFormat(source->GetFormat()))
        return D3DERR_INVALIDCALL;
    RECT r = sourceRect ? *sourceRect : RECT{0, 0, int32_t(source->GetWidth()), int32_t(source->GetHeight())};
    POINT p = destPoint ? *destPoint : POINT{0, 0};
    // Sides anywhere in the 32-bit range: measured wide enough not to overflow.
    const int64_t wide = int64_t(r.right) - r.left, high = int64_t(r.bottom) - r.top;
    // The rectangle must be non-empty and lie inside the source, and its shifted copy inside the
    // destination. With a destination 128 wide, x = 100 and a width of 32 reach 132 and fail.
    // Nothing is clipped.
    if (r.left < 0 || r.top < 0 || wide <= 0 || high <= 0 || r.right > int32_t(source->GetWidth()) ||
        r.bottom > int32_t(source->GetHeight()) || p.x < 0 || p.y < 0 || p.x + wide > int64_t(dest->GetWidth()) ||
        p.y + high > int64_t(dest->GetHeight()))
        return D3DERR_INVALIDCALL;
    // Narrowing is harmless now: both sides have been checked against the surface sizes.
    const int32_t w = int32_t(wide), h = int32_t(high);
    D3DLOCKED_RECT from, to;
    RECT destRect{p.x, p.y, p.x + w, p.y + h};
    if (FAILED(source->LockRect(&from, &r, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    if (FAILED(dest->LockRect(&to, &destRect, 0))) {
        // The source is already locked here, so it has to be unlocked before leaving or it would
        // stay locked after a failed call.
        source->UnlockRect();
        return D3DERR_INVALIDCALL;
    }
    // Just the visible pixels of a row are copied: 64 pixels of 4 bytes make 256 bytes. The two
    // pitches may differ, so the rectangle can't be moved as one block.
    size_t rowBytes = size_t(w) * GetFormatInfo(source->GetFormat()).bytesPerPixel;
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(to.pBits) + size_t(y) * to.Pitch,
                    static_cast<const uint8_t*>(from.pBits) + size_t(y) * from.Pitch, rowBytes);
    source->UnlockRect();
    dest->UnlockRect();
    return D3D_OK;
}

HRESULT Device::UpdateTexture(Texture* source, Texture* dest) {
    if (Traced()) Trace("UpdateTexture");
    if (!source || !dest || source->GetFormat() != dest->GetFormat()) return D3DERR_INVALIDCALL;
    // Levels are matched by size, the source may have more (larger) levels.
    for (uint32_t d = 0; d < dest->GetLevelCount(); ++d) {
        Surface* to = dest->GetLevel(d);
        // Takes the first source level with exactly the same width and height. For a source of
        // 256, 128 and 64 and a destination of 128 and 64, level 0 is filled from source level 1,
        // and level 1 from source level 2. A destination level without a match keeps its contents,
        // and the call still succeeds.
        for (uint32_t s = 0; s < source->GetLevelCount(); ++s) {
            Surface* from = source->GetLevel(s);
            if (from->GetWidth() == to->GetWidth() && from->GetHeight() == to->GetHeight()) {
                // Equal format and equal size mean equal byte counts, so the destination's size
                // fits both sides.
                std::memcpy(to->GetBits(), from->GetBits(), to->GetByteSize());
                break;
            }
        }
    }
    // The levels were written directly rather than through a lock, so the change has to be
    // announced here.
    dest->MarkDirty();
    return D3D_OK;
}

// ---- Information

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) const {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = m_caps;
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) const {
    if (!mode || swapChain != 0) return D3DERR_INVALIDCALL;
    // The mode is derived from the presentation parameters, not asked of the display: size and
    // format are the back buffer's, the refresh rate is a constant 60. UNKNOWN is resolved as in
    // Create, so both give the same format.
    D3DFORMAT format = m_params.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : m_params.BackBufferFormat;
    *mode = {m_params.BackBufferWidth, m_params.BackBufferHeight, 60, format};
    return D3D_OK;
}

uint32_t Device::GetAvailableTextureMem() const {
    // Held at the 32-bit maximum instead of wrapping: 6 GB (6442450944 bytes) is reported as
    // 4294967295, where a plain cast would give 2147483648.
    return m_textureMemory > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(m_textureMemory);
}

HRESULT Device::EvictManagedResources() {
    if (Traced()) Trace("EvictManagedResources");
    return D3D_OK;
}

// ---- State

HRESULT Device::SetRenderState(uint32_t state, uint32_t value) {
    if (Traced()) Trace("SetRenderState(%u,0x%X)", state, value);
    if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    // Setting a value already in place leaves the dirty bits alone, so programs that repeat their
    // states cause no extra work. The other state setters that compare first follow the same
    // pattern. The value itself isn't checked.
    if (m_state.renderStates[state] != value) {
        m_state.renderStates[state] = value;
        m_state.dirty |= kDirtyRenderStates;
    }
    return D3D_OK;
}

HRESULT Device::GetRenderState(uint32_t state, uint32_t* value) const {
    if (!value || state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    *value = m_state.renderStates[state];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (Traced()) Trace("SetTextureStageState(%u,%u,0x%X)", stage, type, value);
    // Both numbers index a fixed table, so both are checked. Texture stages are limited by
    // kMaxStages, while samplers and bound textures go by kMaxSamplers.
    if (stage >= kMaxStages || type >= kStageStateCount) return D3DERR_INVALIDCALL;
    if (m_state.stageStates[stage][type] != value) {
        m_state.stageStates[stage][type] = value;
        m_state.dirty |= kDirtyStages;
    }
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const {
    if (!value || stage >= kMaxStages || type >= kStageStateCount) return D3DERR_INVALIDCALL;
    *value = m_state.stageStates[stage][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    if (Traced()) Trace("SetSamplerState(%u,%u,0x%X)", sampler, type, value);
    if (sampler >= kMaxSamplers || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
    if (m_state.samplerStates[sampler][type] != value) {
        m_state.samplerStates[sampler][type] = value;
        m_state.dirty |= kDirtySamplers;
    }
    return D3D_OK;
}

HRESULT Device::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const {
    if (!value || sampler >= kMaxSamplers || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
    *value = m_state.samplerStates[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetTexture(uint32_t stage, Texture* texture) {
    if (Traced()) Trace("SetTexture(%u,%s)", stage, texture ? "texture" : "null");
    if (stage >= kMaxSamplers) return D3DERR_INVALIDCALL;
    // Compares pointers only. New contents in a texture that is already bound don't raise this
    // bit; they are announced through the texture's own MarkDirty.
    if (m_state.textures[stage] != texture) {
        // The slot holds its own reference, so the program may release a texture while it is
        // bound.
        AssignRef(m_state.textures[stage], texture);
        m_state.dirty |= kDirtyTextures;
    }
    return D3D_OK;
}

HRESULT Device::GetTexture(uint32_t stage, Texture** texture) const {
    if (!texture || stage >= kMaxSamplers) return D3DERR_INVALIDCALL;
    *texture = m_state.textures[stage];
    // An empty slot is a valid answer: the caller gets null and D3D_OK. Otherwise it receives a
    // reference it must release.
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

// Picks the matrix slot for the state number, then stores only a real change. The texture states
// are consecutive, so D3DTS_TEXTURE0 + 2 lands in textureTransforms[2]. Other numbers, such as
// further world matrices for vertex blending, are refused.
HRESULT Device::SetTransform(uint32_t state, const D3DMATRIX* matrix) {
    if (Traced()) Trace("SetTransform(%u)", state);
    if (!matrix) return D3DERR_INVALIDCALL;
    D3DMATRIX* slot = nullptr;
    if (state == D3DTS_WORLD) slot = &m_state.world;
    else if (state == D3DTS_VIEW) slot = &m_state.view;
    else if (state == D3DTS_PROJECTION) slot = &m_state.projection;
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) slot = &m_state.textureTransforms[state - D3DTS_TEXTURE0];
    if (!slot) return D3DERR_INVALIDCALL;
    if (!SameMatrix(*slot, *matrix)) {
        *slot = *matrix;
        m_state.dirty |= kDirtyTransforms;
        // Lights are given in world space, so moving the camera changes where they stand relative
        // to it, even though no light was set.
        if (state == D3DTS_VIEW) m_state.dirty |= kDirtyLights;
    }
    return D3D_OK;
}

HRESULT Device::GetTransform(uint32_t state, D3DMATRIX* matrix) const {
    if (!matrix) return D3DERR_INVALIDCALL;
    if (state == D3DTS_WORLD) *matrix = m_state.world;
    else if (state == D3DTS_VIEW) *matrix = m_state.view;
    else if (state == D3DTS_PROJECTION) *matrix = m_state.projection;
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) *matrix = m_state.textureTransforms[state - D3DTS_TEXTURE0];
    else return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
    // The trace reads the fields, so it is skipped for a null pointer. That makes this and
    // SetScissorRect exceptions: a null call leaves no line.
    if (Traced() && viewport)
        Trace("SetViewport(%u,%u,%u,%u,%g,%g)", viewport->X, viewport->Y, viewport->Width, viewport->Height,
              viewport->MinZ, viewport->MaxZ);
    if (!viewport || viewport->Width == 0 || viewport->Height == 0) return D3DERR_INVALIDCALL;
    m_state.viewport = *viewport;
    // No comparison with the old viewport: each accepted call marks both groups dirty.
    m_state.dirty |= kDirtyViewport | kDirtyTransforms;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) const {
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = m_state.viewport;
    return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect) {
    if (Traced() && rect) Trace("SetScissorRect(%d,%d,%d,%d)", rect->left, rect->top, rect->right, rect->bottom);
    if (!rect) return D3DERR_INVALIDCALL;
    m_state.scissor = *rect;
    // The scissor has no dirty bit of its own and shares the viewport's.
    m_state.dirty |= kDirtyViewport;
    return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* rect) const {
    if (!rect) return D3DERR_INVALIDCALL;
    *rect = m_state.scissor;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material) {
    if (Traced()) Trace("SetMaterial");
    if (!material) return D3DERR_INVALIDCALL;
    m_state.material = *material;
    m_state.dirty |= kDirtyMaterial;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material) const {
    if (!material) return D3DERR_INVALIDCALL;
    *material = m_state.material;
    return D3D_OK;
}

HRESULT Device::SetLight(uint32_t index, const D3DLIGHT9* light) {
    if (Traced()) Trace("SetLight(%u)", index);
    // The valid types form one unbroken range from point to directional, so two comparisons cover
    // it. Zero, as left by a cleared structure, is refused.
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
    // Lights sit in a map, so indices can be sparse and large. A new index gets its entry here,
    // while an existing one keeps its enabled flag because just the light part is replaced.
    m_state.lights[index].light = *light;
    m_state.dirty |= kDirtyLights;
    return D3D_OK;
}

HRESULT Device::GetLight(uint32_t index, D3DLIGHT9* light) const {
    // Uses find, so asking about an unknown index fails instead of adding a light.
    auto it = m_state.lights.find(index);
    if (!light || it == m_state.lights.end()) return D3DERR_INVALIDCALL;
    *light = it->second.light;
    return D3D_OK;
}

HRESULT Device::LightEnable(uint32_t index, int32_t enable) {
    if (Traced()) Trace("LightEnable(%u,%d)", index, enable);
    auto it = m_state.lights.find(index);
    // Enabling an index that was never set creates a default light, as Direct3D 9 does. Even
    // LightEnable(5, 0) on an unused index adds the entry, after which GetLight(5) succeeds.
    if (it == m_state.lights.end()) it = m_state.lights.emplace(index, LightSlot{DefaultLight(), false}).first;
    it->second.enabled = enable != 0;
    m_state.dirty |= kDirtyLights;
    return D3D_OK;
}

HRESULT Device::GetLightEnable(uint32_t index, int32_t* enable) const {
    auto it = m_state.lights.find(index);
    if (!enable || it == m_state.lights.end()) return D3DERR_INVALIDCALL;
    *enable = it->second.enabled ? 1 : 0;
    return D3D_OK;
}

// Replaces any declaration, since vertices are described either by an FVF or by a declaration. No
// dirty bit is needed: the layout is worked out anew for each draw and travels in the DrawCall.
// Passing 0 leaves neither description in place.
HRESULT Device::SetFVF(uint32_t fvf) {
    if (Traced()) Trace("SetFVF(0x%X)", fvf);
    m_state.fvf = fvf;
    AssignRef<VertexDeclaration>(m_state.declaration, nullptr);
    return D3D_OK;
}

HRESULT Device::GetFVF(uint32_t* fvf) const {
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = m_state.fvf;
    return D3D_OK;
}

HRESULT Device::SetVertexDeclaration(VertexDeclaration* declaration) {
    if (Traced()) Trace("SetVertexDeclaration(%s)", declaration ? "declaration" : "null");
    AssignRef(m_state.declaration, declaration);
    // CurrentLayout looks at the FVF first, so a leftover value would hide the new declaration.
    // Setting a null declaration keeps the FVF.
    if (declaration) m_state.fvf = 0;
    return D3D_OK;
}

HRESULT Device::SetVertexShader(VertexShader* shader) {
    if (Traced()) Trace("SetVertexShader(%s)", shader ? "shader" : "null");
    AssignRef(m_state.vertexShader, shader);
    return D3D_OK;
}

HRESULT Device::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    if (!data || start + count > m_caps.MaxVertexShaderConst) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    if (Traced()) Trace("SetStreamSource(%u,%s,%u,%u)", stream, buffer ? "buffer" : "null", offset, stride);
    if (stream >= kMaxStreams) return D3DERR_INVALIDCALL;
    // Offset and stride are stored unchecked, because whether they fit depends on the vertices a
    // draw asks for. The draw methods do that check, and they read stream 0 alone.
    StreamSource& s = m_state.streams[stream];
    AssignRef(s.buffer, buffer);
    s.offset = offset;
    s.stride = stride;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(uint32_t stream, VertexBuffer** buffer, uint32_t* offset, uint32_t* stride) const {
    // All three outputs are required. A stream without a buffer still succeeds, giving null with
    // the stored offset and stride.
    if (stream >= kMaxStreams || !buffer || !offset || !stride) return D3DERR_INVALIDCALL;
    const StreamSource& s = m_state.streams[stream];
    *buffer = s.buffer;
    if (*buffer) (*buffer)->AddRef();
    *offset = s.offset;
    *stride = s.stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IndexBuffer* indices) {
    if (Traced()) Trace("SetIndices(%s)", indices ? "buffer" : "null");
    AssignRef(m_state.indices, indices);
    return D3D_OK;
}

HRESULT Device::GetIndices(IndexBuffer** indices) const {
    if (!indices) return D3DERR_INVALIDCALL;
    *indices = m_state.indices;
    if (*indices) (*indices)->AddRef();
    return D3D_OK;
}

// ---- Drawing

VertexLayout Device::CurrentLayout(uint32_t stride) const {
    if (m_state.fvf != 0) {
        VertexLayout layout = LayoutFromFvf(m_state.fvf);
        // The stream's stride wins (a vertex may carry more than its FVF says).
        if (layout.valid && stride >= layout.stride) layout.stride = stride;
        else layout.valid = false;
        return layout;
    }
    if (m_state.declaration) return LayoutFromDeclaration(m_state.declaration->GetElements(), stride);
    return {};
}

// Common last step of the four draw methods. It turns away layouts that can't be read and draws of
// zero primitives, so m_drawCount counts just those that reach the backend.
HRESULT Device::SubmitDraw(DrawCall& call, const VertexLayout& layout) {
    if (!layout.valid || call.primitiveCount == 0) return D3DERR_INVALIDCALL;
    call.layout = layout;
    ++m_drawCount;
    m_backend->Draw(m_state, call);
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    if (Traced()) Trace("DrawPrimitive(%u,%u,%u)", type, startVertex, primitiveCount);
    const StreamSource& s = m_state.streams[0];
    uint32_t count = PrimitiveVertexCount(type, primitiveCount);
    if (!s.buffer || count == 0) return D3DERR_INVALIDCALL;
    VertexLayout layout = CurrentLayout(s.stride);
    // First byte after the last vertex used, in 64 bits so that large arguments can't wrap. Offset
    // 0, start 10, 30 vertices and a stride of 24 give (10 + 30) * 24 = 960: a buffer of 960 bytes
    // passes, one of 959 fails.
    uint64_t end = uint64_t(s.offset) + (uint64_t(startVertex) + count) * s.stride;
    if (end > s.buffer->GetLength()) return D3DERR_INVALIDCALL;
    DrawCall call;
    call.primitiveType = type;
    call.primitiveCount = primitiveCount;
    // Points at the stream offset, not at the first vertex. firstVertex counts from here, so
    // adding startVertex to the pointer as well would skip it twice.
    call.vertices = s.buffer->GetData() + s.offset;
    call.vertexBuffer = s.buffer;
    call.vertexByteOffset = s.offset;
    call.firstVertex = startVertex;
    call.vertexCount = count;
    return SubmitDraw(call, layout);
}

// Draws from stream 0 through the bound index buffer. The caller's minIndex and numVertices aren't
// trusted for bounds: the vertex range comes from the indices themselves, and numVertices is
// merely required to be non-zero.
HRESULT Device::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                     uint32_t startIndex, uint32_t primitiveCount) {
    if (Traced())
        Trace("DrawIndexedPrimitive(%u,%d,%u,%u,%u,%u)", type, baseVertex, minIndex, numVertices, startIndex,
              primitiveCount);
    const StreamSource& s = m_state.streams[0];
    IndexBuffer* ib = m_state.indices;
    uint32_t count = PrimitiveVertexCount(type, primitiveCount);
    // The zero stride test guards the division further down.
    if (!s.buffer || !ib || count == 0 || numVertices == 0 || s.stride == 0) return D3DERR_INVALIDCALL;
    uint32_t indexSize = ib->GetIndexSize();
    // The indices read must end inside the index buffer: start 6 with 30 two-byte indices needs 72
    // bytes.
    if ((uint64_t(startIndex) + count) * indexSize > ib->GetLength()) return D3DERR_INVALIDCALL;
    // Vertices that lie in the buffer from the base vertex on.
    int64_t baseByte = int64_t(s.offset) + int64_t(baseVertex) * s.stride;
    // A negative base vertex is fine as long as the stream offset makes up for it: offset 640 with
    // base -20 and stride 32 lands on byte 0. One more step back is refused.
    if (baseByte < 0 || baseByte > int64_t(s.buffer->GetLength())) return D3DERR_INVALIDCALL;
    // Whole vertices left after the base. A buffer of 3200 bytes with stride 32 and base byte 640
    // leaves 80, so index 79 is the highest allowed.
    uint64_t available = (uint64_t(s.buffer->GetLength()) - uint64_t(baseByte)) / s.stride;
    const uint8_t* indices = ib->GetData() + size_t(startIndex) * indexSize;
    // Every index must stay inside the buffer: checked against the buffer's largest index,
    // or index by index when that one is too large for this draw.
    uint32_t low = 0, high = ib->GetMaxIndex();
    if (high >= available) {
        // Scans the draw's own indices. With 80 vertices available, a buffer whose largest index
        // is 95 can still serve a draw that uses 10 to 50. The scan then narrows the range to
        // exactly those.
        IndexRange(indices, indexSize, count, &low, &high);
        if (high >= available) return D3DERR_INVALIDCALL;
    }
    DrawCall call;
    call.primitiveType = type;
    call.primitiveCount = primitiveCount;
    call.vertices = s.buffer->GetData() + baseByte;
    call.vertexBuffer = s.buffer;
    call.vertexByteOffset = uint32_t(baseByte);
    call.firstVertex = low;
    // Both ends count. A scanned range of 10 to 50 gives 41 vertices; without a scan the range
    // starts at 0 and may cover more vertices than this draw uses.
    call.vertexCount = high - low + 1;
    call.indices = indices;
    call.indexBuffer = ib;
    call.indexByteOffset = startIndex * indexSize;
    call.indexSize = indexSize;
    call.indexCount = count;
    return SubmitDraw(call, CurrentLayout(s.stride));
}

// Draws from the caller's memory. Its size is unknown here, so the caller must provide the full
// vertex count times the stride: 2 triangles as a list with stride 24 read 6 * 24 = 144 bytes.
HRESULT Device::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
    if (Traced()) Trace("DrawPrimitiveUP(%u,%u,%u)", type, primitiveCount, stride);
    uint32_t count = PrimitiveVertexCount(type, primitiveCount);
    if (!vertices || count == 0) return D3DERR_INVALIDCALL;
    // Stream 0 and the indices stay bound after draws from memory, so that the render
    // context's stream cache stays true.
    DrawCall call;
    call.primitiveType = type;
    call.primitiveCount = primitiveCount;
    call.vertices = static_cast<const uint8_t*>(vertices);
    call.vertexCount = count;
    return SubmitDraw(call, CurrentLayout(stride));
}

HRESULT Device::DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                       uint32_t primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                       const void* vertices, uint32_t stride) {
    if (Traced()) Trace("DrawIndexedPrimitiveUP(%u,%u,%u,%u)", type, minIndex, numVertices, primitiveCount);
    uint32_t count = PrimitiveVertexCount(type, primitiveCount);
    if (!vertices || !indices || count == 0 || numVertices == 0) return D3DERR_INVALIDCALL;
    if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    uint32_t indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    // Only the declared vertex range is known to exist in the caller's memory.
    uint32_t low, high;
    IndexRange(static_cast<const uint8_t*>(indices), indexSize, count, &low, &high);
    // With minIndex 4 and numVertices 8, indices 4 to 11 pass and 12 fails. The sum is taken in 64
    // bits, because a wrapped sum would turn the test into nonsense.
    if (low < minIndex || uint64_t(high) >= uint64_t(minIndex) + numVertices) return D3DERR_INVALIDCALL;
    DrawCall call;
    call.primitiveType = type;
    call.primitiveCount = primitiveCount;
    call.vertices = static_cast<const uint8_t*>(vertices);
    // The vertex pointer stays at vertex 0, since indices count from there and not from minIndex.
    // The caller's memory must therefore reach up to minIndex + numVertices vertices.
    call.firstVertex = minIndex;
    call.vertexCount = numVertices;
    call.indices = static_cast<const uint8_t*>(indices);
    call.indexSize = indexSize;
    call.indexCount = count;
    return SubmitDraw(call, CurrentLayout(stride));
}

// ---- Back buffer and render target access

HRESULT Device::ReadRenderTarget(Surface* target) {
    // Passes the surface itself where the back buffer methods pass a PixelRect, because the
    // backend has to know which target is meant.
    return m_backend->ReadRenderTarget(*target) ? D3D_OK : D3DERR_INVALIDCALL;
}

void Device::WriteRenderTarget(Surface* target) { m_backend->WriteRenderTarget(*target); }

HRESULT Device::ReadBackBuffer(Surface* backBuffer) {
    // The transfer is in 32-bit pixels, so a back buffer of any other format can't be read or
    // written this way.
    if (!Is32BitColour(backBuffer->GetFormat())) return D3DERR_INVALIDCALL;
    PixelRect rect{backBuffer->GetBits(), backBuffer->GetPitch(), backBuffer->GetWidth(), backBuffer->GetHeight()};
    return m_backend->ReadBackBuffer(rect) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::WriteBackBuffer(Surface* backBuffer) {
    if (!Is32BitColour(backBuffer->GetFormat())) return D3DERR_INVALIDCALL;
    PixelRect rect{backBuffer->GetBits(), backBuffer->GetPitch(), backBuffer->GetWidth(), backBuffer->GetHeight()};
    // Set before the write and whether or not it succeeds: the backend may change its pipeline
    // state to put the pixels in place, so the next draw must treat every group as changed.
    m_state.dirty = kDirtyAll;
    return m_backend->WriteBackBuffer(rect) ? D3D_OK : D3DERR_INVALIDCALL;
}

}  // namespace gfx
