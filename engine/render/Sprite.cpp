/*
 * Keeps a fixed pool of textured screen rectangles and draws the visible ones of a layer range
 * with a single indexed call. A sprite's pool index is its handle and also fixes the place of its
 * four vertices in the vertex buffer, while chained lists per layer decide the drawing order
 * through the index buffer. Setup has to come before sprites are added. The setters only change
 * the pool entry; Draw turns the entries into vertices, fills both buffers and then sets the
 * device state.
 */
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cstring>

#include "engine/core/DebugLog.h"
#include "engine/core/MathTable.h"
#include "engine/render/ColourByte.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/VertexBuffer.h"

using namespace gfx;

namespace {

constexpr uint32_t kVertexBytesPerEntry = 4 * CSprite::kStride;  // 112
constexpr uint32_t kIndexBytesPerEntry = 6 * sizeof(uint16_t);   // 12
constexpr uint32_t kLockFlags = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;

uint32_t AlphaByte(float alpha) { return TruncatedLowByte(alpha * 255.0f); }

}  // namespace

CSprite::CSprite(CY3DVisualContext* context) : m_context(context) {
    DebugPrint("○ CreateSprite  / ID [0x%08X] / ", uint32_t(reinterpret_cast<uintptr_t>(this)));
}

CSprite::~CSprite() {
    DebugPrint("● ReleaseSprite  / ID [0x%08X]\n", uint32_t(reinterpret_cast<uintptr_t>(this)));
    m_entries.reset();
    if (m_texture) m_texture->Release();
    ReleaseBuffers();
}

// The capacity and vertex format are stored before RestoreBuffers, which reads them. The entries
// are made even when the buffers fail, so false means that nothing can be drawn yet, not that the
// pool is missing.
bool CSprite::Setup(uint32_t capacity, uint32_t blendType) {
    m_inUse = 0;
    m_blendType = blendType;
    m_capacity = capacity;
    m_stride = kStride;
    m_fvf = kFVF;
    bool buffers = RestoreBuffers();
    m_entries.reset(new SpriteEntry[capacity]);
    for (uint32_t i = 0; i < capacity; ++i) m_entries[i].index = i;
    return buffers;
}

// Can be called again at any time after Setup: it touches neither the entries nor the layer lists.
// Buffers in the default pool do not survive a device reset and have to be released before it and
// made again after it. For 100 sprites they take 11200 and 2400 bytes.
bool CSprite::RestoreBuffers() {
    ReleaseBuffers();
    if (m_capacity == 0) return true;
    Device* device = m_context->GetDevice();
    if (!device) return false;
    HRESULT hr = device->CreateVertexBuffer(m_capacity * kVertexBytesPerEntry, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                            m_fvf, D3DPOOL_DEFAULT, &m_vertexBuffer);
    if (FAILED(hr)) m_vertexBuffer = nullptr;
    // The index buffer holds 24 bytes per entry, twice the six indices an entry needs.
    hr = device->CreateIndexBuffer(m_capacity * 24, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                   D3DPOOL_DEFAULT, &m_indexBuffer);
    if (FAILED(hr)) m_indexBuffer = nullptr;
    return m_vertexBuffer && m_indexBuffer;
}

void CSprite::ReleaseBuffers() {
    if (m_vertexBuffer) m_vertexBuffer->Release();
    if (m_indexBuffer) m_indexBuffer->Release();
    m_vertexBuffer = nullptr;
    m_indexBuffer = nullptr;
}

// A null texture, or one not yet created, leaves the batch without a texture.
void CSprite::SetTexture(CTexture* texture) {
    // The new texture is taken before the old one is let go: they may be the same object,
    // held last by this batch.
    CTexture* kept = texture && texture->IsCreated() ? texture : nullptr;
    if (kept) kept->AddRef();
    if (m_texture) m_texture->Release();
    m_texture = kept;
}

