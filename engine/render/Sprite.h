#pragma once
// A sprite batch: one texture, a fixed number of sprite entries and a pair of dynamic
// buffers; drawn with one call over a range of layers, higher layers first and, within a
// layer, entries in the order they were added (the last on top).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/RefObject.h"
#include "engine/render/ScreenRect.h"
#include "engine/render/SpriteEntry.h"

namespace gfx {
class IndexBuffer;
class VertexBuffer;
}  // namespace gfx

class CTexture;
class CY3DVisualContext;

class CSprite : public CRefObject {
public:
    static constexpr uint32_t kMaxCapacity = 16384;  // 4 vertices each under 16-bit indices
    static constexpr uint32_t kLayers = 65536;
    static constexpr uint32_t kStride = sizeof(SpriteVertex);
    static constexpr uint32_t kFVF = 0x144;  // XYZRHW | DIFFUSE | TEX1

    explicit CSprite(CY3DVisualContext* context);

    virtual void SetTexture(CTexture* texture);
    virtual CTexture* GetTexture() const { return m_texture; }
    // Index of the new entry, or -1.
    virtual int32_t AddSprite(const int32_t* rect, int32_t x, int32_t y, uint32_t layer, bool visible);
    virtual void RemoveSprite(int32_t index);
    virtual void SetPosition(int32_t index, int32_t x, int32_t y);
    virtual void SetAngles(int32_t index, int32_t a, int32_t b, int32_t c);
    virtual void SetAngle(int32_t index, int32_t c);
    virtual void SetScale(int32_t index, float sx, float sy);
    virtual void SetScale(int32_t index, float s);
    virtual void SetAlpha(int32_t index, float alpha);
    virtual void SetRect(int32_t index, const int32_t* rect);
    virtual void SetColor(int32_t index, int32_t r, int32_t g, int32_t b);
    virtual void SetVisible(int32_t index, bool visible);
    virtual void SetBlendType(uint32_t type) { m_blendType = type; }
    virtual void GetPosition(int32_t index, int32_t* x, int32_t* y) const;
    virtual void GetAngles(int32_t index, int32_t* a, int32_t* b, int32_t* c) const;
    virtual int32_t GetAngle(int32_t index) const;
    virtual float GetScale(int32_t index) const;
    virtual float GetAlpha(int32_t index) const;
    virtual int32_t GetWidth(int32_t index) const;
    virtual int32_t GetHeight(int32_t index) const;
    virtual void GetRect(int32_t index, int32_t* rect) const;
    virtual bool IsVisible(int32_t index) const;
    virtual void GetCenter(int32_t index, int32_t* cx, int32_t* cy) const;
    virtual void SetCenter(int32_t index, int32_t cx, int32_t cy);
    virtual void SetIndexRebuild(bool rebuild);
    virtual void Draw(int32_t firstLayer, int32_t lastLayer);
    // Adds the screen rectangles that Draw over the same layers paints fully opaque: shown
    // entries, unscaled and unturned at full alpha, over a texture without alpha, blended by
    // source alpha.
    void AddOpaqueRects(int32_t firstLayer, int32_t lastLayer, std::vector<ScreenRect>& out) const;
    virtual void ResetCounts();
    virtual void ReleaseBuffers();
    virtual bool RestoreBuffers();
    virtual bool AppendQuad(const SpriteVertex* vertices);
    virtual void FillBuffers(int32_t firstLayer, int32_t lastLayer);
    virtual bool BuildVertices(SpriteEntry* entry);

    uint32_t GetBlendType() const { return m_blendType; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetInUseCount() const { return m_inUse; }
    uint32_t GetVisibleQuadCount() const { return m_visibleQuads; }
    const SpriteEntry* GetEntry(int32_t index) const { return Valid(index) ? &m_entries[index] : nullptr; }
    gfx::VertexBuffer* GetVertexBuffer() const { return m_vertexBuffer; }
    gfx::IndexBuffer* GetIndexBuffer() const { return m_indexBuffer; }

protected:
    ~CSprite() override;

private:
    friend class SpriteMgr;
    bool Setup(uint32_t capacity, uint32_t blendType);
    bool Valid(int32_t index) const { return index >= 0 && uint32_t(index) < m_capacity; }
    SpriteEntry* Entry(int32_t index) { return Valid(index) ? &m_entries[index] : nullptr; }
    void Unlink(SpriteEntry* entry);
    void SetDrawState(CTexture* shown);

    CTexture* m_texture = nullptr;
    gfx::VertexBuffer* m_vertexBuffer = nullptr;
    gfx::IndexBuffer* m_indexBuffer = nullptr;
    uint32_t m_blendType = 0;
    uint32_t m_inUse = 0;
    uint32_t m_visibleQuads = 0;
    uint32_t m_capacity = 0;
    uint32_t m_stride = 0;
    uint32_t m_fvf = 0;
    uint32_t m_appendOffset = 0;
    bool m_indexRebuild = true;
    // Heads of the layers' chains; only layers that hold entries have one (same order as
    // 65536 heads, without their memory).
    std::map<uint32_t, SpriteEntry*> m_layerHeads;
    std::unique_ptr<SpriteEntry[]> m_entries;
    CY3DVisualContext* m_context;
};
