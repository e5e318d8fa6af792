/*
 * Draws text into a bitmap of its own and shows it through one sprite of a batch. Create has to
 * succeed first. DrawText and SetText change only the bitmap; the batch's texture gets the new
 * pixels when Update copies the bitmap to m_rect. Position and visibility go straight to the
 * sprite.
 */
#include "engine/render/TextSurface.h"

#include <algorithm>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

CTextSurface::CTextSurface() = default;

CTextSurface::~CTextSurface() {
    m_bitmap.Release();
    // The index is still -1 when Create failed before AddSprite, so nothing is removed then. The
    // batch is not owned and has to outlive this object.
    if (m_sprite && m_spriteIndex >= 0) m_sprite->RemoveSprite(m_spriteIndex);
}

bool CTextSurface::Create(const TextSurfaceDesc* desc) {
    if (!desc || !desc->sprite) return false;
    m_sprite = desc->sprite;
    m_x = desc->x, m_y = desc->y;
    m_rect = desc->rect;
    m_red = (desc->colour >> 16) & 0xFF, m_green = (desc->colour >> 8) & 0xFF, m_blue = desc->colour & 0xFF;
    m_fontHeight = desc->fontHeight;
    m_fixedPitch = desc->fixedPitch != 0;
    m_shadow = desc->shadow != 0;
    m_hidden = desc->hidden;
    CTexture* texture = m_sprite->GetTexture();
    m_packing = CTextBitmap::PackingFor(texture ? texture->GetFormat() : 0);
    m_width = m_rect.right - m_rect.left;
    m_height = m_rect.bottom - m_rect.top;
    // The extra zero byte ends a face name that fills all 64 bytes.
    char face[sizeof(desc->faceName) + 1] = {};
    std::copy(desc->faceName, desc->faceName + sizeof(desc->faceName), face);
    // The sprite is added last, so a failed bitmap leaves none behind.
    if (!m_bitmap.Create(m_width, m_height, m_fontHeight, m_fixedPitch, face)) return false;
    const int32_t rect[4] = {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom};
    m_spriteIndex = m_sprite->AddSprite(rect, m_x, m_y, uint32_t(desc->layer), m_hidden == 0);
    return true;
}

bool CTextSurface::SetPosition(int32_t x, int32_t y) {
    m_x = x, m_y = y;
    if (m_sprite) m_sprite->SetPosition(m_spriteIndex, x, y);
    return true;
}

void CTextSurface::SetVisible(bool visible) {
    if (m_sprite) m_sprite->SetVisible(m_spriteIndex, visible);
}

bool CTextSurface::Clear() { return m_bitmap.Clear(); }

bool CTextSurface::DrawText(int32_t x, int32_t y, const char* text) {
    return m_bitmap.DrawText(x, y, text, text::MakeColorRef(m_red, m_green, m_blue), m_shadow);
}

bool CTextSurface::SetText(int32_t x, int32_t y, const char* text) {
    Clear();
    return DrawText(x, y, text);
}

bool CTextSurface::Update() {
    m_bitmap.CopyToTexture(m_sprite ? m_sprite->GetTexture() : nullptr, m_packing, m_rect.left, m_rect.top);
    return true;
}