// Takes the first free entry and returns its index, or -1 when the pool is full or the input is
// unusable. The index stays valid until RemoveSprite, after which a later sprite may get it.
int32_t CSprite::AddSprite(const int32_t* rect, int32_t x, int32_t y, uint32_t layer, bool visible) {
    if (layer >= kLayers || m_capacity == 0 || !rect) return -1;
    SpriteEntry* entry = nullptr;
    for (uint32_t i = 0; i < m_capacity && !entry; ++i)
        if (m_entries[i].state == SpriteEntry::kFree) entry = &m_entries[i];
    if (!entry) return -1;
    entry->left = rect[0], entry->top = rect[1], entry->right = rect[2], entry->bottom = rect[3];
    entry->x = x, entry->y = y;
    entry->layer = layer;
    entry->angles[0] = entry->angles[1] = entry->angles[2] = 0;
    // The centre is relative to the sprite's top left corner: a rectangle from (10, 20) to (42,
    // 52) gives (16, 16).
    entry->cx = (entry->right - entry->left) / 2;
    entry->cy = (entry->bottom - entry->top) / 2;
    entry->sx = entry->sy = 1.0f;
    entry->alpha = 1.0f;
    entry->colour = 0xFFFFFFFF;
    entry->state = visible ? SpriteEntry::kVisible : SpriteEntry::kHidden;
    entry->next = nullptr;
    // Appending at the tail makes sprites of one layer draw in the order they were added, the
    // newest on top.
    SpriteEntry*& head = m_layerHeads[layer];
    if (!head) {
        head = entry;
    } else {
        SpriteEntry* tail = head;
        while (tail->next) tail = tail->next;
        tail->next = entry;
    }
    ++m_inUse;
    return int32_t(entry->index);
}

void CSprite::Unlink(SpriteEntry* entry) {
    auto found = m_layerHeads.find(entry->layer);
    if (found == m_layerHeads.end()) return;
    if (found->second == entry) {
        found->second = entry->next;
        // An emptied layer leaves the map, so FillBuffers walks only layers that hold sprites.
        if (!found->second) m_layerHeads.erase(found);
        return;
    }
    for (SpriteEntry* e = found->second; e; e = e->next) {
        if (e->next == entry) {
            e->next = entry->next;
            return;
        }
    }
}

void CSprite::RemoveSprite(int32_t index) {
    SpriteEntry* entry = Entry(index);
    if (!entry || entry->state == SpriteEntry::kFree) return;
    entry->state = SpriteEntry::kFree;
    // Unlink still needs the entry's layer and next pointer, so the pointer is cleared only
    // afterwards.
    Unlink(entry);
    entry->next = nullptr;
    --m_inUse;
}

void CSprite::SetPosition(int32_t index, int32_t x, int32_t y) {
    if (SpriteEntry* e = Entry(index)) e->x = x, e->y = y;
}

void CSprite::SetAngles(int32_t index, int32_t a, int32_t b, int32_t c) {
    if (SpriteEntry* e = Entry(index)) e->angles[0] = a, e->angles[1] = b, e->angles[2] = c;
}

void CSprite::SetAngle(int32_t index, int32_t c) {
    if (SpriteEntry* e = Entry(index)) e->angles[2] = c;
}

void CSprite::SetScale(int32_t index, float sx, float sy) {
    if (SpriteEntry* e = Entry(index)) e->sx = sx, e->sy = sy;
}

void CSprite::SetScale(int32_t index, float s) { SetScale(index, s, s); }

void CSprite::SetAlpha(int32_t index, float alpha) {
    if (SpriteEntry* e = Entry(index)) {
        e->alpha = alpha;
        // Replaces only the top byte of the colour. The float is kept as well, because SetColor
        // rebuilds that byte from it.
        e->colour = (AlphaByte(alpha) << 24) | (e->colour & 0x00FFFFFF);
    }
}

void CSprite::SetRect(int32_t index, const int32_t* rect) {
    SpriteEntry* e = Entry(index);
    // The centre is not recomputed; a rectangle of another size keeps the old pivot until
    // SetCenter is called.
    if (e && rect) e->left = rect[0], e->top = rect[1], e->right = rect[2], e->bottom = rect[3];
}

void CSprite::SetColor(int32_t index, int32_t r, int32_t g, int32_t b) {
    // Packs alpha, red, green and blue from the top byte down: (255, 128, 0) at alpha 1 gives
    // 0xFFFF8000. Each part keeps only its low 8 bits, so 256 becomes 0.
    if (SpriteEntry* e = Entry(index))
        e->colour = AlphaByte(e->alpha) << 24 | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
}

