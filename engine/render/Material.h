#pragma once
// How one subset of a mesh is drawn: Direct3D material colours, up to four stage textures
// with a blend type each and the stage states the blend types stand for, a texture offset
// for stage 0, the subset's index range and the texture animations.
#include <cstdint>

#include "engine/core/Matrix.h"
#include "engine/core/RefList.h"
#include "engine/core/RefObject.h"
#include "platform/gfx/D3D9Types.h"

class CTexture;
class CTextureAnim;
class CY3DVisualContext;

class CMaterial : public CRefObject {
public:
    static constexpr uint32_t kStages = 4;
    static constexpr uint32_t kStateCount = 256;
    static constexpr int32_t kNotSet = -1;

    explicit CMaterial(CY3DVisualContext* context);
    ~CMaterial() override;

    virtual const char* GetName() const { return m_name; }
    virtual void SetSubset(uint32_t startIndex, uint32_t primitiveCount);
    virtual void SetMaterial(const gfx::D3DMATERIAL9& material) { m_material = material; }
    virtual const gfx::D3DMATERIAL9* GetMaterialPointer() const { return &m_material; }
    virtual void GetMaterial(gfx::D3DMATERIAL9* out) const { *out = m_material; }
    virtual void SetStoredValue(uint32_t value) { m_storedValue = value; }
    // Holds a reference to the texture (null for none) and sets the stage's blend type.
    virtual void SetTexture(uint32_t stage, CTexture* texture, uint32_t blendType);
    virtual void SetBlendType(uint32_t stage, uint32_t blendType);
    // Null for type 0.
    virtual CTextureAnim* AddTextureAnim(uint32_t type);
    // Appends a texture animation of any type, taking over the caller's reference.
    void AppendTextureAnim(CTextureAnim* anim);
    // uv receives the offset of the animation at index; nothing past the end of the list.
    virtual void EvaluateTextureAnim(uint32_t index, uint32_t time, float* uv);
    virtual void SetTextureOffset(float u, float v);
    virtual bool IsTextureOffsetSet() const { return m_textureOffsetSet; }
    virtual uint32_t GetStoredValue() const { return m_storedValue; }
    virtual uint32_t GetBlendType(uint32_t stage) const { return m_blendTypes[stage]; }
    virtual CTexture* GetTexture(uint32_t stage) const { return m_textures[stage]; }
    // Entries indexed by the texture-stage-state number; -1 where not set.
    virtual int32_t* GetStageStates(uint32_t stage) { return m_stageStates[stage]; }
    virtual int32_t* GetSecondStageTable(uint32_t stage) { return m_secondStageStates[stage]; }
    virtual uint32_t* GetValueTable() { return m_values; }
    virtual uint32_t GetStartIndex() const { return m_startIndex; }
    virtual uint32_t GetPrimitiveCount() const { return m_primitiveCount; }
    virtual uint32_t GetTextureAnimCount() const { return uint32_t(m_textureAnims.GetCount()); }
    virtual CTextureAnim* GetFirstTextureAnim() const;

    void SetName(const char* name);
    const CMatrix& GetTextureMatrix() const { return m_textureMatrix; }

private:
    void SetState(uint32_t stage, uint32_t state, uint32_t value);

    char m_name[64] = {};
    CTexture* m_textures[kStages] = {};
    uint32_t m_blendTypes[kStages] = {};
    int32_t m_stageStates[kStages][kStateCount];
    int32_t m_secondStageStates[kStages][kStateCount];
    uint32_t m_storedValue = 1;
    uint32_t m_values[kStateCount];
    gfx::D3DMATERIAL9 m_material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f};
    uint32_t m_startIndex = 0;
    uint32_t m_primitiveCount = 0;
    CMatrix m_textureMatrix;
    bool m_textureOffsetSet = false;
    CRefList m_textureAnims;
    CY3DVisualContext* m_context;
};
