/*
 * Draws text with a font into a 32-bit bitmap in memory, then converts the pixels to a texture's
 * format. Create must succeed before there is anything to draw on; it selects the font and the
 * bitmap into the drawing context that DrawText uses. PackingFor turns a texture format into
 * shifts, divisors and masks, and CopyToTexture locks the texture and lets CopyTo apply them pixel
 * by pixel.
 */
#include "engine/render/TextBitmap.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Texture.h"
#include "platform/text/DibSection.h"
#include "platform/text/Font.h"

using namespace gfx;

CTextBitmap::CTextBitmap() = default;
CTextBitmap::~CTextBitmap() { Release(); }

// Slots 0 to 3 stand for red, green, blue and alpha. A divisor cuts an 8-bit channel to the
// format's width before the shift: red 255 in R5G6B5 gives 255 / 8 = 31, and 31 << 11 is 0xF800. A
// format outside the switch leaves the packing at its defaults.
CTextBitmap::Packing CTextBitmap::PackingFor(uint32_t format) {
    Packing p;
    auto set = [&p](int i, int32_t shift, int32_t divisor, uint32_t mask) {
        p.shift[i] = shift, p.divisor[i] = divisor, p.mask[i] = mask;
    };
    switch (format) {
        case D3DFMT_A8R8G8B8:
            set(0, 16, 1, 0xFF0000), set(1, 8, 1, 0xFF00), set(2, 0, 1, 0xFF), set(3, 24, 1, 0xFF000000);
            p.bytesPerPixel = 4;
            break;
        case D3DFMT_R5G6B5:
            set(0, 11, 8, 0xF800), set(1, 5, 4, 0x7E0), set(2, 0, 8, 0x1F), set(3, 0, 1, 0);
            p.bytesPerPixel = 2;
            break;
        case D3DFMT_X1R5G5B5:
            set(0, 10, 8, 0x7C00), set(1, 5, 8, 0x3E0), set(2, 0, 8, 0x1F), set(3, 15, 1, 0x8000);
            p.bytesPerPixel = 2;
            break;
        case D3DFMT_A4R4G4B4:
            set(0, 8, 16, 0xF00), set(1, 4, 16, 0xF0), set(2, 0, 16, 0xF), set(3, 12, 1, 0xF000);
            p.bytesPerPixel = 2;
            break;
        default:
            break;
    }
    return p;
}

bool CTextBitmap::Create(int32_t width, int32_t height, int32_t fontHeight, bool fixedPitch, const char* faceName) {
    // Lets Create be called again on a live object: the old font and bitmap are deselected and
    // freed before new ones are made.
    Release();
    text::FontRequest request;
    request.height = fontHeight;
    request.weight = text::FW_THIN;
    request.charSet = text::SHIFTJIS_CHARSET;
    request.quality = text::PROOF_QUALITY;
    request.pitchAndFamily = fixedPitch ? (text::FIXED_PITCH | text::FF_MODERN) : text::VARIABLE_PITCH;
    request.faceName = faceName ? faceName : "";
    m_font = text::Font::Create(request);
    m_dc.SelectFont(m_font.get());
    // A positive height: the bitmap is bottom-up.
    m_dib = text::DibSection::Create(width, height);
    // The size is still 0 here from Release, and Pixel, FillArea and CopyTo all test m_dib, so
    // they do nothing after a failure.
    if (!m_dib) return false;
    m_width = width;
    m_height = height;
    m_dc.SelectBitmap(m_dib.get());
    Clear();
    m_dc.SetTextColor(0xFFFFFF);
    return true;
}

void CTextBitmap::Release() {
    // The context was given raw pointers, so both are taken back before the objects behind them
    // are freed.
    m_dc.SelectBitmap(nullptr);
    m_dc.SelectFont(nullptr);
    m_dib.reset();
    m_font.reset();
    m_width = m_height = 0;
}

