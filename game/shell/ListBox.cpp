/*
 * Shows a scrolling window onto a list of items, built from sprite cells the box adds itself and
 * from labels, buttons and a scroll bar attached to it. Changes to the items go to m_items, and
 * where the count changes ItemsChanged passes it to the bar and the layout; the text on screen
 * changes only when DrawItems redraws the list label. Input offers the mouse to the bar, then the
 * buttons, then the rows. Create comes before the Attach calls, since it starts by forgetting all
 * attached parts.
 */
#include "game/shell/ListBox.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/DebugLog.h"
#include "engine/render/Sprite.h"
#include "game/shell/ScrollBar.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"
#include "platform/encoding/Encoding.h"

CListBox::CListBox() = default;

CListBox::~CListBox() { Release(); }

bool CListBox::Create(const ListBoxDesc& d) {
    // A second Create starts afresh: the old cells, items and attachments go, even when the call
    // then fails for lack of a sprite.
    Release();
    if (!d.sprite) return false;
    m_sprite = d.sprite;
    m_x = d.x, m_y = d.y;
    m_top = d.frameTop, m_middle = d.frameMiddle, m_bottom = d.frameBottom;
    m_autoSize = d.autoSize;
    m_items.SetRows(d.visibleRows);
    m_textLength = d.textLength;
    m_rowTextY = d.rowTextY, m_rowX = d.rowX, m_rowPitch = d.rowPitch, m_rowWidth = d.rowWidth;
    m_barY = d.barY, m_barX = d.barX, m_barPitch = d.barPitch;
    const int32_t topHeight = widget::Height(m_top), middleHeight = widget::Height(m_middle);
    m_cells[kTop] = widget::AddCell(m_sprite, m_top, m_x, m_y, d.layer, true);
    // The three pieces are stacked: with a top 10 high and a middle 100 high, the bottom piece
    // starts at m_y + 110.
    m_cells[kMiddle] = widget::AddCell(m_sprite, m_middle, m_x, m_y + topHeight, d.layer, true);
    m_cells[kBottom] = widget::AddCell(m_sprite, m_bottom, m_x, m_y + topHeight + middleHeight, d.layer, true);
    m_cells[kSelectionBar] = widget::AddCell(m_sprite, d.selectionBar, m_x + m_barX, m_y + m_barY, d.layer, false);
    m_cells[kHoverBar] = widget::AddCell(m_sprite, d.hoverBar, m_x + m_barX, m_y + m_barY, d.layer, false);
    // No items exist yet, so an auto-sized box starts with a middle piece of height 0;
    // LayoutHeight also sets the centre.
    if (m_autoSize)
        LayoutHeight();
    else
        SetCenter(widget::Width(m_middle) / 2, (topHeight + middleHeight + widget::Height(m_bottom)) / 2);
    m_state = kShown;
    return true;
}

void CListBox::Release() {
    m_items.Clear();
    // Only the five cells added by Create are removed. The kExtra cell, labels, buttons and bar
    // belong to others and are merely forgotten. The destructor comes through here too, so the
    // sprite must still exist then unless Release has already run.
    if (m_sprite)
        for (Cell own : {kTop, kMiddle, kBottom, kSelectionBar, kHoverBar}) m_sprite->RemoveSprite(m_cells[own]);
    m_sprite = nullptr;
    m_cells.fill(-1);
    m_caption = m_list = nullptr;
    m_buttons.fill(nullptr);
    m_bar = nullptr;
}

widget::Parts& CListBox::Attached(widget::Parts& parts) {
    parts.Label(m_caption).Label(m_list).Bar(m_bar);
    for (CSpriteButton* button : m_buttons) parts.Button(button);
    return parts;
}

widget::Parts CListBox::AllParts() {
    widget::Parts parts(m_sprite);
    for (int32_t cell : m_cells) parts.Cell(cell);
    // Attached returns a reference to the local parts, so the move is needed to hand the list over
    // instead of copying it.
    return std::move(Attached(parts));
}

