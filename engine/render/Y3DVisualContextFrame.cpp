// Render context: frame bracket, state caches, shadows, fades, 2D passes, screenshots and
// geometry helpers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/DebugLog.h"
#include "engine/core/Matrix.h"
#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/render/ScreenVertex.h"
#include "engine/render/Surface.h"
#include "engine/render/SurfaceMgr.h"
#include "engine/render/StatesForAWhile.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/VertexShader.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/d3dx/Math.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"
#include "platform/process/ProcessId.h"

using namespace gfx;

namespace {

// Puts a frame bracket, cached state setters and several drawing passes on top of the device. The
// setters skip the device call when their cache already holds the value, so code that changes a
// cached state directly on the device has to put the old value back. A shadowed frame clears
// depth, draws the scene, counts the volumes in the stencil buffer with DrawShadowVolumes, and
// then blends one colour over the counted pixels with DrawShadow. AddShadowVolume gathers the
// screen rectangle that lets DrawShadow cover less than the whole screen. Present comes after
// EndRender, since the overlay opens a scene of its own.
constexpr uint32_t kSpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Four floats for x, y, z and rhw plus a 4-byte colour: 4 * 4 + 4 = 20. It has to stay equal to
// the size of ScreenVertex, because the draw calls step through the vertices with it.
constexpr uint32_t kScreenStride = 20;

}  // namespace

// ---- Frame

bool CY3DVisualContext::BeginRender() {
    HRESULT hr = m_device->BeginScene();
    if (FAILED(hr)) {
        DebugPrint("CVisualContext::BeginRender BeginSceneエラー(%s)", GetD3DErrorText(hr));
        return false;
    }
    return true;
}

bool CY3DVisualContext::EndRender() {
    HRESULT hr = m_device->EndScene();
    if (FAILED(hr)) {
        DebugPrint("CY3DVisualContext::EndRender EndSceneエラー(%s)", GetD3DErrorText(hr));
        return false;
    }
    // The count runs from one successful EndScene to the next; a failed one leaves it standing.
    m_triangleCount = 0;
    return true;
}

bool CY3DVisualContext::Present() {
    // BeginScene is refused while another scene is open, so the frame's own scene has to be closed
    // by now. If the scene cannot be opened, the frame is presented without the overlay.
    if (m_screenOverlay && SUCCEEDED(m_device->BeginScene())) {
        m_screenOverlay->DrawOverlay();
        m_device->EndScene();
    }
    HRESULT hr = m_device->Present(nullptr, nullptr, nullptr, nullptr);
    if (hr != D3DERR_DEVICELOST) return true;
    // A lost device can be reset only once TestCooperativeLevel answers D3DERR_DEVICENOTRESET.
    // Until then this call gives up with false and a later one asks again.
    if (m_device->TestCooperativeLevel() != D3DERR_DEVICENOTRESET) {
        m_deviceLost = true;
        return false;
    }
    // A reset brings every device state back to its default: bring the context's own
    // settings back with it.
    if (SUCCEEDED(m_device->Reset(&m_present))) {
        // A reset unbinds the vertex stream and the indices and drops the material, so these
        // caches would describe bindings that are gone.
        m_streamCache = nullptr;
        m_streamStride = kInvalid;
        m_indexCache = nullptr;
        m_materialCache = nullptr;
        DefaultSetting();
        // The fog setters keep their last values in members, which is what allows the fog to be
        // sent again here.
        SetFog(m_fogMode, m_fogColor, m_fogStart, m_fogEnd, m_fogDensity);
    }
    m_deviceLost = false;
    return true;
}

bool CY3DVisualContext::ClearScreen() {
    // Only the colour target is named in the flags, so the depth and stencil arguments have no
    // effect.
    HRESULT hr = m_device->Clear(0, nullptr, D3DCLEAR_TARGET, m_clearColor, 0.0f, 0);
    if (FAILED(hr)) {
        DebugPrint("CY3DVisualContext::ClearScreen Clearエラー(%s)", GetD3DErrorText(hr));
        return false;
    }
    return true;
}

// With shadows on, the quick drawing clears the stencil buffer together with the depth buffer:
// one pass over the buffer at the frame's start instead of a second one before the volumes.
bool CY3DVisualContext::ClearZBuffer() {
    const bool withStencil = m_quickDrawing && m_shadowSwitch;
    const uint32_t flags = withStencil ? D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL : D3DCLEAR_ZBUFFER;
    HRESULT hr = m_device->Clear(0, nullptr, flags, 0, m_clearZ, m_clearStencil);
    // Only a clear that succeeded counts. Otherwise DrawShadowVolumes finds the flag false and
    // clears the stencil itself.
    m_stencilCleared = withStencil && SUCCEEDED(hr);
    if (FAILED(hr)) {
        DebugPrint("CY3DVisualContext::ClearZBuffer Clearエラー(%s)", GetD3DErrorText(hr));
        return false;
    }
    return true;
}