uint32_t CTextBitmap::Pixel(int32_t x, int32_t y) const {
    if (!m_dib || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return m_dib->Line(y)[x];
}

bool CTextBitmap::Clear() {
    // Every pixel gets the same value, so the memory is filled in one run whatever the row order.
    if (m_dib) std::fill(m_dib->Bits(), m_dib->Bits() + size_t(m_width) * m_height, 0u);
    return true;
}

void CTextBitmap::ClearArea(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    FillArea(left, top, right, bottom, 0);
}

void CTextBitmap::FillArea(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t pixel) {
    if (!m_dib) return;
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, m_width), bottom = std::min(bottom, m_height);
    // Clipping can leave an inverted range, which paints nothing: columns 50 to 80 on a bitmap 40
    // wide become 50 to 40, and std::fill must not be given that.
    for (int32_t y = top; y < bottom; ++y)
        if (right > left) std::fill(m_dib->Line(y) + left, m_dib->Line(y) + right, pixel);
}

bool CTextBitmap::DrawText(int32_t x, int32_t y, const char* text, text::COLORREF colour, bool shadow) {
    if (!text) return true;
    // The length counts bytes, so a two-byte Shift-JIS character counts as two.
    int32_t length = int32_t(std::strlen(text));
    if (shadow) {
        // The shadow goes first, one pixel right and down, so that the text drawn next covers it
        // where they overlap.
        m_dc.SetTextColor(kShadowColour);
        m_dc.TextOut(x + 1, y + 1, text, length);
    }
    m_dc.SetTextColor(colour);
    m_dc.TextOut(x, y, text, length);
    return true;
}

bool CTextBitmap::GetTextExtent(const char* text, text::TextSize* size) {
    return text && size && m_dc.GetTextExtent(text, int32_t(std::strlen(text)), size);
}

void CTextBitmap::CopyTo(const Packing& p, uint8_t* bits, int32_t pitch, int32_t textureWidth, int32_t textureHeight,
                         int32_t left, int32_t top) const {
    if (!m_dib || !bits || p.bytesPerPixel == 0) return;
    for (int32_t i = 0; i < m_height; ++i) {
        int32_t ty = top + i;
        // Rows outside the texture are skipped one by one, so a partly visible bitmap keeps its
        // alignment: with top -3, picture row 3 lands on texture row 0.
        if (ty < 0 || ty >= textureHeight) continue;
        // Bitmap memory is bottom-up: picture row i is memory row height - 1 - i.
        const uint32_t* source = m_dib->Bits() + size_t(m_height - 1 - i) * m_width;
        uint8_t* row = bits + ptrdiff_t(ty) * pitch;
        for (int32_t j = 0; j < m_width; ++j) {
            int32_t tx = left + j;
            if (tx < 0 || tx >= textureWidth) continue;
            uint32_t pixel = source[j];
            // Any non-zero pixel gets the full alpha mask and a zero pixel gets none, so pure
            // black counts as background and comes out transparent where the format has alpha.
            uint32_t value = pixel ? p.mask[3] : 0;
            const uint32_t channel[3] = {pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF};
            // No mask is needed, as the division already makes each channel fit. In A4R4G4B4 the
            // pixel 0xFF8000 gives 15 << 8, 8 << 4 and 0, which with alpha 0xF000 makes 0xFF80.
            for (int c = 0; c < 3; ++c) value |= (channel[c] / uint32_t(p.divisor[c])) << p.shift[c];
            // Four-byte values are copied whole; two-byte values are stored low byte first, so
            // 0xFF80 becomes 80 FF.
            if (p.bytesPerPixel == 4)
                std::memcpy(row + size_t(tx) * 4, &value, 4);
            else
                row[size_t(tx) * 2] = uint8_t(value), row[size_t(tx) * 2 + 1] = uint8_t(value >> 8);
        }
    }
}

bool CTextBitmap::CopyToTexture(CTexture* texture, const Packing& packing, int32_t left, int32_t top) const {
    void* bits = nullptr;
    int32_t pitch = 0;
    if (!texture) return false;
    if (!texture->Lock(&bits, &pitch) || !bits) {
        // Unlock also follows a lock that failed or gave no memory, so both ways out after the
        // attempt end with it.
        texture->Unlock();
        return false;
    }
    CopyTo(packing, static_cast<uint8_t*>(bits), pitch, texture->GetWidth(), texture->GetHeight(), left, top);
    texture->Unlock();
    // Runs after the lock is given back, and only when the copy step was reached.
    texture->UpdateFromBackup();
    return true;
}
