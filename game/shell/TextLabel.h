#pragma once
// A text label of the menu screens: Shift-JIS text drawn with a GDI-like font into a bitmap
// of its own and copied, on request, into the label's area of a sprite batch's texture,
// where one cell of the batch shows it.
#include <cstdint>

#include "engine/render/TextBitmap.h"
#include "platform/gfx/D3D9Types.h"

class CSprite;

struct TextLabelDesc {
    CSprite* sprite = nullptr;  // required
    int32_t x = 0, y = 0;
    int32_t layer = 0;
    gfx::RECT rect = {};  // the label's area of the texture, and the cell's source rectangle
    int32_t fontHeight = 0;
    uint32_t colour = 0;  // 0xRRGGBB
    char faceName[64] = {};  // Shift-JIS
    uint8_t fixedPitch = 0;
    uint8_t secondFlag = 0;  // kept, not used
    uint8_t shadow = 0;
    int32_t displayMode = 0;  // 0 shown; any other value hidden
};

class CTextLabel {
public:
    CTextLabel();
    virtual ~CTextLabel();
    CTextLabel(const CTextLabel&) = delete;
    CTextLabel& operator=(const CTextLabel&) = delete;

    bool Create(const TextLabelDesc& desc);
    // Frees the font, the device context and the bitmap; the cell stays in the batch.
    void Release();
    bool SetHidden(int32_t displayMode);
    bool Show(bool show);
    bool SetPosition(int32_t x, int32_t y);
    void GetPosition(int32_t* x, int32_t* y) const;
    bool SetSourceRect(const gfx::RECT& rect);
    void GetSourceRect(gfx::RECT* rect) const;
    bool Clear();
    bool ClearRect(gfx::RECT* rect);
    bool DrawText(int32_t x, int32_t y, const char* text);
    bool SetText(int32_t x, int32_t y, const char* text);
    bool UpdateTexture();
    bool SetColor(int32_t red, int32_t green, int32_t blue);
    bool SetScale(float sx, float sy);
    bool SetAlpha(float alpha);
    void GetCenter(int32_t* x, int32_t* y) const;
    void SetCenter(int32_t x, int32_t y);
    void GetTextExtent(const char* text, text::TextSize* size);
    // Fills a rectangle of the bitmap (label pixels, clipped) in the current text colour;
    // the edit fields draw their cursor and clause underline with it.
    bool FillRect(const gfx::RECT& rect);

    int32_t GetCellIndex() const { return m_cell; }
    int32_t GetDisplayMode() const { return m_displayMode; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetFontHeight() const { return m_fontHeight; }
    const CTextBitmap& GetBitmap() const { return m_bitmap; }

private:
    void ReportOverflow(int32_t x, int32_t y, const char* text);

    int32_t m_displayMode = 0;
    CSprite* m_sprite = nullptr;
    int32_t m_cell = -1;
    int32_t m_x = 0, m_y = 0;
    gfx::RECT m_rect = {};
    int32_t m_red = 0, m_green = 0, m_blue = 0;
    int32_t m_width = 0, m_height = 0;
    int32_t m_fontHeight = 0;
    bool m_fixedPitch = false;
    uint8_t m_secondFlag = 0;
    bool m_shadow = false;
    CTextBitmap m_bitmap;
    CTextBitmap::Packing m_packing;
};