void CSprite::SetVisible(int32_t index, bool visible) {
    SpriteEntry* e = Entry(index);
    if (e && e->state != SpriteEntry::kFree) e->state = visible ? SpriteEntry::kVisible : SpriteEntry::kHidden;
}

void CSprite::GetPosition(int32_t index, int32_t* x, int32_t* y) const {
    const SpriteEntry* e = GetEntry(index);
    // Writes nothing unless both pointers are given, unlike GetAngles, which takes each one alone
    // and writes 0 for a missing entry.
    if (e && x && y) *x = e->x, *y = e->y;
}

void CSprite::GetAngles(int32_t index, int32_t* a, int32_t* b, int32_t* c) const {
    const SpriteEntry* e = GetEntry(index);
    if (a) *a = e ? e->angles[0] : 0;
    if (b) *b = e ? e->angles[1] : 0;
    if (c) *c = e ? e->angles[2] : 0;
}

int32_t CSprite::GetAngle(int32_t index) const {
    const SpriteEntry* e = GetEntry(index);
    return e ? e->angles[2] : 0;
}

float CSprite::GetScale(int32_t index) const {
    const SpriteEntry* e = GetEntry(index);
    // Only the horizontal scale is reported, even when the two differ.
    return e ? e->sx : 0.0f;
}

float CSprite::GetAlpha(int32_t index) const {
    const SpriteEntry* e = GetEntry(index);
    return e ? e->alpha : 0.0f;
}

int32_t CSprite::GetWidth(int32_t index) const {
    const SpriteEntry* e = GetEntry(index);
    return e ? e->right - e->left : 0;
}

int32_t CSprite::GetHeight(int32_t index) const {
    const SpriteEntry* e = GetEntry(index);
    return e ? e->bottom - e->top : 0;
}

void CSprite::GetRect(int32_t index, int32_t* rect) const {
    const SpriteEntry* e = GetEntry(index);
    if (e && rect) rect[0] = e->left, rect[1] = e->top, rect[2] = e->right, rect[3] = e->bottom;
}

bool CSprite::IsVisible(int32_t index) const {
    const SpriteEntry* e = GetEntry(index);
    return e && e->state == SpriteEntry::kVisible;
}

void CSprite::GetCenter(int32_t index, int32_t* cx, int32_t* cy) const {
    const SpriteEntry* e = GetEntry(index);
    if (!e) return;
    if (cx) *cx = e->cx;
    if (cy) *cy = e->cy;
}

void CSprite::SetCenter(int32_t index, int32_t cx, int32_t cy) {
    if (SpriteEntry* e = Entry(index)) e->cx = cx, e->cy = cy;
}

void CSprite::SetIndexRebuild(bool rebuild) {
    m_indexRebuild = rebuild;
    ResetCounts();
}

void CSprite::ResetCounts() {
    m_appendOffset = 0;
    m_inUse = 0;
}

