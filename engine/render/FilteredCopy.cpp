/*
 * Draws a texture once through stage 0's current sampler states into a render target of its own,
 * and hands that copy out until the texture's revision or those states change. Refresh decides
 * whether the held copy still fits and calls Make when it does not; Make draws one quad and then
 * puts the screen's target and viewport back. PointSampling switches the filters for as long as it
 * lives, so that drawing the copy does not filter it a second time.
 */
#include "engine/render/FilteredCopy.h"

#include "engine/render/Sprite.h"
#include "engine/render/SpriteEntry.h"
#include "engine/render/StatesForAWhile.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"

using namespace gfx;

namespace {

// The position of a state here is its slot in SamplerKey, and the assertion in CurrentSamplers
// ties the two sizes together. A state left out could change without the copy being made again.
constexpr uint32_t kKeyStates[] = {D3DSAMP_ADDRESSU,  D3DSAMP_ADDRESSV,      D3DSAMP_BORDERCOLOR,
                                   D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER,     D3DSAMP_MIPFILTER,
                                   D3DSAMP_MIPMAPLODBIAS, D3DSAMP_MAXMIPLEVEL, D3DSAMP_MAXANISOTROPY};
constexpr uint32_t kFilterStates[] = {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER};

}  // namespace

CFilteredCopy::~CFilteredCopy() {
    if (m_copy) m_copy->Release();
}

CFilteredCopy::SamplerKey CFilteredCopy::CurrentSamplers() const {
    static_assert(std::size(kKeyStates) == std::tuple_size_v<SamplerKey>);
    SamplerKey key{};
    for (size_t i = 0; i < key.size(); ++i) m_context->GetDevice()->GetSamplerState(0, kKeyStates[i], &key[i]);
    return key;
}

CTexture* CFilteredCopy::Refresh(CTexture* source) {
    Device* device = m_context ? m_context->GetDevice() : nullptr;
    if (m_failed || !device || !source || !source->IsCreated()) return nullptr;
    // A second stage would be taken into the copy and then applied again.
    uint32_t secondStage = D3DTOP_DISABLE;
    device->GetTextureStageState(1, D3DTSS_COLOROP, &secondStage);
    if (secondStage != D3DTOP_DISABLE) return nullptr;
    const SamplerKey samplers = CurrentSamplers();
    // Making fails softly here: m_made stays false, so the next call tries again unless Make has
    // also set m_failed.
    if (m_made && m_revision == source->GetRevision() && m_samplers == samplers) return m_copy;
    m_made = Make(source);
    m_revision = source->GetRevision();
    m_samplers = samplers;
    return m_made ? m_copy : nullptr;
}

bool CFilteredCopy::Make(CTexture* source) {
    Device* device = m_context->GetDevice();
    const int32_t width = source->GetWidth(), height = source->GetHeight();
    // The target gets its size once, from the first source, which is why the caller has to pass
    // the same one every time.
    if (!m_copy) {
        m_copy = new CTexture(m_context);
        if (!m_copy->CreateRenderTargetTexture("filtered copy", width, height, true, true)) {
            m_copy->Release();
            m_copy = nullptr;
            m_failed = true;
            return false;
        }
    }
    Surface* screen = nullptr;
    D3DVIEWPORT9 viewport{};
    // Setting a render target in Direct3D 9 resets the viewport to the whole target, so it is read
    // before the switch and put back last.
    device->GetViewport(&viewport);
    if (FAILED(device->GetRenderTarget(0, &screen))) return false;
    const bool drawn = m_copy->SetAsRenderTarget();
    if (drawn) {
        StatesForAWhile states(device);
        for (uint32_t state : {D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ZENABLE, D3DRS_ZWRITEENABLE,
                               D3DRS_FOGENABLE, D3DRS_STENCILENABLE})
            states.Render(state, 0);
        states.Render(D3DRS_CULLMODE, D3DCULL_NONE);
        // All four channels are written, alpha included, and with blending off the target takes
        // the sampled values unmixed.
        states.Render(D3DRS_COLORWRITEENABLE, 0xF);
        states.Stage(D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        states.Stage(D3DTSS_COLORARG1, D3DTA_TEXTURE);
        states.Stage(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        states.Stage(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        states.Stage(D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        // Drawn as high above the copy's rows as the back buffer shows sprites above its own: every
        // filter footprint then has the same texels at the same distances.
        const float shift = device->GetBackend().GetBackBufferRowShift();
        const float p = m_context->GetTextureMgr() ? m_context->GetTextureMgr()->GetPixelBias() : -0.5f;
        // With p = -0.5, no shift and a width of 256, the quad runs from -0.5 to 255.5. Pixel 0
        // then samples u = 0.5/256, the centre of texel 0.
        const float l = p, t = p - shift, r = float(width) + p, b = float(height) + p - shift;
        const SpriteVertex quad[4] = {{l, t, 0, 1, 0xFFFFFFFF, 0, 0}, {r, t, 0, 1, 0xFFFFFFFF, 1, 0},
                                      {r, b, 0, 1, 0xFFFFFFFF, 1, 1}, {l, b, 0, 1, 0xFFFFFFFF, 0, 1}};
        m_context->SetTexture(0, source);
        device->SetVertexShader(nullptr);
        device->SetFVF(CSprite::kFVF);
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(SpriteVertex));
    }
    device->SetRenderTarget(0, screen);
    // GetRenderTarget added a reference, which is given up here.
    screen->Release();
    device->SetViewport(&viewport);
    m_failed = !drawn;
    return drawn;
}

// The filters are part of the sampler key, so Refresh belongs before this object is made: called
// while it lives, it would see point filters and remake the copy with them.
PointSampling::PointSampling(CY3DVisualContext* context) : m_context(context) {
    for (size_t i = 0; i < m_filters.size(); ++i)
        m_context->GetDevice()->GetSamplerState(0, kFilterStates[i], &m_filters[i]);
    m_context->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    m_context->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_context->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

PointSampling::~PointSampling() {
    for (size_t i = 0; i < m_filters.size(); ++i) m_context->SetSamplerState(0, kFilterStates[i], m_filters[i]);
}
