#include "engine/render/TextSurface.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

CTextSurface::CTextSurface() = default;

CTextSurface::~CTextSurface() {
    m_bitmap.Release();
    if (m_sprite && m_spriteIndex >= 0) m_sprite->RemoveSprite(m_spriteIndex);
}

bool CTextSurface::Create(const TextSurfaceDesc* desc) {
    if (!desc || !desc->sprite) return false;
    m_sprite = desc->sprite;
    m_x = desc->x, m_y = desc->y;
    m_rect = desc->rect;
    m_shown = m_rect;
    m_red = (desc->colour >> 16) & 0xFF, m_green = (desc->colour >> 8) & 0xFF, m_blue = desc->colour & 0xFF;
    m_fontHeight = desc->fontHeight;
    m_fixedPitch = desc->fixedPitch != 0;
    m_shadow = desc->shadow != 0;
    m_hidden = desc->hidden;
    CTexture* texture = m_sprite->GetTexture();
    m_packing = CTextBitmap::PackingFor(texture ? texture->GetFormat() : 0);
    m_width = m_rect.right - m_rect.left;
    m_height = m_rect.bottom - m_rect.top;
    char face[sizeof(desc->faceName) + 1] = {};
    std::copy(desc->faceName, desc->faceName + sizeof(desc->faceName), face);
    if (!m_bitmap.Create(m_width, m_height, m_fontHeight, m_fixedPitch, face)) return false;
    const int32_t rect[4] = {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom};
    m_spriteIndex = m_sprite->AddSprite(rect, m_x, m_y, uint32_t(desc->layer), m_hidden == 0);
    return true;
}

bool CTextSurface::SetPosition(int32_t x, int32_t y) {
    m_x = x, m_y = y;
    PlaceSprite();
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
    CTexture* texture = m_sprite ? m_sprite->GetTexture() : nullptr;
    m_bitmap.CopyToTexture(texture, m_packing, m_rect.left, m_rect.top);
    m_shown = ReachedArea(texture);
    PlaceSprite();
    return true;
}

gfx::RECT CTextSurface::ReachedArea(CTexture* texture) const {
    // Without an alpha channel (X1R5G5B5's top bit is not one) every texel is opaque.
    const uint32_t format = texture ? texture->GetFormat() : 0;
    const uint32_t alpha = m_packing.mask[3];
    void* bits = nullptr;
    int32_t pitch = 0;
    if ((format != gfx::D3DFMT_A8R8G8B8 && format != gfx::D3DFMT_A4R4G4B4) || alpha == 0 ||
        m_packing.bytesPerPixel == 0 || !texture->Lock(&bits, &pitch) || !bits) {
        if (texture) texture->Unlock();
        return m_rect;
    }
    // Texels just outside the rectangle (a neighbour's) reach into it as well.
    const int32_t left = std::max(m_rect.left - kFilterReach, 0);
    const int32_t right = std::min(m_rect.right + kFilterReach, texture->GetWidth());
    const int32_t top = std::max(m_rect.top - kFilterReach, 0);
    const int32_t bottom = std::min(m_rect.bottom + kFilterReach, texture->GetHeight());
    gfx::RECT ink = {right, bottom, left, top};
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(bits) + ptrdiff_t(y) * pitch;
        for (int32_t x = left; x < right; ++x) {
            uint32_t texel = 0;
            std::memcpy(&texel, row + size_t(x) * m_packing.bytesPerPixel, m_packing.bytesPerPixel);
            if (!(texel & alpha)) continue;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x + 1);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y + 1);
        }
    }
    texture->Unlock();
    const gfx::RECT shown = {std::max(ink.left - kFilterReach, m_rect.left), std::max(ink.top - kFilterReach, m_rect.top),
                             std::min(ink.right + kFilterReach, m_rect.right),
                             std::min(ink.bottom + kFilterReach, m_rect.bottom)};
    if (shown.left >= shown.right || shown.top >= shown.bottom) return {m_rect.left, m_rect.top, m_rect.left, m_rect.top};
    return shown;
}

void CTextSurface::PlaceSprite() {
    if (!m_sprite) return;
    const int32_t rect[4] = {m_shown.left, m_shown.top, m_shown.right, m_shown.bottom};
    m_sprite->SetRect(m_spriteIndex, rect);
    m_sprite->SetPosition(m_spriteIndex, m_x + m_shown.left - m_rect.left, m_y + m_shown.top - m_rect.top);
}