bool CY3DVisualContext::ClearStencil() {
    HRESULT hr = m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, m_clearStencil);
    if (FAILED(hr)) {
        DebugPrint("CY3DVisualContext::ClearStencil Clearエラー(%s)", GetD3DErrorText(hr));
        return false;
    }
    return true;
}

// ---- Cached state. Stage and state numbers outside the caches are ignored.

void CY3DVisualContext::SetTexture(uint32_t stage, CTexture* texture) {
    // The comparison is between wrapper objects, not between the D3D textures inside them. A null
    // texture is a valid value and unbinds the stage.
    if (stage >= kStages || m_textureCache[stage] == texture) return;
    m_device->SetTexture(stage, texture ? texture->GetD3DTexture() : nullptr);
    m_textureCache[stage] = texture;
}

void CY3DVisualContext::SetRenderState(uint32_t state, uint32_t value) {
    // The range test has to stand first: the || stops there, before the number is used as an array
    // index.
    if (state >= kStateCount || m_renderStateCache[state] == value) return;
    m_device->SetRenderState(state, value);
    m_renderStateCache[state] = value;
}

void CY3DVisualContext::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    if (sampler >= kStages || type >= kStateCount || m_samplerCache[sampler][type] == value) return;
    m_device->SetSamplerState(sampler, type, value);
    m_samplerCache[sampler][type] = value;
}

void CY3DVisualContext::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= kStages || type >= kStateCount || m_stageCache[stage][type] == value) return;
    m_device->SetTextureStageState(stage, type, value);
    m_stageCache[stage][type] = value;
}

// The stream and index caches are trusted only while the device still holds what they say:
// anything may bind buffers on the device directly.
void CY3DVisualContext::SetStreamSource(VertexBuffer* buffer, uint32_t stride) {
    // In Direct3D 9 a DrawPrimitiveUP call leaves stream 0 empty, and several passes here draw
    // that way. The cached pointer alone would then skip a bind that is needed, so the device's
    // buffer, offset and stride are compared as well.
    const StreamSource& bound = m_device->GetState().streams[0];
    if (m_streamCache == buffer && m_streamStride == stride && bound.buffer == buffer && bound.offset == 0 &&
        bound.stride == stride)
        return;
    m_device->SetStreamSource(0, buffer, 0, stride);
    m_streamCache = buffer;
    m_streamStride = stride;
}

void CY3DVisualContext::SetIndices(IndexBuffer* indices) {
    if (m_indexCache == indices && m_device->GetState().indices == indices) return;
    m_device->SetIndices(indices);
    m_indexCache = indices;
}

void CY3DVisualContext::SetMaterial(CMaterial* material) {
    // The same object is sent again when its colours changed since it was last sent.
    const D3DMATERIAL9* colours = material ? material->GetMaterialPointer() : nullptr;
    // The colours are compared by value with a copy of what was last sent, which catches a
    // material edited in place. A null material sends nothing: the device keeps the previous
    // colours and only the cache entry changes, so the next real material is sent in any case.
    if (m_materialCache == material &&
        (!material || std::memcmp(&m_materialSent, colours, sizeof m_materialSent) == 0))
        return;
    if (material) {
        m_device->SetMaterial(colours);
        m_materialSent = *colours;
    }
    m_materialCache = material;
}

void CY3DVisualContext::SetTextureStageStates(uint32_t stage, uint32_t kind, const uint32_t* values) {
    static const uint32_t kColour[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2};
    static const uint32_t kBump[] = {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10,
                                     D3DTSS_BUMPENVMAT11};
    static const uint32_t kAlpha[] = {D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    static const uint32_t kLuminance[] = {D3DTSS_BUMPENVLSCALE, D3DTSS_BUMPENVLOFFSET};
    auto apply = [&](const uint32_t* types, size_t count) {
        // The values array is indexed by the state number itself and is not packed in table order.
        // The caller's array must therefore reach the highest state its kind uses:
        // D3DTSS_ALPHAARG2 is 6, so kind 1 needs at least 7 entries, and D3DTSS_BUMPENVLOFFSET is
        // 23, so kind 8 needs 24.
        for (size_t i = 0; i < count; ++i) SetTextureStageState(stage, types[i], values[types[i]]);
    };
    // Kind 0 sends the colour operation alone, without arguments. Kinds above 9 match no branch
    // and change nothing.
    if (kind == 0) {
        apply(kColour, 1);
    } else if (kind == 1) {
        apply(kColour, 3);
        apply(kAlpha, 3);
    } else if ((kind >= 2 && kind <= 6) || kind == 9) {
        apply(kColour, 3);
    } else if (kind == 7 || kind == 8) {
        apply(kColour, 3);
        apply(kBump, 4);
        if (kind == 8) apply(kLuminance, 2);
    }
}

void CY3DVisualContext::SetBlendMode(uint32_t type) {
    // Each row holds the source and destination factors. Row 2 adds source times its alpha to the
    // picture, row 4 multiplies the picture by the source colour. Row 3 is a filler that is never
    // sent, because the test below returns first.
    static const uint32_t kBlends[8][2] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE},         {0, 0},
        {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},        {D3DBLEND_ONE, D3DBLEND_ONE},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ONE},        {D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA}};
    m_blendType = type;
    if (type >= 8 || type == 3) return;
    SetRenderState(D3DRS_SRCBLEND, kBlends[type][0]);
    SetRenderState(D3DRS_DESTBLEND, kBlends[type][1]);
}

