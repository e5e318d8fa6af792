#pragma once
// What the menu widgets share: cells of a screen's sprite batch made from texture
// rectangles, the mouse-block tests, and a group of a widget's parts (cells, labels,
// buttons, a scroll bar) that move, scale, fade and centre together.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/InputBlocks.h"
#include "platform/gfx/D3D9Types.h"

class CScrollBar;
class CSprite;
class CSpriteButton;
class CTextLabel;

namespace widget {

inline bool IsEmpty(const gfx::RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }
inline int32_t Width(const gfx::RECT& r) { return r.right - r.left; }
inline int32_t Height(const gfx::RECT& r) { return r.bottom - r.top; }

// A cell showing the rectangle at (x, y); -1 without a batch or for an all-zero rectangle.
int32_t AddCell(CSprite* sprite, const gfx::RECT& rect, int32_t x, int32_t y, int32_t layer, bool shown);
void SetCellRect(CSprite* sprite, int32_t cell, const gfx::RECT& rect);

// Hands out a pair of values through pointers that may be null.
inline void CopyOut(int32_t a, int32_t b, int32_t* outA, int32_t* outB) {
    if (outA) *outA = a;
    if (outB) *outB = b;
}

// Button 0 went up this frame.
inline bool Released(const MouseBlock& m) { return m.buttons[0] == 0 && m.changed[0] != 0; }
inline bool Held(const MouseBlock& m) { return m.buttons[0] != 0; }
// The cursor in [left, left + width) x [top, top + height).
inline bool Inside(const MouseBlock& m, int32_t left, int32_t top, int32_t width, int32_t height) {
    return m.clientX >= left && m.clientX < left + width && m.clientY >= top && m.clientY < top + height;
}

// Text kept by a widget: at most maxBytes bytes, cut between CP932 characters (a lone
// lead byte at the end is dropped).
std::string CutText(const char* text, int32_t maxBytes);

// The first item a list shows: the wanted one while at least `rows` items remain from it to
// the end, else the one at count - rows; the first item when all fit or none is wanted; -1
// without items.
int32_t FirstVisible(int32_t wanted, int32_t count, int32_t rows);
// After an item went in at `at` (count includes it): the first visible item stays on its
// item, and moves one item down when the list no longer fits.
int32_t FirstVisibleAfterInsert(int32_t first, int32_t at, int32_t count, int32_t rows);
// After the item at `at` was deleted (count excludes it): deleting the first visible item
// moves it on to the next one.
int32_t FirstVisibleAfterDelete(int32_t first, int32_t at, int32_t count, int32_t rows);
// An index into the list after an insertion at `at`, or after the deletion of `at` (-1 when
// that was the item itself).
inline int32_t IndexAfterInsert(int32_t index, int32_t at) { return index >= at && index >= 0 ? index + 1 : index; }
inline int32_t IndexAfterDelete(int32_t index, int32_t at) {
    return index == at ? -1 : index > at ? index - 1 : index;
}

// A widget's parts, gathered for one operation over all of them. Missing parts (cell -1,
// null pointers) are skipped.
class Parts {
public:
    explicit Parts(CSprite* sprite) : m_sprite(sprite) {}

    Parts& Cell(int32_t cell);
    Parts& Label(CTextLabel* label);
    Parts& Button(CSpriteButton* button);
    Parts& Bar(CScrollBar* bar);

    const Parts& MoveBy(int32_t dx, int32_t dy) const;
    // Puts every part's corner at (x, y): for attaching a part at an offset from a widget.
    const Parts& MoveTo(int32_t x, int32_t y) const;
    // Every part scales about the same screen point.
    const Parts& CentreAt(int32_t x, int32_t y) const;
    void SetScale(float sx, float sy) const;
    void SetAlpha(float alpha) const;
    void Show(bool shown) const;  // cells and labels only

private:
    CSprite* m_sprite;
    std::vector<int32_t> m_cells;
    std::vector<CTextLabel*> m_labels;
    std::vector<CSpriteButton*> m_buttons;
    std::vector<CScrollBar*> m_bars;
};

}  // namespace widget