// Scales the corners about the centre, turns them by the third angle and moves them to the screen.
// A 32 by 32 sprite at (100, 50) with centre (16, 16) has its pivot at (116, 66); at scale 2 its
// first corner goes from (-16, -16) to (-32, -32) and, with a pixel bias of -0.5, ends at (83,
// 33).
bool CSprite::BuildVertices(SpriteEntry* e) {
    TextureMgr* manager = m_context->GetTextureMgr();
    float uvBias = manager ? manager->GetUVBias() : 0.0f, pixelBias = manager ? manager->GetPixelBias() : -0.5f;
    // Layers 0 to 65535 map to depths from 0 to just below 1; layer 32768 gives 0.5.
    float z = float(e->layer) * (1.0f / 65536.0f);
    float uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;
    if (m_texture) {
        float iw = m_texture->GetInvWidth(), ih = m_texture->GetInvHeight();
        // The bias moves all four edges inwards, so that filtering takes less from neighbouring
        // images in the texture.
        uLeft = (float(e->left) + uvBias) * iw, vTop = (float(e->top) + uvBias) * ih;
        uRight = (float(e->right) - uvBias) * iw, vBottom = (float(e->bottom) - uvBias) * ih;
    }
    float w = float(e->right - e->left), h = float(e->bottom - e->top);
    float px = float(e->x + e->cx), py = float(e->y + e->cy);
    float x = float(e->x), y = float(e->y);
    float d[4][2] = {{x - px, y - py}, {x + w - px, y - py}, {x + w - px, y + h - py}, {x - px, y + h - py}};
    const float uv[4][2] = {{uLeft, vTop}, {uRight, vTop}, {uRight, vBottom}, {uLeft, vBottom}};
    float s = 0, c = 1;
    if (e->angles[2] != 0) s = GetSin(e->angles[2]), c = GetCos(e->angles[2]);
    for (int i = 0; i < 4; ++i) {
        // Scaling comes before turning, so it acts along the sprite's own axes and a turned sprite
        // is not skewed.
        float dx = d[i][0] * e->sx, dy = d[i][1] * e->sy;
        if (e->angles[2] != 0) {
            float rx = dx * c - dy * s, ry = dx * s + dy * c;
            dx = rx, dy = ry;
        }
        SpriteVertex& v = e->vertices[i];
        v.x = pixelBias * e->sx + dx + px;
        v.y = pixelBias * e->sy + dy + py;
        v.z = z;
        v.rhw = 1.0f;
        v.diffuse = e->colour;
        v.u = uv[i][0];
        v.v = uv[i][1];
    }
    return true;
}

// Writes four ready-made screen vertices after those appended before. Draw sets the offset back to
// 0 and fills the same buffer from its start, so appended quads do not outlast it. A buffer for
// two sprites has 224 bytes: offsets 0 and 112 fit, and a third quad is refused.
bool CSprite::AppendQuad(const SpriteVertex* vertices) {
    if (!vertices || !m_vertexBuffer || m_appendOffset + kVertexBytesPerEntry > m_vertexBuffer->GetLength()) return false;
    float pixelBias = m_context->GetTextureMgr() ? m_context->GetTextureMgr()->GetPixelBias() : -0.5f;
    void* data = nullptr;
    if (FAILED(m_vertexBuffer->Lock(m_appendOffset, kVertexBytesPerEntry, &data, D3DLOCK_NOOVERWRITE))) return false;
    // The bias is added to a local copy, which leaves the caller's vertices as they were.
    SpriteVertex quad[4];
    std::memcpy(quad, vertices, sizeof(quad));
    for (SpriteVertex& v : quad) v.x += pixelBias, v.y += pixelBias;
    std::memcpy(data, quad, sizeof(quad));
    m_vertexBuffer->Unlock();
    m_appendOffset += kVertexBytesPerEntry;
    return true;
}

void CSprite::FillBuffers(int32_t firstLayer, int32_t lastLayer) {
    void* data = nullptr;
    if (m_vertexBuffer && SUCCEEDED(m_vertexBuffer->Lock(0, m_capacity * kVertexBytesPerEntry, &data, kLockFlags))) {
        // Hidden and free entries are copied too, so that entry i always starts at vertex 4 * i,
        // as the indices expect.
        for (uint32_t i = 0; i < m_capacity; ++i)
            std::memcpy(static_cast<uint8_t*>(data) + i * kVertexBytesPerEntry, m_entries[i].vertices, kVertexBytesPerEntry);
        m_vertexBuffer->Unlock();
    }
    // Without a rebuild the old indices and quad count stay in use: moved sprites follow, but
    // changes of visibility or layer range do not show.
    if (!m_indexRebuild) return;
    // Reset before the lock, so that a failed lock leaves Draw with nothing to draw instead of an
    // old count.
    m_visibleQuads = 0;
    if (!m_indexBuffer || FAILED(m_indexBuffer->Lock(0, 0, &data, kLockFlags))) return;
    auto* indices = static_cast<uint16_t*>(data);
    // Layers outside 0..65535 hold nothing.
    int64_t first = std::max<int64_t>(firstLayer, 0), last = std::min<int64_t>(lastLayer, kLayers - 1);
    // Also guards the casts below: a last layer of -1 would become the largest unsigned number and
    // select every layer.
    if (last >= first) {
        auto begin = m_layerHeads.lower_bound(uint32_t(first)), end = m_layerHeads.upper_bound(uint32_t(last));
        // Goes from the highest layer to the lowest, so that low layers are drawn last and cover
        // the others.
        for (auto layer = std::make_reverse_iterator(end); layer != std::make_reverse_iterator(begin); ++layer) {
            for (SpriteEntry* e = layer->second; e; e = e->next) {
                if (e->state != SpriteEntry::kVisible) continue;
                // Entry 2 gives the triangles 8, 9, 11 and 9, 10, 11. Indices of 16 bits reach up
                // to entry 16383, whose last vertex is 65535.
                uint16_t k = uint16_t(e->index * 4);
                const uint16_t quad[6] = {k, uint16_t(k + 1), uint16_t(k + 3), uint16_t(k + 1), uint16_t(k + 2),
                                          uint16_t(k + 3)};
                std::memcpy(indices + size_t(m_visibleQuads) * 6, quad, sizeof(quad));
                ++m_visibleQuads;
            }
        }
    }
    m_indexBuffer->Unlock();
}

