/*
 * Records how a subset is drawn without drawing it. Each blend type is translated into
 * texture-stage states in a table per stage, which a renderer reads through the getters.
 * SetTexture holds the texture's reference and passes on to SetBlendType, so texture and states
 * change together.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/render/RenderBanner.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAnim.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/D3D9Constants.h"

using namespace gfx;

CMaterial::CMaterial(CY3DVisualContext* context) : m_context(context) {
    DebugPrint("      ○ CreateMaterial / ID [0x%08X]", RenderObjectId(this));
    std::fill(&m_stageStates[0][0], &m_stageStates[0][0] + kStages * kStateCount, kNotSet);
    std::fill(&m_secondStageStates[0][0], &m_secondStageStates[0][0] + kStages * kStateCount, kNotSet);
    std::fill(m_values, m_values + kStateCount, 255u);
    m_textureMatrix.Identity();
    // Has to follow the fills above, since SetBlendType writes into the state table. Stage 0 is
    // left passing its input through and stages 1 to 3 disabled.
    for (uint32_t stage = 0; stage < kStages; ++stage) SetBlendType(stage, 0);
}

CMaterial::~CMaterial() {
    DebugPrint("      ● ReleaseMaterial / ID [0x%08X]", RenderObjectId(this));
    for (CTexture*& texture : m_textures) {
        if (texture) texture->Release();
        texture = nullptr;
    }
    m_textureAnims.ReleaseAllAndUnlink();
}

void CMaterial::SetName(const char* name) {
    std::memset(m_name, 0, sizeof m_name);
    // Copies at most 63 characters; the cleared last byte ends a name that was cut.
    std::strncpy(m_name, name, sizeof m_name - 1);
}

void CMaterial::SetSubset(uint32_t startIndex, uint32_t primitiveCount) {
    m_startIndex = startIndex;
    m_primitiveCount = primitiveCount;
}

void CMaterial::SetTexture(uint32_t stage, CTexture* texture, uint32_t blendType) {
    if (stage >= kStages) return;
    // The new reference is taken before the old one is dropped, so setting the texture a stage
    // already holds cannot destroy it in between.
    if (texture) texture->AddRef();
    if (m_textures[stage]) m_textures[stage]->Release();
    m_textures[stage] = texture;
    DebugPrint("        ○ Material SetTexture / MatID [0x%08X]  TexID [0x%08X] TexRef(%d)", RenderObjectId(this),
               RenderObjectId(texture), texture ? texture->GetRefCount() : 0);
    SetBlendType(stage, blendType);
}

void CMaterial::SetState(uint32_t stage, uint32_t state, uint32_t value) {
    // The table is signed so that -1 can mean "not set"; a value of 0xFFFFFFFF would therefore
    // read as unset.
    m_stageStates[stage][state] = int32_t(value);
}

// Each case writes only the states it names. Going from type 1 to type 3, for instance, leaves the
// alpha states of type 1 in the table.
void CMaterial::SetBlendType(uint32_t stage, uint32_t blendType) {
    if (stage >= kStages) return;
    m_blendTypes[stage] = blendType;
    auto colour = [&](uint32_t op, uint32_t arg2) {
        SetState(stage, D3DTSS_COLOROP, op);
        SetState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        SetState(stage, D3DTSS_COLORARG2, arg2);
    };
    auto bump = [&](float scale) {
        // Direct3D takes these float states as 32-bit words, so the bits are stored unconverted:
        // 1.0f becomes 0x3F800000. The matrix is diagonal, so u and v are scaled alike and do not
        // mix.
        SetState(stage, D3DTSS_BUMPENVMAT00, std::bit_cast<uint32_t>(scale));
        SetState(stage, D3DTSS_BUMPENVMAT01, std::bit_cast<uint32_t>(0.0f));
        SetState(stage, D3DTSS_BUMPENVMAT10, std::bit_cast<uint32_t>(0.0f));
        SetState(stage, D3DTSS_BUMPENVMAT11, std::bit_cast<uint32_t>(scale));
    };
    switch (blendType) {
    case 0:
        // On stage 0 Direct3D reads D3DTA_CURRENT as the diffuse colour, so an untextured material
        // shows its lit colour. On a later stage, disabling ends the texture cascade there.
        if (stage == 0) {
            SetState(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            SetState(stage, D3DTSS_COLORARG1, D3DTA_CURRENT);
        } else {
            SetState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        }
        break;
    case 1:
        colour(D3DTOP_MODULATE, D3DTA_DIFFUSE);
        SetState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        SetState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        SetState(stage, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        break;
    case 2: colour(D3DTOP_SELECTARG1, D3DTA_CURRENT); break;
    case 3: colour(D3DTOP_MODULATE, D3DTA_CURRENT); break;
    case 4: colour(D3DTOP_MODULATE2X, D3DTA_CURRENT); break;
    case 5: colour(D3DTOP_SUBTRACT, D3DTA_CURRENT); break;
    case 6: colour(D3DTOP_ADD, D3DTA_CURRENT); break;
    case 7:
        colour(D3DTOP_BUMPENVMAP, D3DTA_CURRENT);
        bump(1.0f);
        break;
    case 8:
        // V8U8 has no luminance channel, so it takes the plain bump operation. Other formats, or a
        // material without a context, take the luminance one.
        colour(m_context && m_context->GetBumpTextureFormat() == D3DFMT_V8U8 ? D3DTOP_BUMPENVMAP
                                                                             : D3DTOP_BUMPENVMAPLUMINANCE,
               D3DTA_CURRENT);
        bump(0.5f);
        SetState(stage, D3DTSS_BUMPENVLSCALE, std::bit_cast<uint32_t>(4.0f));
        SetState(stage, D3DTSS_BUMPENVLOFFSET, std::bit_cast<uint32_t>(0.0f));
        break;
    case 9: colour(D3DTOP_DOTPRODUCT3, D3DTA_DIFFUSE); break;
    default: break;
    }
}

CTextureAnim* CMaterial::AddTextureAnim(uint32_t type) {
    if (type == 0) return nullptr;
    CTextureAnim* anim = new CTextureAnim(type);
    AppendTextureAnim(anim);
    return anim;
}

void CMaterial::AppendTextureAnim(CTextureAnim* anim) { m_textureAnims.AddTail(anim); }

void CMaterial::EvaluateTextureAnim(uint32_t index, uint32_t time, float* uv) {
    // An index past the end leaves uv as the caller had it.
    if (index >= uint32_t(m_textureAnims.GetCount())) return;
    static_cast<CTextureAnim*>(m_textureAnims.GetAt(int32_t(index)))->Evaluate(time, uv);
}

void CMaterial::SetTextureOffset(float u, float v) {
    m_textureMatrix.Set(3, 1, u);
    m_textureMatrix.Set(3, 2, v);
    // Setting (0, 0) clears the flag again, so it tells whether there is an offset to apply.
    m_textureOffsetSet = u != 0.0f || v != 0.0f;
}

CTextureAnim* CMaterial::GetFirstTextureAnim() const { return static_cast<CTextureAnim*>(m_textureAnims.GetHead()); }