void CY3DVisualContext::SetFillMode(uint32_t mode) {
    static const uint32_t kModes[4][2] = {{D3DFILL_POINT, D3DSHADE_GOURAUD},
                                          {D3DFILL_WIREFRAME, D3DSHADE_GOURAUD},
                                          {D3DFILL_SOLID, D3DSHADE_FLAT},
                                          {D3DFILL_SOLID, D3DSHADE_GOURAUD}};
    // Unknown modes leave both states alone. Mode 2 gives solid faces with flat shading, mode 3
    // solid faces with Gouraud shading.
    if (mode >= 4) return;
    SetRenderState(D3DRS_FILLMODE, kModes[mode][0]);
    SetRenderState(D3DRS_SHADEMODE, kModes[mode][1]);
}

bool CY3DVisualContext::SetVertexShader(CVertexShader* shader) {
    // Null switches back to the fixed vertex pipeline. The shader is not cached, so each call
    // reaches the device.
    return SUCCEEDED(m_device->SetVertexShader(shader ? shader->GetShader() : nullptr));
}

void CY3DVisualContext::SetFVF(uint32_t fvf) {
    m_fvf = fvf;
    m_device->SetFVF(fvf);
}

void CY3DVisualContext::SetTransform(uint32_t state, const CMatrix& matrix) {
    D3DMATRIX m;
    // Copies 64 bytes as they lie, so CMatrix must store its 16 floats in the row order of
    // D3DMATRIX, with the translation in elements 12 to 14.
    std::memcpy(&m, matrix.GetData(), sizeof m);
    m_device->SetTransform(state, &m);
}

void CY3DVisualContext::SetFog(uint32_t mode, D3DCOLOR color, float start, float end, float density) {
    m_fogMode = mode;
    m_fogColor = color;
    m_fogStart = start;
    m_fogEnd = end;
    m_fogDensity = density;
    // Mode, start, end and density go straight to the device and leave the render state cache
    // untouched. Setting these states through SetRenderState as well would compare them with
    // values the device may no longer hold.
    m_device->SetRenderState(D3DRS_FOGTABLEMODE, mode);
    // The top byte is cut off, so two colours that differ only in alpha count as the same cached
    // value.
    SetRenderState(D3DRS_FOGCOLOR, color & 0xFFFFFF);
    // Linear fog reads start and end, the exponential modes read the density. All of them are
    // stored above whichever is sent. The device takes every render state as a 32-bit integer,
    // hence the conversion of the floats to their bits.
    if (mode == D3DFOG_LINEAR) {
        m_device->SetRenderState(D3DRS_FOGSTART, FloatBits(start));
        m_device->SetRenderState(D3DRS_FOGEND, FloatBits(end));
    } else {
        m_device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(density));
    }
}

// Only the mode is sent. The device keeps the start, end and density it last received, so a caller
// that switches modes must also send the ones the new mode reads.
void CY3DVisualContext::SetFogMode(uint32_t mode) {
    m_fogMode = mode;
    m_device->SetRenderState(D3DRS_FOGTABLEMODE, mode);
}

void CY3DVisualContext::SetFogColor(D3DCOLOR color) {
    m_fogColor = color;
    SetRenderState(D3DRS_FOGCOLOR, color & 0xFFFFFF);
}

void CY3DVisualContext::SetFogStart(float start) {
    m_fogStart = start;
    m_device->SetRenderState(D3DRS_FOGSTART, FloatBits(start));
}

void CY3DVisualContext::SetFogEnd(float end) {
    m_fogEnd = end;
    m_device->SetRenderState(D3DRS_FOGEND, FloatBits(end));
}

void CY3DVisualContext::SetFogDensity(float density) {
    m_fogDensity = density;
    m_device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(density));
}