// The selection bar is shown and hidden with the box, whether or not an item is selected; the
// hover bar is left to Input and ClearSelection.
bool CListBox::Show(bool shown) {
    widget::Parts(m_sprite).Cell(m_cells[kTop]).Cell(m_cells[kMiddle]).Cell(m_cells[kBottom]).Cell(m_cells[kExtra])
        .Cell(m_cells[kSelectionBar]).Label(m_caption).Label(m_list).Show(shown);
    if (m_bar) m_bar->SetState(shown ? CScrollBar::kShown : CScrollBar::kHidden);
    for (CSpriteButton* button : m_buttons)
        if (button) button->SetState(shown ? CSpriteButton::kNormal : CSpriteButton::kHidden);
    m_state = shown ? kShown : kHidden;
    return true;
}

bool CListBox::SetState(int32_t state) {
    // An unknown state changes nothing and still returns true.
    if (state != kShown && state != kInactive && state != kHidden) return true;
    Show(state != kHidden);
    // Show has just written kShown or kHidden, so the requested state must be stored after it.
    // That is how kInactive comes about: the box stays visible, but Input ignores it.
    m_state = state;
    return true;
}

bool CListBox::Insert(int32_t position, uint32_t colour, const char* text, int32_t data, bool selectable) {
    Item item;
    item.colour = colour;
    item.text = widget::CutText(text, m_textLength);
    item.data = data;
    item.selectable = selectable;
    // A position outside the list appends the item. The selection and the first visible row are
    // adjusted with the insertion, so they do not need setting again here.
    m_items.Insert(position, std::move(item));
    ItemsChanged();
    return true;
}

bool CListBox::InsertItem(int32_t position, uint32_t colour, const char* text, int32_t data) {
    return Insert(position, colour, text, data, true);
}

bool CListBox::AddLine(uint32_t colour, const char* text, int32_t data) {
    // The count is one past the last index, so the line goes to the end; being unselectable, it is
    // passed over by InputRows.
    return Insert(GetCount(), colour, text, data, false);
}

bool CListBox::DeleteItem(int32_t index) {
    if (!m_items.Delete(index)) return false;
    ItemsChanged();
    return true;
}

size_t CListBox::GetItemBytes(int32_t index) const {
    const Item* item = m_items.Find(index);
    if (!item) return 0;
    // An estimate from text lengths, not allocated capacity: an item with 10 bytes of text and one
    // column of 5 counts both structure sizes plus 15.
    size_t bytes = sizeof *item + item->text.size();
    for (const Column& column : item->columns) bytes += sizeof column + column.text.size();
    return bytes;
}

bool CListBox::Clear() {
    m_items.Clear();
    ItemsChanged();
    return true;
}

// Must follow every change in the number of items, or the bar and the auto-sized frame keep the
// old count. It does not redraw the text, so a caller can add many items and call DrawItems once.
void CListBox::ItemsChanged() {
    if (m_bar) {
        m_bar->SetTotal(GetCount());
        m_bar->SetPos(GetTopIndex());
    }
    if (m_autoSize) LayoutHeight();
}

// The middle piece and the list label as high as the rows shown; the bottom piece follows.
void CListBox::LayoutHeight() {
    // With 8 visible rows and a pitch of 16, 3 items give a height of 48, while 20 items stop at
    // 128.
    const int32_t height = std::min(GetCount(), m_items.Rows()) * m_rowPitch;
    // A copy is resized, so m_middle keeps the rectangle given to Create.
    gfx::RECT middle = m_middle;
    middle.bottom = middle.top + height;
    widget::SetCellRect(m_sprite, m_cells[kMiddle], middle);
    const int32_t topHeight = widget::Height(m_top);
    if (m_sprite) m_sprite->SetPosition(m_cells[kBottom], m_x, m_y + topHeight + height);
    if (m_list) {
        gfx::RECT rect = {};
        m_list->GetSourceRect(&rect);
        // Limited to the bitmap's height, so the source rectangle does not reach past the label's
        // bitmap.
        rect.bottom = rect.top + std::min(height, m_list->GetBitmap().Height());
        m_list->SetSourceRect(rect);
    }
    SetCenter(widget::Width(m_middle) / 2, (topHeight + height + widget::Height(m_bottom)) / 2);
}

