/*
 * Gives the menu widgets helpers for sprite cells, for cutting text to a byte limit and for
 * finding the first visible row of a list, and applies one operation to a whole group of parts. A
 * caller adds parts to a Parts object by chained calls, then moves, scales or fades them together.
 * The group keeps plain pointers and cell indices and owns none of them, so the parts must outlive
 * it.
 */
#include "game/shell/WidgetParts.h"

#include <algorithm>

#include "engine/render/Sprite.h"
#include "game/shell/ScrollBar.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"
#include "platform/encoding/Encoding.h"

namespace widget {

int32_t AddCell(CSprite* sprite, const gfx::RECT& rect, int32_t x, int32_t y, int32_t layer, bool shown) {
    if (!sprite || IsEmpty(rect)) return -1;
    const int32_t r[4] = {rect.left, rect.top, rect.right, rect.bottom};
    return sprite->AddSprite(r, x, y, uint32_t(layer), shown);
}

void SetCellRect(CSprite* sprite, int32_t cell, const gfx::RECT& rect) {
    const int32_t r[4] = {rect.left, rect.top, rect.right, rect.bottom};
    if (sprite && cell >= 0) sprite->SetRect(cell, r);
}

std::string CutText(const char* text, int32_t maxBytes) {
    // Zero and negative limits are turned away first, because a negative one would become a huge
    // size_t in the cast below.
    if (!text || maxBytes <= 0) return {};
    // Never longer than the text itself, so that a lone lead byte at its end goes too.
    const std::string_view whole(text);
    return std::string(platform::CutAtCharBoundary(whole, std::min(whole.size(), size_t(maxBytes))));
}

int32_t FirstVisible(int32_t wanted, int32_t count, int32_t rows) {
    if (count <= 0) return -1;
    if (count <= rows || wanted < 0) return 0;
    // Keeps the last page full: with 10 items and 4 rows, a wanted index of 9 gives 6.
    return std::min(wanted, count - rows);
}

int32_t FirstVisibleAfterInsert(int32_t first, int32_t at, int32_t count, int32_t rows) {
    if (count == 1 || first < 0) return FirstVisible(0, count, rows);
    first = IndexAfterInsert(first, at);
    // With 4 rows, first at 2 and an insertion at 1 that makes 11 items, the index shift gives 3
    // and this step 4.
    if (count > rows) ++first;
    return FirstVisible(first, count, rows);
}

int32_t FirstVisibleAfterDelete(int32_t first, int32_t at, int32_t count, int32_t rows) {
    // A deletion at first itself leaves the index alone. The clamp covers the end of the list:
    // first 6 with 9 items left and 4 rows becomes 5.
    if (at < first) --first;
    return FirstVisible(first, count, rows);
}

Parts& Parts::Cell(int32_t cell) {
    // Dropping cells when there is no batch lets the loops below use m_sprite without a null test.
    if (cell >= 0 && m_sprite) m_cells.push_back(cell);
    return *this;
}

Parts& Parts::Label(CTextLabel* label) {
    if (label) m_labels.push_back(label);
    return *this;
}

Parts& Parts::Button(CSpriteButton* button) {
    if (button) m_buttons.push_back(button);
    return *this;
}

Parts& Parts::Bar(CScrollBar* bar) {
    if (bar) m_bars.push_back(bar);
    return *this;
}

const Parts& Parts::MoveBy(int32_t dx, int32_t dy) const {
    int32_t x = 0, y = 0;
    for (int32_t cell : m_cells) {
        m_sprite->GetPosition(cell, &x, &y);
        m_sprite->SetPosition(cell, x + dx, y + dy);
    }
    for (CTextLabel* label : m_labels) {
        label->GetPosition(&x, &y);
        label->SetPosition(x + dx, y + dy);
    }
    for (CSpriteButton* button : m_buttons) {
        button->GetPosition(&x, &y);
        button->SetPosition(x + dx, y + dy);
    }
    for (CScrollBar* bar : m_bars) {
        bar->GetPosition(&x, &y);
        bar->SetPosition(x + dx, y + dy);
    }
    return *this;
}

const Parts& Parts::MoveTo(int32_t x, int32_t y) const {
    for (int32_t cell : m_cells) m_sprite->SetPosition(cell, x, y);
    for (CTextLabel* label : m_labels) label->SetPosition(x, y);
    for (CSpriteButton* button : m_buttons) button->SetPosition(x, y);
    for (CScrollBar* bar : m_bars) bar->SetPosition(x, y);
    return *this;
}

const Parts& Parts::CentreAt(int32_t cx, int32_t cy) const {
    int32_t x = 0, y = 0;
    for (int32_t cell : m_cells) {
        m_sprite->GetPosition(cell, &x, &y);
        // The centre is passed as an offset from the part's own position: for the point (160, 90),
        // a part at (100, 50) gets (60, 40). Place the parts first, since the offset is worked out
        // from where they stand now.
        m_sprite->SetCenter(cell, cx - x, cy - y);
    }
    for (CTextLabel* label : m_labels) {
        label->GetPosition(&x, &y);
        label->SetCenter(cx - x, cy - y);
    }
    for (CSpriteButton* button : m_buttons) {
        button->GetPosition(&x, &y);
        button->SetCenter(cx - x, cy - y);
    }
    for (CScrollBar* bar : m_bars) {
        bar->GetPosition(&x, &y);
        bar->SetCenter(cx - x, cy - y);
    }
    return *this;
}

void Parts::SetScale(float sx, float sy) const {
    for (int32_t cell : m_cells) m_sprite->SetScale(cell, sx, sy);
    for (CTextLabel* label : m_labels) label->SetScale(sx, sy);
    for (CSpriteButton* button : m_buttons) button->SetScale(sx, sy);
    for (CScrollBar* bar : m_bars) bar->SetScale(sx, sy);
}

void Parts::SetAlpha(float alpha) const {
    for (int32_t cell : m_cells) m_sprite->SetAlpha(cell, alpha);
    for (CTextLabel* label : m_labels) label->SetAlpha(alpha);
    for (CSpriteButton* button : m_buttons) button->SetAlpha(alpha);
    for (CScrollBar* bar : m_bars) bar->SetAlpha(alpha);
}

void Parts::Show(bool shown) const {
    for (int32_t cell : m_cells) m_sprite->SetVisible(cell, shown);
    for (CTextLabel* label : m_labels) label->Show(shown);
}

}  // namespace widget