// Only remembers the surface; the device's render target does not change here.
void CY3DVisualContext::SetRenderTargetSurface(CSurface* surface) { m_renderTargetSurface = surface; }

// The device hands out the buffer with a reference added, so on success the caller must release
// it, as ScreenShotBytes does.
bool CY3DVisualContext::GetBackBuffer(Surface** out) {
    return SUCCEEDED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, out));
}

void CY3DVisualContext::GetViewportRect(RECT* out) const {
    out->left = int32_t(m_viewport.X);
    out->top = int32_t(m_viewport.Y);
    // Right and bottom lie one past the last pixel: X 10 with Width 640 gives right 650.
    out->right = int32_t(m_viewport.X + m_viewport.Width);
    out->bottom = int32_t(m_viewport.Y + m_viewport.Height);
}

// Shifts bytes down to whole megabytes, dropping the rest: 536870912 >> 20 is 512.
uint32_t CY3DVisualContext::GetFreeVideoMemoryMB() const { return m_device->GetAvailableTextureMem() >> 20; }

// ---- Shadows and fades

bool CY3DVisualContext::DrawShadowVolumes() {
    if (!m_shadowSwitch) return true;
    if (!m_stencilCleared) ClearStencil();
    // The early clear is good for one pass only. A second call before the next ClearZBuffer finds
    // the flag false and clears the stencil again.
    m_stencilCleared = false;
    m_shadowPass = ShadowPass{};
    const uint64_t drawsBefore = m_device->GetDrawCount();
    SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    // The volumes are tested against the scene's depth but must not write their own, or they would
    // hide each other and whatever is drawn later.
    SetRenderState(D3DRS_ZWRITEENABLE, 0);
    SetRenderState(D3DRS_STENCILENABLE, 1);
    SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    SetRenderState(D3DRS_STENCILREF, 1);
    SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
    SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Source times zero plus destination times one leaves the picture unchanged, so the volumes
    // stay invisible even while colour writes are on.
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // The volumes only count in the stencil buffer: without colour writes or a texture to read,
    // the rasteriser does no shading for them.
    if (m_quickDrawing) {
        SetStageToDiffuse();
        SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    }
    auto forEachModel = [&](bool visibleOnly) {
        if (!m_modelMgr) return;
        // The cast is unchecked: the manager's list may hold nothing but CModel objects.
        for (CRefObject* object = m_modelMgr->GetHead(); object; object = object->GetNext()) {
            auto* model = static_cast<CModel*>(object);
            if (!visibleOnly || model->IsVisible()) model->DrawShadowVolume();
        }
    };
    if (m_caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED) {
        // The CCW states apply to counter-clockwise triangles and the plain ones set above to
        // clockwise triangles, so a single draw counts both ways. Culling has to be off for both
        // kinds of face to arrive.
        SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 1);
        SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
        SetRenderState(D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP);
        SetRenderState(D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP);
        SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECR);
        SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        forEachModel(true);
        SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
    } else {
        // Without two-sided stencil the models are drawn twice. The first pass counts up for every
        // model before the second counts down, because D3DSTENCILOP_DECR stops at 0 and a
        // subtraction that came first would be lost.
        SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
        forEachModel(false);
        SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECR);
        forEachModel(false);
    }
    // The rectangle is usable only if every draw of the pass was announced through
    // AddShadowVolume. With 5 draws and 4 announced volumes, one of them may reach outside it, so
    // DrawShadow falls back to the full quad.
    m_shadowPass.drawsAfter = m_device->GetDrawCount();
    // Outside the volumes the stencil keeps its clear value, which must leave the pixels unshaded.
    m_shadowPass.known = m_quickDrawing && (m_clearStencil & 0xFF) == 0 &&
                         m_shadowPass.drawsAfter - drawsBefore == m_shadowPass.volumes;
    // These are fixed values, not the ones found on entry. Alpha test, the blend factors and the
    // stage states stay as the pass left them. Without the colour write mask of 0xF nothing drawn
    // after a quick pass would show.
    SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    SetRenderState(D3DRS_ZWRITEENABLE, 1);
    SetRenderState(D3DRS_STENCILENABLE, 0);
    SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    return true;
}