// Keeps the item's data, columns and selectable flag. The count is unchanged, so the layout is
// left alone, but the new text needs a DrawItems to appear.
bool CListBox::SetItem(int32_t index, uint32_t colour, const char* text) {
    Item* item = m_items.Find(index);
    if (!item) return false;
    item->colour = colour;
    item->text = widget::CutText(text, m_textLength);
    return true;
}

bool CListBox::GetItemText(int32_t index, char* text, size_t size) const {
    return m_items.GetText(index, text, size);
}

bool CListBox::SetItemColor(int32_t index, uint32_t colour) {
    Item* item = m_items.Find(index);
    if (item) item->colour = colour;
    return item != nullptr;
}

bool CListBox::GetItemData(int32_t index, int32_t* data) const { return m_items.GetData(index, data); }

bool CListBox::SetItemData(int32_t index, int32_t data) { return m_items.SetData(index, data); }

bool CListBox::EnableItem(int32_t index, bool selectable) {
    Item* item = m_items.Find(index);
    if (item) item->selectable = selectable;
    return item != nullptr;
}

bool CListBox::AddColumn(int32_t index, uint32_t colour, const char* text, int32_t xOffset) {
    Item* item = m_items.Find(index);
    if (!item) return false;
    // The offset counts from the start of the item's own text. Unlike that text, a column is not
    // cut to m_textLength.
    item->columns.push_back({text ? text : "", colour, xOffset});
    return true;
}

bool CListBox::SetColumn(int32_t index, int32_t column, uint32_t colour, const char* text) {
    Item* item = m_items.Find(index);
    // Column 0 is the first one added with AddColumn, not the item's own text.
    if (!item || column < 0 || size_t(column) >= item->columns.size()) return false;
    item->columns[size_t(column)].text = text ? text : "";
    item->columns[size_t(column)].colour = colour;
    return true;
}

void CListBox::PlaceBar(Cell bar, int32_t row) {
    if (!m_sprite || m_cells[bar] < 0) return;
    const int32_t barX = m_x + m_barX, barY = m_y + m_barY + row * m_barPitch;
    m_sprite->SetPosition(m_cells[bar], barX, barY);
    // The centre is relative to the cell, so it is worked out anew for each row to stay on the
    // box's centre. With m_x 100, m_cx 80 and m_barX 4, the bar is at 104 and its centre at 76,
    // again 180 on screen.
    m_sprite->SetCenter(m_cells[bar], m_x + m_cx - barX, m_y + m_cy - barY);
}

// Over the selected item's row when that row is in view, hidden otherwise.
void CListBox::ShowSelectionBar() {
    int32_t row = 0;
    const bool onRow = m_items.RowOf(m_items.Selected(), &row);
    if (onRow) PlaceBar(kSelectionBar, row);
    if (m_sprite) m_sprite->SetVisible(m_cells[kSelectionBar], onRow);
}

void CListBox::ScrollTo(int32_t index, bool tellBar) {
    m_items.ScrollTo(index);
    DrawItems();
    ShowSelectionBar();
    // When the bar itself caused the scroll, Input passes false and the position is not sent back
    // to it.
    if (tellBar && m_bar) m_bar->SetPos(GetTopIndex());
}

bool CListBox::Select(int32_t index) {
    m_items.Select(index);
    // The rows are redrawn only if the window really moved. With 5 rows from item 0, selecting
    // item 7 asks for a first row of 7 - 5 + 1 = 3.
    if (m_items.Selected() >= 0 && m_items.ScrollToShow(index)) {
        DrawItems();
        if (m_bar) m_bar->SetPos(GetTopIndex());
    }
    ShowSelectionBar();
    // A negative index is a valid way to select nothing; an index past the end also clears the
    // selection but returns false.
    return index < 0 || m_items.Selected() >= 0;
}

bool CListBox::ClearSelection(int32_t value) {
    if (value >= 0) return false;
    m_items.Select(-1);
    if (m_sprite) m_sprite->SetVisible(m_cells[kHoverBar], false);
    return true;
}

