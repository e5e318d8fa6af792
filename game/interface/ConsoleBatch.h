#pragma once
// A panel's sprite batch on one image of the console's (or the map mode's) pack. Every call is safe without the
// batch (the image was missing): the panel keeps its state and draws nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/ScreenRect.h"

class CPackFile;
class CSprite;
class CTextSurface;
class CY3DVisualContext;
class ConsoleSystem;

// Source rectangle {left, top, right, bottom} in the batch's image.
using SpriteRect = std::array<int32_t, 4>;

class ConsoleBatch {
public:
    ConsoleBatch() = default;
    ~ConsoleBatch() { Release(); }
    ConsoleBatch(const ConsoleBatch&) = delete;
    ConsoleBatch& operator=(const ConsoleBatch&) = delete;

    // A batch of count sprites (blend type 1) on the pack's image; false, logged, when the
    // console has no render context or the image cannot be loaded.
    bool Create(ConsoleSystem* console, uint32_t count, const char* image);
    // The same on an image of any pack (the map mode's).
    bool Create(CY3DVisualContext* context, CPackFile* pack, uint32_t count, const char* image);
    void Release();

    // Every sprite goes on layer 1. -1 without a batch.
    int32_t Add(const SpriteRect& rect, int32_t x, int32_t y, bool shown);
    void SetRect(int32_t index, const SpriteRect& rect);
    void Move(int32_t index, int32_t x, int32_t y);
    void Show(int32_t index, bool shown);
    void Draw();
    // The screen rectangles Draw paints fully opaque (see CSprite::AddOpaqueRects).
    void AddOpaqueRects(std::vector<ScreenRect>& out) const;

    CSprite* Get() const { return m_sprite; }
    SpriteRect GetRect(int32_t index) const;
    std::array<int32_t, 2> GetPosition(int32_t index) const;
    bool IsShown(int32_t index) const;

private:
    CSprite* m_sprite = nullptr;
};

// A text surface drawing on a strip of the batch's image and shown as one of its sprites:
// "ＭＳ Ｐゴシック" in white with a shadow, shown at (x, y). Null without the batch.
std::unique_ptr<CTextSurface> MakeConsoleText(const ConsoleBatch& batch, int32_t x, int32_t y, const SpriteRect& strip,
                                              int32_t fontHeight, bool fixedPitch);