void CSprite::SetDrawState(CTexture* shown) {
    Device* device = m_context->GetDevice();
    device->SetVertexShader(nullptr);
    device->SetFVF(m_fvf);
    m_context->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Colour comes from the texture alone, while alpha is the texture's multiplied by the
    // sprite's.
    m_context->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_context->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_context->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_context->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_context->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // A mesh drawn before may leave an atlas step's texture transform on.
    m_context->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    m_context->SetTexture(0, shown);
}

// Appends the screen rectangles that the batch covers completely. Anything that could let the
// background through or make the shape differ from its rectangle rules a sprite out: texture
// alpha, a blend type above 1, scaling, turning, or an alpha byte below 255.
void CSprite::AddOpaqueRects(int32_t firstLayer, int32_t lastLayer, std::vector<ScreenRect>& out) const {
    if (!m_texture || m_texture->HasAlpha() || m_blendType > 1) return;
    for (uint32_t i = 0; i < m_capacity; ++i) {
        const SpriteEntry& e = m_entries[i];
        const bool plain = e.sx == 1.0f && e.sy == 1.0f && e.angles[2] == 0 && e.colour >> 24 == 0xFF;
        // The layer is widened to a signed 64-bit number, so a negative first layer compares
        // correctly.
        const bool drawn =
            e.state == SpriteEntry::kVisible && int64_t(e.layer) >= firstLayer && int64_t(e.layer) <= lastLayer;
        if (plain && drawn && e.right > e.left && e.bottom > e.top)
            out.push_back({e.x, e.y, e.x + e.right - e.left, e.y + e.bottom - e.top});
    }
}

void CSprite::Draw(int32_t firstLayer, int32_t lastLayer) {
    if (m_inUse == 0) return;
    m_appendOffset = 0;
    // Vertices are built for visible sprites of all layers; the range only limits which indices
    // FillBuffers writes.
    for (uint32_t i = 0; i < m_capacity; ++i)
        if (m_entries[i].state == SpriteEntry::kVisible) BuildVertices(&m_entries[i]);
    FillBuffers(firstLayer, lastLayer);
    if (m_visibleQuads == 0 || !m_vertexBuffer || !m_indexBuffer) return;
    SetDrawState(m_texture);
    Device* device = m_context->GetDevice();
    // This type opens its own 2D section, which the End2D at the end must close, and blends with
    // mode 2 inside it.
    if (m_blendType == 3) {
        m_context->Begin2D(3);
        m_context->SetBlendMode(2);
    } else {
        m_context->SetBlendMode(m_blendType);
    }
    // Bound through the context, so that its stream and index caches stay true.
    m_context->SetStreamSource(m_vertexBuffer, m_stride);
    m_context->SetIndices(m_indexBuffer);
    // The vertex range spans the whole pool, because a visible sprite can sit at any index. With a
    // capacity of 100 and 3 visible sprites that is 400 vertices and 6 triangles.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * m_capacity, 0, 2 * m_visibleQuads);
    m_context->AddTriangleCount(2 * m_visibleQuads);
    if (m_blendType == 3) m_context->End2D();
}