bool CListBox::DrawItems() {
    if (!m_list) return false;
    m_list->Clear();
    int32_t labelX = 0, labelY = 0;
    m_list->GetPosition(&labelX, &labelY);
    uint32_t colour = 0;
    // Needed because every value, 0 included, can be a real colour, so the first text must set it
    // regardless.
    bool colourSet = false;
    auto draw = [&](int32_t x, int32_t y, const std::string& text, uint32_t c) {
        if (!colourSet || c != colour) {
            // The colour is packed as 0xRRGGBB: 0xFF8000 becomes 255, 128, 0.
            m_list->SetColor(int32_t(c >> 16 & 0xFF), int32_t(c >> 8 & 0xFF), int32_t(c & 0xFF));
            colour = c, colourSet = true;
        }
        // Callers give screen positions; subtracting the label's own position turns them into
        // positions inside its bitmap.
        m_list->DrawText(x - labelX, y - labelY, text.c_str());
    };
    // Row gives null past the window or past the last item, which ends the loop; an empty list
    // leaves the label cleared.
    for (int32_t k = 0; const Item* row = m_items.Row(k); ++k) {
        const Item& item = *row;
        const int32_t x = m_x + m_rowX, y = m_y + m_rowTextY + k * m_rowPitch;
        draw(x, y, item.text, item.colour);
        for (const Column& column : item.columns) draw(x + column.xOffset, y, column.text, column.colour);
        // Measuring every text costs time, so it is done only while someone listens to the log.
        if (DebugLog.HasListener()) ReportOverlaps(item);
    }
    return m_list->UpdateTexture();
}

// A row's text that runs into the column after it is drawn over by that column: the debug log
// names it, so that data whose words do not fit their column is seen.
void CListBox::ReportOverlaps(const Item& item) {
    std::vector<std::pair<int32_t, const std::string*>> texts = {{0, &item.text}};
    for (const Column& column : item.columns) texts.emplace_back(column.xOffset, &column.text);
    for (const auto& [start, text] : texts) {
        int32_t next = INT32_MAX;
        for (const auto& other : texts) {
            // Columns need not be stored from left to right, so all are searched for the nearest
            // start to the right. A text at 0 that is 90 wide is reported when that start is 80;
            // the rightmost text has no limit.
            if (other.first > start) next = std::min(next, other.first);
        }
        text::TextSize size{};
        m_list->GetTextExtent(text->c_str(), &size);
        if (next != INT32_MAX && start + size.cx > next)
            DebugPrint("List box: \"%s\" at %d is %d wide and runs into the column at %d",
                       platform::Cp932ToUtf8(*text).c_str(), start, size.cx, next);
    }
}

bool CListBox::SetCaptionText(const char* text, int32_t x, int32_t y) {
    if (!text || !m_caption) return false;
    m_caption->SetText(x, y, text);
    return m_caption->UpdateTexture();
}

void CListBox::SetPosition(int32_t x, int32_t y) {
    // The parts move by the difference, which keeps their offsets within the box; m_x and m_y must
    // therefore still hold the old position here.
    AllParts().MoveBy(x - m_x, y - m_y);
    m_x = x, m_y = y;
}

void CListBox::GetPosition(int32_t* x, int32_t* y) const {
    widget::CopyOut(m_x, m_y, x, y);
}

void CListBox::GetCenter(int32_t* cx, int32_t* cy) const {
    widget::CopyOut(m_cx, m_cy, cx, cy);
}

void CListBox::SetCenter(int32_t cx, int32_t cy) {
    m_cx = cx, m_cy = cy;
    // The centre is given relative to the box, but all parts receive the same screen point.
    AllParts().CentreAt(m_x + cx, m_y + cy);
}

void CListBox::SetScale(float sx, float sy) { AllParts().SetScale(sx, sy); }

void CListBox::SetAlpha(float alpha) { AllParts().SetAlpha(alpha); }

