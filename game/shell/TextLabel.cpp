/*
 * Draws text into a bitmap of its own and copies that bitmap into the sprite's texture, where a
 * sprite cell shows it. Drawing, clearing and filling touch only the bitmap, so UpdateTexture has
 * to follow before a change can be seen. Create comes first: it fixes the bitmap's size, the pixel
 * packing and the cell that the other calls use. Position, scale, alpha and visibility go straight
 * to the cell and need no new copy.
 */
#include "game/shell/TextLabel.h"

#include <algorithm>

#include "engine/core/DebugLog.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "platform/encoding/Encoding.h"

CTextLabel::CTextLabel() = default;

CTextLabel::~CTextLabel() { Release(); }

bool CTextLabel::Create(const TextLabelDesc& desc) {
    if (!desc.sprite) return false;
    m_displayMode = desc.displayMode;
    m_sprite = desc.sprite;
    m_x = desc.x, m_y = desc.y;
    m_rect = desc.rect;
    // The colour is 0xRRGGBB: 0xFF8040 splits into 255, 128 and 64.
    m_red = int32_t(desc.colour >> 16 & 0xFF), m_green = int32_t(desc.colour >> 8 & 0xFF),
    m_blue = int32_t(desc.colour & 0xFF);
    m_fontHeight = desc.fontHeight;
    m_fixedPitch = desc.fixedPitch != 0;
    m_secondFlag = desc.secondFlag;
    m_shadow = desc.shadow != 0;
    CTexture* texture = m_sprite->GetTexture();
    m_packing = CTextBitmap::PackingFor(texture ? texture->GetFormat() : 0);
    // This size is also the upper limit for later source rectangles, since the bitmap is created
    // once with it.
    m_width = m_rect.right - m_rect.left;
    m_height = m_rect.bottom - m_rect.top;
    // The extra zero byte ends the name even when it fills the whole field.
    char face[sizeof(desc.faceName) + 1] = {};
    std::copy(desc.faceName, desc.faceName + sizeof(desc.faceName), face);
    if (!m_bitmap.Create(m_width, m_height, m_fontHeight, m_fixedPitch, face)) return false;
    m_bitmap.SetTextColor(text::MakeColorRef(uint32_t(m_red), uint32_t(m_green), uint32_t(m_blue)));
    const int32_t rect[4] = {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom};
    m_cell = m_sprite->AddSprite(rect, m_x, m_y, uint32_t(desc.layer), m_displayMode == 0);
    return true;
}

void CTextLabel::Release() { m_bitmap.Release(); }

bool CTextLabel::SetHidden(int32_t displayMode) {
    m_displayMode = displayMode;
    if (m_sprite) m_sprite->SetVisible(m_cell, displayMode == 0);
    return true;
}

// Changes the cell alone and leaves m_displayMode as it was, unlike SetHidden.
bool CTextLabel::Show(bool show) {
    if (m_sprite) m_sprite->SetVisible(m_cell, show);
    return true;
}

bool CTextLabel::SetPosition(int32_t x, int32_t y) {
    m_x = x, m_y = y;
    if (m_sprite) m_sprite->SetPosition(m_cell, x, y);
    return true;
}

void CTextLabel::GetPosition(int32_t* x, int32_t* y) const {
    if (x) *x = m_x;
    if (y) *y = m_y;
}

bool CTextLabel::SetSourceRect(const gfx::RECT& rect) {
    // Compared with the size from Create, which stays as it is: a 128x32 label can go down to
    // 64x32 and back up. After a move to another place in the texture, UpdateTexture is needed to
    // put the text there.
    if (rect.bottom - rect.top > m_height || rect.right - rect.left > m_width) return false;
    m_rect = rect;
    const int32_t cell[4] = {rect.left, rect.top, rect.right, rect.bottom};
    if (m_sprite) m_sprite->SetRect(m_cell, cell);
    return true;
}

void CTextLabel::GetSourceRect(gfx::RECT* rect) const {
    if (rect) *rect = m_rect;
}

