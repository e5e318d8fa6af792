#pragma once
// The drawing side shared by text surfaces and text labels: a GDI-like font, a memory
// device context and a 32-bit bottom-up bitmap of the text area, and the packing of its
// pixels into a rectangle of a texture. Non-empty pixels become opaque, empty ones
// transparent.
#include <cstdint>
#include <memory>

#include "platform/gfx/D3D9Types.h"
#include "platform/text/MemoryDC.h"

class CTexture;

namespace text {
class DibSection;
class Font;
}  // namespace text

class CTextBitmap {
public:
    static constexpr text::COLORREF kShadowColour = 0x080808;

    // Per channel (red, green, blue, alpha): the 8-bit value is divided by the divisor and
    // shifted left; the alpha mask is ORed in for non-empty pixels.
    struct Packing {
        int32_t shift[4] = {};
        int32_t divisor[4] = {};
        uint32_t mask[4] = {};
        uint32_t bytesPerPixel = 0;  // 0: a format nothing is copied into
    };
    static Packing PackingFor(uint32_t textureFormat);

    CTextBitmap();
    ~CTextBitmap();
    CTextBitmap(const CTextBitmap&) = delete;
    CTextBitmap& operator=(const CTextBitmap&) = delete;

    // Font (height, thin weight, Shift-JIS, proof quality, fixed or variable pitch, face) and
    // a bitmap of width x height; false when the bitmap cannot be made.
    bool Create(int32_t width, int32_t height, int32_t fontHeight, bool fixedPitch, const char* faceName);
    void Release();

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool IsCreated() const { return m_dib != nullptr; }
    // Pixel (x, y) counted from the top left; 0 when outside.
    uint32_t Pixel(int32_t x, int32_t y) const;

    void SetTextColor(text::COLORREF colour) { m_dc.SetTextColor(colour); }
    bool Clear();
    // Clears rows top..bottom-1, columns left..right-1 (label pixels from the top left).
    void ClearArea(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Sets that area to one 0x00RRGGBB pixel value (clipped to the bitmap).
    void FillArea(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t pixel);
    // With shadow, first in the shadow colour one pixel right and down, then in `colour`.
    bool DrawText(int32_t x, int32_t y, const char* text, text::COLORREF colour, bool shadow);
    bool GetTextExtent(const char* text, text::TextSize* size);

    // Writes the bitmap into the locked texture bits at (left, top); pixels that fall
    // outside the texture's width x height are left out.
    void CopyTo(const Packing& packing, uint8_t* bits, int32_t pitch, int32_t textureWidth, int32_t textureHeight,
                int32_t left, int32_t top) const;
    // Locks the texture, copies the bitmap to (left, top), unlocks it and updates the device
    // texture from its system-memory copy; false when the texture cannot be locked.
    bool CopyToTexture(CTexture* texture, const Packing& packing, int32_t left, int32_t top) const;

private:
    std::unique_ptr<text::Font> m_font;
    std::unique_ptr<text::DibSection> m_dib;
    text::MemoryDC m_dc;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