void CY3DVisualContext::AddShadowVolume(const CVector3* triangles, uint32_t count, const CMatrix& world) {
    if (!m_quickDrawing || !m_device) return;
    // Counted before the screen test, because a volume that lies off screen is still drawn and the
    // total has to match the device's draw count.
    ++m_shadowPass.volumes;
    const DeviceState& state = m_device->GetState();
    D3DMATRIX worldMatrix;
    std::memcpy(&worldMatrix, world.GetData(), sizeof worldMatrix);
    RECT rect;
    // View and projection are read from the device, so they must already be those the volume is
    // drawn with.
    const D3DMATRIX toScreen = d3dx::MatrixMultiply(d3dx::MatrixMultiply(worldMatrix, state.view), state.projection);
    if (!TrianglesOnScreen(triangles, count, toScreen, state.viewport, &rect)) return;
    RECT& all = m_shadowPass.rect;
    // An empty rectangle is replaced instead of merged; merging with one at 0, 0 would stretch the
    // result to the screen's corner. Otherwise the two are joined: {100, 80, 200, 160} and {150,
    // 60, 260, 120} give {100, 60, 260, 160}.
    if (all.right <= all.left || all.bottom <= all.top) {
        all = rect;
        return;
    }
    all = {std::min(all.left, rect.left), std::min(all.top, rect.top), std::max(all.right, rect.right),
           std::max(all.bottom, rect.bottom)};
}

// D3DTOP_SELECTARG1 passes the vertex colour and alpha through unchanged. A texture still bound to
// stage 0 is not read, so it need not be unbound. The states are not set back afterwards.
void CY3DVisualContext::SetStageToDiffuse() {
    SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
}

void CY3DVisualContext::DrawScreenQuad(VertexBuffer* quad) {
    SetFVF(kScreenFvf);
    SetStreamSource(quad, kScreenStride);
    // Four vertices in a strip make two triangles; the buffer must hold at least that many, each
    // 20 bytes long.
    m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

bool CY3DVisualContext::DrawShadow() {
    // A context made without stencil shadows has no shadow quad.
    if (!m_shadowSwitch || !m_shadowQuad) return true;
    SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    SetRenderState(D3DRS_ZENABLE, 0);
    SetRenderState(D3DRS_STENCILENABLE, 1);
    SetRenderState(D3DRS_FOGENABLE, 0);
    SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetStageToDiffuse();
    SetRenderState(D3DRS_STENCILREF, 1);
    // The test passes where the reference 1 is less than or equal to the stored count: 0 fails, 1
    // and 3 both pass. Each pixel is blended once, so overlapping volumes do not make it darker.
    SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
    SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    // Outside the rectangle the quick drawing's volumes can reach the stencil count is 0: the
    // quad is drawn over it only, or not at all.
    const ShadowPass& pass = m_shadowPass;
    // If the draw count has moved since the volumes, something else may have written to the
    // stencil buffer, and the rectangle no longer proves anything.
    if (!pass.known || m_device->GetDrawCount() != pass.drawsAfter) {
        DrawScreenQuad(m_shadowQuad);
    } else if (pass.rect.right > pass.rect.left && pass.rect.bottom > pass.rect.top) {
        const float l = float(pass.rect.left), t = float(pass.rect.top);
        const float r = float(pass.rect.right), b = float(pass.rect.bottom);
        // The corners run clockwise on screen, which the D3DCULL_CCW left by DrawShadowVolumes
        // keeps. They need no half-pixel shift, since the margin from TrianglesOnScreen covers it.
        const ScreenVertex quad[4] = {
            {l, b, 0, 1, kShadowColour}, {l, t, 0, 1, kShadowColour}, {r, b, 0, 1, kShadowColour}, {r, t, 0, 1, kShadowColour}};
        SetFVF(kScreenFvf);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, kScreenStride);
    }
    SetRenderState(D3DRS_ZENABLE, 1);
    SetRenderState(D3DRS_STENCILENABLE, 0);
    SetRenderState(D3DRS_FOGENABLE, 1);
    SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    return true;
}

bool CY3DVisualContext::DrawFade(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    // Alpha comes last in the parameters but first in the macro. Each channel is cut to 8 bits, so
    // 256 would become 0. Red 255 with alpha 128 gives 0x80FF0000, about half red over the
    // picture; alpha 0 leaves the picture as it is.
    D3DCOLOR color = D3DCOLOR_ARGB(alpha, red, green, blue);
    void* data = nullptr;
    // The quad must exist. A failed lock returns before any state has been touched.
    if (FAILED(m_fadeQuad->Lock(0, 0, &data, 0))) return false;
    auto* vertices = static_cast<ScreenVertex*>(data);
    for (int i = 0; i < 4; ++i) vertices[i].color = color;
    m_fadeQuad->Unlock();
    SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    SetRenderState(D3DRS_ZENABLE, 0);
    SetRenderState(D3DRS_STENCILENABLE, 0);
    SetRenderState(D3DRS_FOGENABLE, 0);
    SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetStageToDiffuse();
    DrawScreenQuad(m_fadeQuad);
    SetRenderState(D3DRS_ZENABLE, 1);
    SetRenderState(D3DRS_FOGENABLE, 1);
    SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    return true;
}