bool CTextLabel::Clear() { return m_bitmap.Clear(); }

bool CTextLabel::ClearRect(gfx::RECT* r) {
    if (!r) return false;
    // The clipped values are written back to the caller, even when the call then fails. On a
    // 128x32 label, -5..300 across becomes 0..128, while a rectangle starting at 200 ends up with
    // right before left and is refused.
    r->left = std::max(r->left, 0), r->top = std::max(r->top, 0);
    r->right = std::min(r->right, m_width), r->bottom = std::min(r->bottom, m_height);
    if (r->right < r->left || r->bottom < r->top) return false;
    m_bitmap.ClearArea(r->left, r->top, r->right, r->bottom);
    return true;
}

bool CTextLabel::DrawText(int32_t x, int32_t y, const char* text) {
    // Measuring costs time and serves only the log, so it is skipped when nobody listens. The
    // drawing is the same either way.
    if (DebugLog.HasListener()) ReportOverflow(x, y, text);
    return m_bitmap.DrawText(x, y, text, text::MakeColorRef(uint32_t(m_red), uint32_t(m_green), uint32_t(m_blue)),
                             m_shadow);
}

// A text whose cell reaches past the label's area is cut where the area ends: the debug log
// names it, so that a screen or a data file whose words do not fit is seen.
void CTextLabel::ReportOverflow(int32_t x, int32_t y, const char* text) {
    text::TextSize size{};
    if (!text || !*text || !m_bitmap.GetTextExtent(text, &size)) return;
    // At x 10 a text 120 wide reaches 130 and is reported for a 128 wide area; at x 8 it just
    // fits.
    if (x >= 0 && y >= 0 && x + size.cx <= m_width && y + size.cy <= m_height) return;
    DebugPrint("Text label: \"%s\" at %d,%d is %dx%d, past its %dx%d area", platform::Cp932ToUtf8(text).c_str(), x, y,
               size.cx, size.cy, m_width, m_height);
}

bool CTextLabel::SetText(int32_t x, int32_t y, const char* text) {
    // DrawText adds to what the bitmap already holds, so the old text has to be cleared first.
    Clear();
    return DrawText(x, y, text);
}

bool CTextLabel::UpdateTexture() {
    // The target is the rectangle's top left corner in the texture, the same place the cell reads
    // from.
    return m_bitmap.CopyToTexture(m_sprite ? m_sprite->GetTexture() : nullptr, m_packing, m_rect.left, m_rect.top);
}

// Applies to later drawing and filling; pixels already in the bitmap keep their colour.
bool CTextLabel::SetColor(int32_t red, int32_t green, int32_t blue) {
    m_red = red, m_green = green, m_blue = blue;
    return true;
}

bool CTextLabel::SetScale(float sx, float sy) {
    if (m_sprite) m_sprite->SetScale(m_cell, sx, sy);
    return true;
}

bool CTextLabel::SetAlpha(float alpha) {
    if (m_sprite) m_sprite->SetAlpha(m_cell, alpha);
    return true;
}

void CTextLabel::GetCenter(int32_t* x, int32_t* y) const {
    if (m_sprite) m_sprite->GetCenter(m_cell, x, y);
}

void CTextLabel::SetCenter(int32_t x, int32_t y) {
    if (m_sprite) m_sprite->SetCenter(m_cell, x, y);
}

void CTextLabel::GetTextExtent(const char* text, text::TextSize* size) {
    if (text && size) m_bitmap.GetTextExtent(text, size);
}

bool CTextLabel::FillRect(const gfx::RECT& rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
    // Packed as 0xRRGGBB, with the top byte zero: 255, 128, 64 gives 0x00FF8040. The masks keep a
    // component above 255 from spilling into its neighbour.
    const uint32_t pixel = (uint32_t(m_red) & 0xFF) << 16 | (uint32_t(m_green) & 0xFF) << 8 | (uint32_t(m_blue) & 0xFF);
    m_bitmap.FillArea(rect.left, rect.top, rect.right, rect.bottom, pixel);
    return true;
}