int32_t CListBox::Input(const MouseBlock* mouse) {
    if (!mouse || m_state == kInactive || m_state == kHidden || m_cells[kMiddle] < 0) return kNothing;
    if (m_bar) {
        const int32_t moved = m_bar->Input(mouse);
        // Relies on the scrolling results from kUp to kPageDown being consecutive. A scroll does
        // not end the call: the buttons and rows still see the mouse, with the rows already moved.
        if (moved >= CScrollBar::kUp && moved <= CScrollBar::kPageDown) ScrollTo(m_bar->GetPos(), false);
    }
    for (int32_t n = 0; n < kButtons; ++n)
        if (m_buttons[size_t(n)] && m_buttons[size_t(n)]->Input(mouse) == CSpriteButton::kClicked) return kButton + n;
    if (const int32_t result = InputRows(*mouse)) return result;
    // Reached when no row took the mouse, so a hover bar left from an earlier frame disappears.
    if (m_sprite) m_sprite->SetVisible(m_cells[kHoverBar], false);
    return kNothing;
}

// Lines are passed over: they neither select nor show the hover bar.
int32_t CListBox::InputRows(const MouseBlock& mouse) {
    for (int32_t k = 0; const Item* item = m_items.Row(k); ++k) {
        // Uses the same origin and pitch as DrawItems, so the sensitive area follows the drawn
        // text; a change to one must be made in both.
        if (!widget::Inside(mouse, m_x + m_rowX, m_y + m_rowTextY + k * m_rowPitch, m_rowWidth, m_rowPitch)) continue;
        if (!item->selectable) {
            if (m_sprite) m_sprite->SetVisible(m_cells[kHoverBar], false);
            continue;
        }
        if (widget::Released(mouse)) {
            // Turns the window row into an item index: with item 3 on top, row 2 is item 5. The
            // row is already in view, so no scrolling is needed.
            m_items.Select(m_items.First() + k);
            ShowSelectionBar();
            return kSelected;
        }
        PlaceBar(kHoverBar, k);
        if (m_sprite) m_sprite->SetVisible(m_cells[kHoverBar], true);
        return kOver;
    }
    return kNothing;
}

void CListBox::AttachCaptionLabel(CTextLabel* label, int32_t dx, int32_t dy) {
    m_caption = label;
    // The offset is from the box's top left corner, and the label takes the box's centre so that
    // it shares it with the other parts.
    widget::Parts(m_sprite).Label(label).MoveTo(m_x + dx, m_y + dy).CentreAt(m_x + m_cx, m_y + m_cy);
}

void CListBox::AttachListLabel(CTextLabel* label, int32_t dx, int32_t dy) {
    m_list = label;
    widget::Parts(m_sprite).Label(label).MoveTo(m_x + dx, m_y + dy).CentreAt(m_x + m_cx, m_y + m_cy);
    // An auto-sized box trims the new label at once to the rows it now shows.
    if (m_autoSize) LayoutHeight();
}

void CListBox::AttachButton(int32_t index, CSpriteButton* button, int32_t dx, int32_t dy) {
    if (index < 0 || index >= kButtons) return;
    m_buttons[size_t(index)] = button;
    widget::Parts(m_sprite).Button(button).MoveTo(m_x + dx, m_y + dy).CentreAt(m_x + m_cx, m_y + m_cy);
}

// The bar takes the list's count and first row at once.
void CListBox::AttachScrollBar(CScrollBar* bar, int32_t dx, int32_t dy) {
    m_bar = bar;
    widget::Parts(m_sprite).Bar(bar).MoveTo(m_x + dx, m_y + dy).CentreAt(m_x + m_cx, m_y + m_cy);
    // Runs after m_bar is set, since ItemsChanged sends the count and position through that
    // pointer.
    ItemsChanged();
}

void CListBox::AttachSprite(int32_t cell, int32_t dx, int32_t dy) {
    // There is one slot for an extra cell: attaching another replaces it, and the earlier cell
    // stays on the sprite but no longer follows the box. The index must refer to the box's own
    // sprite.
    m_cells[kExtra] = cell;
    widget::Parts(m_sprite).Cell(cell).MoveTo(m_x + dx, m_y + dy).CentreAt(m_x + m_cx, m_y + m_cy);
}