// Writes the nearest depth, 0, into the rectangles without changing any colour. Scene pixels drawn
// later with a less-or-equal test and a greater depth are then rejected there. It has to run after
// the depth clear, which would wipe the mask, and before the scene it is to hold back.
void CY3DVisualContext::MaskDepth(const std::vector<ScreenRect>& rects) {
    if (rects.empty()) return;
    // Direct3D 9 puts pixel centres at whole coordinates. With a bias of -0.5 a rectangle from 10
    // to 20 becomes 9.5 to 19.5 and covers exactly the pixels 10 to 19.
    const float p = m_textureMgr ? m_textureMgr->GetPixelBias() : -0.5f;
    std::vector<ScreenVertex> triangles;
    triangles.reserve(rects.size() * 6);
    for (const ScreenRect& r : rects) {
        // The same pixel bias as the sprites, so that the same pixels are covered.
        const float l = float(r[0]) + p, t = float(r[1]) + p, rt = float(r[2]) + p, b = float(r[3]) + p;
        // Both triangles run clockwise, because the culling mode is left as it was and may be
        // D3DCULL_CCW.
        const ScreenVertex quad[6] = {{l, t, 0, 1, 0}, {rt, t, 0, 1, 0}, {l, b, 0, 1, 0},
                                      {rt, t, 0, 1, 0}, {rt, b, 0, 1, 0}, {l, b, 0, 1, 0}};
        triangles.insert(triangles.end(), quad, quad + 6);
    }
    // The states the scene may take over from before are set back afterwards.
    StatesForAWhile states(m_device);
    // The depth test stays enabled with D3DCMP_ALWAYS, since switching it off would also stop the
    // depth writes. The changes bypass the context's caches, which stay right because the old
    // values return.
    for (auto [state, value] : {std::pair<uint32_t, uint32_t>{D3DRS_ALPHATESTENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0},
                                {D3DRS_STENCILENABLE, 0}, {D3DRS_ZENABLE, 1}, {D3DRS_ZWRITEENABLE, 1},
                                {D3DRS_ZFUNC, D3DCMP_ALWAYS}, {D3DRS_COLORWRITEENABLE, 0}})
        states.Render(state, value);
    states.Stage(D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    states.Stage(D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    states.Stage(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    states.Stage(D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    SetFVF(kScreenFvf);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, uint32_t(rects.size() * 2), triangles.data(), kScreenStride);
}

// ---- 2D passes

// The white quad is drawn under its own 20-byte format; the sprite format is set again after.
void CY3DVisualContext::DrawWhiteQuad() {
    float w = float(m_width), h = float(m_height);
    const ScreenVertex quad[4] = {
        {0, 0, 0, 1, 0xFFFFFFFF}, {w, 0, 0, 1, 0xFFFFFFFF}, {w, h, 0, 1, 0xFFFFFFFF}, {0, h, 0, 1, 0xFFFFFFFF}};
    // Goes to the device directly, so m_fvf goes on naming the sprite format that is put back
    // below.
    m_device->SetFVF(kScreenFvf);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, kScreenStride);
    m_device->SetFVF(kSpriteFvf);
    m_triangleCount += 2;
}

// Prepares the device for flat, pre-transformed sprites. The depth, lighting, fog and culling
// states set here are not restored by End2D, so 3D drawing that follows must set its own.
void CY3DVisualContext::Begin2D(uint32_t blendType) {
    m_blendType = blendType;
    SetRenderState(D3DRS_ZENABLE, 0);
    SetRenderState(D3DRS_ZWRITEENABLE, 0);
    SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    SetRenderState(D3DRS_LIGHTING, 0);
    SetRenderState(D3DRS_FOGENABLE, 0);
    SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetFillMode(3);
    for (uint32_t stage = 0; stage < kStages; ++stage) SetTexture(stage, nullptr);
    m_device->SetVertexShader(nullptr);
    m_fvf = kSpriteFvf;
    m_device->SetFVF(kSpriteFvf);
    if (blendType == 3) {
        SetBlendMode(7);
        DrawWhiteQuad();
        SetBlendMode(2);
    } else {
        SetBlendMode(blendType);
    }
}

void CY3DVisualContext::End2D() {
    if (m_blendType != 3) return;
    SetBlendMode(7);
    DrawWhiteQuad();
}

// ---- Screenshots

bool CY3DVisualContext::CreateCaptureSurface() {
    D3DDISPLAYMODE mode;
    if (FAILED(m_device->GetDisplayMode(0, &mode)) || !m_surfaceMgr) return false;
    // GetFrontBufferData copies only into a system memory surface and delivers the whole display,
    // hence the pool and the size of the display mode.
    CSurface* surface = m_surfaceMgr->CreateSurface(int32_t(mode.Width), int32_t(mode.Height), D3DPOOL_SYSTEMMEM,
                                                    m_fullScreen ? 0 : 1, false);
    // Full-screen shots read the presented frame, which the device keeps from now on.
    m_device->KeepFrontBuffer(m_fullScreen);
    // The old surface goes even if no new one could be made. The member is then null and
    // ScreenShotBytes refuses to run.
    if (m_captureSurface) m_captureSurface->Release();
    m_captureSurface = surface;
    return surface && surface->IsCreated();
}

// The frame as a bitmap. Full screen: the last presented frame; window: the back buffer, lent
// to the capture surface for the encoding only.
bool CY3DVisualContext::ScreenShotBytes(std::string& bytes) {
    if (!m_captureSurface) return false;
    if (m_fullScreen) {
        if (FAILED(m_device->GetFrontBufferData(0, m_captureSurface->GetD3DSurface()))) return false;
        return m_captureSurface->EncodeBitmap(bytes);
    }
    Surface* backBuffer = nullptr;
    if (!GetBackBuffer(&backBuffer)) return false;
    Surface* own = m_captureSurface->GetD3DSurface();
    m_captureSurface->SetD3DSurface(backBuffer);
    const bool encoded = m_captureSurface->EncodeBitmap(bytes);
    // The capture surface gets its own surface back before the back buffer is released, and after
    // a failed encoding too. Otherwise it would keep pointing at a buffer whose reference has been
    // given up.
    m_captureSurface->SetD3DSurface(own);
    backBuffer->Release();
    return encoded;
}

// A failed write is reported.
bool CY3DVisualContext::SaveScreenShot(const char* fileName) {
    std::string bytes;
    return fileName && ScreenShotBytes(bytes) && platform::WriteGameFile(fileName, bytes);
}

bool CY3DVisualContext::SaveScreenShotAs(const std::filesystem::path& file, std::string* why) {
    std::string bytes;
    if (!ScreenShotBytes(bytes)) {
        if (why) *why = "no picture of the frame could be taken";
        return false;
    }
    std::error_code ec;
    // An error here is not looked at: if the directory is still missing, the write below fails and
    // its result is returned.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return platform::WriteFileReplacing(file, bytes, why);
}

// ---- Geometry

void CY3DVisualContext::TransformCoord(const CVector3* in, CVector3* out, const CMatrix& matrix) {
    const float* m = matrix.GetData();
    // The input is copied first, so in and out may be the same vector.
    float x = in->x, y = in->y, z = in->z;
    float w = x * m[3] + y * m[7] + z * m[11] + m[15];
    // A w of zero has no finite picture; the factor 0 then yields the origin instead of a division
    // by zero. Otherwise x, y and z are divided by w: 8 with a w of 2 gives 4.
    float inv = w != 0.0f ? 1.0f / w : 0.0f;
    out->x = (x * m[0] + y * m[4] + z * m[8] + m[12]) * inv;
    out->y = (x * m[1] + y * m[5] + z * m[9] + m[13]) * inv;
    out->z = (x * m[2] + y * m[6] + z * m[10] + m[14]) * inv;
}

void CY3DVisualContext::TransformCoords(const CVector3* in, CVector3* out, uint32_t count,
                                        const CMatrix& matrix) {
    for (uint32_t i = 0; i < count; ++i) TransformCoord(&in[i], &out[i], matrix);
}

namespace {

// Plane through three points, normalised like D3DXPlaneFromPoints: (a, b, c) = (p2 - p1) x (p3 - p1).
void PlaneFromPoints(const CVector3& p1, const CVector3& p2, const CVector3& p3, float* plane) {
    float ux = p2.x - p1.x, uy = p2.y - p1.y, uz = p2.z - p1.z;
    float vx = p3.x - p1.x, vy = p3.y - p1.y, vz = p3.z - p1.z;
    float a = uy * vz - uz * vy, b = uz * vx - ux * vz, c = ux * vy - uy * vx;
    float length = std::sqrt(a * a + b * b + c * c);
    // Three points on one line give no direction. The normal then stays zero, and so does the
    // distance term.
    if (length != 0.0f) {
        a /= length;
        b /= length;
        c /= length;
    }
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    // Chosen so that p1 lies on the plane. For (0,0,5), (1,0,5), (0,1,5) the normal is (0, 0, 1)
    // and the term is -5, so a point at z = 7 measures 2.
    plane[3] = -(a * p1.x + b * p1.y + c * p1.z);
}

}  // namespace

void CY3DVisualContext::GetBoxCornersAndPlanes(const CVector3& min, const CVector3& max, CVector3* corners,
                                               float (*planes)[4], const CMatrix& matrix) {
    for (int i = 0; i < 8; ++i) {
        // The bits of the index choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
        // is (max.x, min.y, max.z).
        CVector3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        TransformCoord(&corner, &corners[i], matrix);
    }
    // The order is min z, max z, min x, max x, max y, min y. The points are wound so that the
    // normals face into the box, and a point inside measures positive against all six; a mirroring
    // matrix turns them outwards.
    static const int kPlanes[6][3] = {{0, 1, 2}, {6, 7, 5}, {2, 6, 4}, {7, 3, 5}, {2, 3, 6}, {1, 0, 4}};
    for (int p = 0; p < 6; ++p)
        PlaneFromPoints(corners[kPlanes[p][0]], corners[kPlanes[p][1]], corners[kPlanes[p][2]], planes[p]);
}

// Each triangle is clipped to the depth range, where w is at least the near distance, and its
// picture lies within its clipped corners' pictures. Two pixels more on each side cover the
// half-pixel shifts and rounding of the rasteriser.
bool CY3DVisualContext::TrianglesOnScreen(const CVector3* points, uint32_t count, const D3DMATRIX& m,
                                          const D3DVIEWPORT9& viewport, RECT* rect) {
    struct Clip {
        float x, y, z, w;
    };
    constexpr float kMargin = 2.0f;
    const float viewLeft = float(viewport.X), viewTop = float(viewport.Y);
    const float viewRight = viewLeft + float(viewport.Width), viewBottom = viewTop + float(viewport.Height);
    constexpr float kFar = std::numeric_limits<float>::max();
    // The bounds start inverted. If no corner is ever added, right stays below left and the final
    // test returns false.
    float left = kFar, top = kFar, right = -kFar, bottom = -kFar;
    bool whole = false;
    auto add = [&](const Clip& c) {
        // Written as a negated comparison so that a NaN is caught too. A corner that cannot be
        // projected makes the result the whole viewport, which is too large but never too small.
        if (!(c.w > 1e-6f)) {
            whole = true;
            return;
        }
        // Maps -1 to 1 onto the viewport: 0.5 across a width of 640 from 0 gives 1.5 * 0.5 * 640 =
        // 480. The y axis is flipped, since clip space points up and the screen down.
        const float sx = viewLeft + (c.x / c.w + 1.0f) * 0.5f * float(viewport.Width);
        const float sy = viewTop + (1.0f - c.y / c.w) * 0.5f * float(viewport.Height);
        if (!std::isfinite(sx) || !std::isfinite(sy)) {
            whole = true;
            return;
        }
        left = std::min(left, sx);
        right = std::max(right, sx);
        top = std::min(top, sy);
        bottom = std::max(bottom, sy);
    };
    // Keeps the part of the polygon where distance() >= 0.
    auto clip = [](const Clip* in, int n, Clip* out, auto distance) {
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            const Clip& a = in[i];
            const Clip& b = in[(i + 1) % n];
            const float da = distance(a), db = distance(b);
            if (da >= 0) out[kept++] = a;
            if ((da >= 0) != (db >= 0)) {
                // The two distances have different signs here, so the divisor cannot be zero. With
                // 1 and -3 the cut lies at 1 / 4 of the edge.
                const float t = da / (da - db);
                out[kept++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                               a.w + (b.w - a.w) * t};
            }
        }
        return kept;
    };
    // Points left over after the last full triangle are ignored: 7 points make two triangles.
    for (uint32_t t = 0; t + 3 <= count && !whole; t += 3) {
        // Cutting a convex polygon with one plane adds at most one corner, so 3 become 4 and then
        // 5.
        Clip corners[3], nearSide[4], inside[5];
        for (int i = 0; i < 3; ++i) {
            const CVector3& p = points[t + uint32_t(i)];
            corners[i] = {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2],
                          p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3]};
        }
        // Direct3D's depth range is 0 <= z <= w: the first cut keeps z >= 0, the second w - z >=
        // 0.
        const int n = clip(corners, 3, nearSide, [](const Clip& c) { return c.z; });
        const int kept = clip(nearSide, n, inside, [](const Clip& c) { return c.w - c.z; });
        for (int i = 0; i < kept; ++i) add(inside[i]);
    }
    if (whole) {
        left = viewLeft, top = viewTop, right = viewRight, bottom = viewBottom;
    } else {
        // Rounds outwards, then limits to the viewport: a left edge of 100.4 becomes 98, a right
        // edge of 200.2 becomes 203.
        left = std::max(std::floor(left - kMargin), viewLeft);
        top = std::max(std::floor(top - kMargin), viewTop);
        right = std::min(std::ceil(right + kMargin), viewRight);
        bottom = std::min(std::ceil(bottom + kMargin), viewBottom);
    }
    // Nothing on screen; the caller's rectangle is left unwritten.
    if (right <= left || bottom <= top) return false;
    *rect = {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    return true;
}
