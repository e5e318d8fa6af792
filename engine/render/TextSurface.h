#pragma once
// A GDI text surface: text drawn with a Japanese font into a bitmap of its own and copied
// into a rectangle of a sprite batch's texture, where one sprite of the batch shows it.
#include <cstdint>

#include "engine/render/TextBitmap.h"
#include "platform/gfx/D3D9Types.h"

class CSprite;
class CTexture;

struct TextSurfaceDesc {
    CSprite* sprite = nullptr;  // required
    int32_t x = 0, y = 0;
    int32_t layer = 0;
    gfx::RECT rect = {};  // area of the batch's texture; also the bitmap's size
    int32_t fontHeight = 0;
    uint32_t colour = 0;  // 0xAARRGGBB; the alpha byte is not used
    char faceName[64] = {};  // Shift-JIS
    uint8_t fixedPitch = 0;
    uint8_t shadow = 0;
    uint32_t hidden = 0;  // 0: the sprite starts visible
};

class CTextSurface {
public:
    CTextSurface();
    virtual ~CTextSurface();
    CTextSurface(const CTextSurface&) = delete;
    CTextSurface& operator=(const CTextSurface&) = delete;

    bool Create(const TextSurfaceDesc* desc);
    bool SetPosition(int32_t x, int32_t y);
    void SetVisible(bool visible);
    bool Clear();
    bool DrawText(int32_t x, int32_t y, const char* text);
    bool SetText(int32_t x, int32_t y, const char* text);
    bool Update();

    int32_t GetSpriteIndex() const { return m_spriteIndex; }
    const CTextBitmap& GetBitmap() const { return m_bitmap; }

private:
    uint32_t m_hidden = 0;
    CSprite* m_sprite = nullptr;
    int32_t m_spriteIndex = -1;
    int32_t m_x = 0, m_y = 0;
    gfx::RECT m_rect = {};
    uint32_t m_red = 0, m_green = 0, m_blue = 0;
    int32_t m_width = 0, m_height = 0;
    int32_t m_fontHeight = 0;
    bool m_fixedPitch = false;
    bool m_shadow = false;
    CTextBitmap m_bitmap;
    CTextBitmap::Packing m_packing;
};
