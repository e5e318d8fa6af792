/*
 * Runs a drop-down list built from sprite cells, attached labels and a button, with the items, the
 * selection and the scroll position kept in m_items. Create adds the cells, the Attach calls then
 * place their pieces by the position and centre it set, and SetState opens or closes the list by
 * switching which pieces are visible. Input either picks a row, going through Select and SetState,
 * or lets the button toggle the list. Inserting, deleting or changing items touches only m_items;
 * the list label shows the result once DrawItems runs.
 */
#include "game/shell/ComboBox.h"

#include "engine/render/Sprite.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"

CComboBox::CComboBox() = default;

CComboBox::~CComboBox() { Release(); }

bool CComboBox::Create(const ComboBoxDesc& d) {
    // This also drops the labels and the button, so they have to be attached after Create, not
    // before.
    Release();
    if (!d.sprite) return false;
    m_sprite = d.sprite;
    m_x = d.x, m_y = d.y;
    m_listDx = d.listDx, m_listDy = d.listDy;
    m_middle = d.listMiddle;
    m_items.SetRows(d.visibleRows);
    m_textLength = d.textLength;
    m_rowTextY = d.rowTextY, m_rowTextX = d.rowTextX, m_rowPitch = d.rowPitch, m_rowWidth = d.rowWidth;
    m_highlightY = d.highlightY, m_highlightX = d.highlightX, m_highlightPitch = d.highlightPitch;
    // The list pieces are stacked by height: with a top of 8 and a middle of 100, they start 0, 8
    // and 108 below ListY().
    const int32_t topHeight = widget::Height(d.listTop), middleHeight = widget::Height(d.listMiddle);
    m_cells[kFrame] = widget::AddCell(m_sprite, d.frame, m_x, m_y, d.layer, true);
    m_cells[kListTop] = widget::AddCell(m_sprite, d.listTop, ListX(), ListY(), d.layer, false);
    m_cells[kListMiddle] = widget::AddCell(m_sprite, d.listMiddle, ListX(), ListY() + topHeight, d.layer, false);
    m_cells[kListBottom] =
        widget::AddCell(m_sprite, d.listBottom, ListX(), ListY() + topHeight + middleHeight, d.layer, false);
    m_cells[kHighlight] =
        widget::AddCell(m_sprite, d.highlight, ListX() + m_highlightX, ListY() + m_highlightY, d.layer, false);
    // Must follow the AddCell calls, since it reaches the cells through m_cells. The list pieces
    // get the frame's middle as their centre too, so the whole box scales about one point.
    SetCenter(widget::Width(d.frame) / 2, widget::Height(d.frame) / 2);
    m_state = kShown;
    return true;
}

// Forgets the cells with the batch; the screen deletes its sprite batch.
void CComboBox::Release() {
    m_items.Clear();
    m_sprite = nullptr;
    m_cells.fill(-1);
    m_caption = m_list = m_value = nullptr;
    m_button = nullptr;
}

widget::Parts CComboBox::AllParts() {
    widget::Parts parts(m_sprite);
    for (int32_t cell : m_cells) parts.Cell(cell);
    return std::move(parts.Label(m_caption).Label(m_list).Label(m_value).Button(m_button));
}

// Covers the closed box only; the list pieces belong to ShowList, which SetState runs first when
// the list is open.
void CComboBox::Show(bool shown) {
    widget::Parts(m_sprite).Cell(m_cells[kFrame]).Label(m_caption).Label(m_value).Show(shown);
    if (m_button) m_button->SetState(shown ? CSpriteButton::kNormal : CSpriteButton::kHidden);
}

// The highlight opens and closes with the list, over the selected item's row when it has one.
void CComboBox::ShowList(bool open) {
    widget::Parts(m_sprite).Cell(m_cells[kListTop]).Cell(m_cells[kListMiddle]).Cell(m_cells[kListBottom])
        .Label(m_list).Show(open);
    widget::Parts(m_sprite).Label(m_value).Show(!open);
    int32_t row = 0;
    if (open && m_items.RowOf(m_items.Selected(), &row)) PlaceHighlight(row);
    if (m_sprite) m_sprite->SetVisible(m_cells[kHighlight], open);
}

// Over the selected item's row, shown or hidden as it was; hidden without a selection.
void CComboBox::MoveHighlight() {
    int32_t row = 0;
    if (m_items.Selected() < 0) {
        if (m_sprite) m_sprite->SetVisible(m_cells[kHighlight], false);
    } else if (m_items.RowOf(m_items.Selected(), &row)) {
        PlaceHighlight(row);
    }
}

void CComboBox::PlaceHighlight(int32_t row) {
    if (!m_sprite || m_cells[kHighlight] < 0) return;
    // With ListY() 120, an offset of 4 and a pitch of 16, row 2 puts the bar at y 156.
    const int32_t x = ListX() + m_highlightX, y = ListY() + m_highlightY + row * m_highlightPitch;
    m_sprite->SetPosition(m_cells[kHighlight], x, y);
    // A cell's centre counts from its own corner, so it changes with every move to stay on the
    // box's centre point: box x 100, centre 50 and bar x 110 give 40.
    m_sprite->SetCenter(m_cells[kHighlight], m_x + m_cx - x, m_y + m_cy - y);
}

bool CComboBox::SetState(int32_t state) {
    // Values that name no state, such as 3, are ignored and still give true.
    if (state != kShown && state != kInactive && state != kHidden && state != kOpen) return true;
    // An open list is folded before anything else. ShowList(false) brings the value label back, so
    // it has to run ahead of Show, which must have the last word when the box is being hidden.
    if (m_state == kOpen) {
        m_state = kShown;
        ShowList(false);
    }
    if (state == kOpen) {
        m_state = kOpen;
        ShowList(true);
        return true;
    }
    Show(state != kHidden);
    m_state = state;
    return true;
}

bool CComboBox::InsertItem(int32_t position, int32_t value, const char* text, int32_t data) {
    // The text is cut before it is stored, so DrawItems and ShowValue can use it as it stands.
    m_items.Insert(position, Item{value, widget::CutText(text, m_textLength), data});
    return true;
}

bool CComboBox::DeleteItem(int32_t index) {
    return m_items.Delete(index);
}

bool CComboBox::Clear() {
    m_items.Clear();
    return true;
}

// Replaces the value and the text but leaves the item's data alone; false when the index has no
// item.
bool CComboBox::SetItem(int32_t index, int32_t value, const char* text) {
    Item* item = m_items.Find(index);
    if (!item) return false;
    item->value = value;
    item->text = widget::CutText(text, m_textLength);
    return true;
}

bool CComboBox::GetItemText(int32_t index, char* text, size_t size) const { return m_items.GetText(index, text, size); }

bool CComboBox::SetItemValue(int32_t index, int32_t value) {
    Item* item = m_items.Find(index);
    if (item) item->value = value;
    return item != nullptr;
}

bool CComboBox::GetItemData(int32_t index, int32_t* data) const { return m_items.GetData(index, data); }

bool CComboBox::SetItemData(int32_t index, int32_t data) { return m_items.SetData(index, data); }

void CComboBox::ShowValue() {
    if (!m_value) return;
    // Cleared and updated even when nothing is selected, so that the text of an earlier selection
    // does not stay on the label.
    m_value->Clear();
    if (const Item* item = m_items.Find(m_items.Selected())) m_value->DrawText(0, 0, item->text.c_str());
    m_value->UpdateTexture();
}

bool CComboBox::Select(int32_t index) {
    m_items.Select(index);
    ShowValue();
    // The list text is drawn again only when the selection made the list scroll. The highlight
    // comes after that, because its row depends on which item is now first.
    if (m_items.Selected() >= 0 && m_items.ScrollToShow(index)) DrawItems();
    MoveHighlight();
    // A negative index asks for no selection and counts as success; any other succeeds only if an
    // item is selected afterwards.
    return index < 0 || m_items.Selected() >= 0;
}

// Every item from the first visible one on, one per row; the label's edge cuts what does not fit.
bool CComboBox::DrawItems() {
    if (!m_list) return false;
    m_list->Clear();
    int32_t labelX = 0, labelY = 0;
    // Rows are placed on the screen but DrawText counts from the label's corner, so the label's
    // position is subtracted: list x 100 plus text offset 8, less label x 104, draws at 4.
    m_list->GetPosition(&labelX, &labelY);
    const int32_t first = m_items.First();
    // The loop stops at the first index without an item. A negative first index skips it
    // altogether, and the label comes out blank.
    for (int32_t k = 0; const Item* item = first >= 0 ? m_items.Find(first + k) : nullptr; ++k)
        m_list->DrawText(ListX() + m_rowTextX - labelX, ListY() + m_rowTextY + k * m_rowPitch - labelY,
                         item->text.c_str());
    return m_list->UpdateTexture();
}

bool CComboBox::SetCaptionText(const char* text, int32_t x, int32_t y) {
    if (!text || !m_caption) return false;
    m_caption->SetText(x, y, text);
    return m_caption->UpdateTexture();
}

void CComboBox::SetPosition(int32_t x, int32_t y) {
    // The closed list's hidden pieces move as well, so it opens in the right place later.
    AllParts().MoveBy(x - m_x, y - m_y);
    m_x = x, m_y = y;
}

void CComboBox::GetPosition(int32_t* x, int32_t* y) const {
    widget::CopyOut(m_x, m_y, x, y);
}

void CComboBox::GetCenter(int32_t* cx, int32_t* cy) const {
    widget::CopyOut(m_cx, m_cy, cx, cy);
}

void CComboBox::SetCenter(int32_t cx, int32_t cy) {
    m_cx = cx, m_cy = cy;
    AllParts().CentreAt(m_x + cx, m_y + cy);
}

void CComboBox::SetScale(float sx, float sy) { AllParts().SetScale(sx, sy); }

void CComboBox::SetAlpha(float alpha) { AllParts().SetAlpha(alpha); }

int32_t CComboBox::Input(const MouseBlock* mouse) {
    if (!mouse || m_state == kInactive || m_state == kHidden) return kNothing;
    if (m_state == kOpen) {
        for (int32_t k = 0; m_items.Row(k); ++k) {
            // The hit area of a row is one pitch high, so neighbouring rows meet without gaps.
            if (!widget::Inside(*mouse, ListX() + m_rowTextX, ListY() + m_rowTextY + k * m_rowPitch, m_rowWidth,
                                m_rowPitch))
                continue;
            // Resting on a row reports kOver and returns, so the button is not polled while the
            // mouse is over the rows.
            if (!widget::Released(*mouse)) return kOver;
            // k counts visible rows, so the first visible item is added to get the item index: row
            // 2 with item 5 at the top selects item 7.
            Select(m_items.First() + k);
            SetState(kShown);
            return kPicked;
        }
    }
    // Reached when the box is closed or the mouse is off the rows; the same button opens and
    // closes.
    if (m_button && m_button->Input(mouse) == CSpriteButton::kClicked) SetState(m_state == kOpen ? kShown : kOpen);
    return kNothing;
}

void CComboBox::Attach(const widget::Parts& part, int32_t dx, int32_t dy) {
    part.MoveTo(m_x + dx, m_y + dy).CentreAt(m_x + m_cx, m_y + m_cy);
}

void CComboBox::AttachCaptionLabel(CTextLabel* label, int32_t dx, int32_t dy) {
    m_caption = label;
    Attach(widget::Parts(m_sprite).Label(label), dx, dy);
}

void CComboBox::AttachListLabel(CTextLabel* label, int32_t dx, int32_t dy) {
    m_list = label;
    Attach(widget::Parts(m_sprite).Label(label), dx, dy);
    // The label may arrive in either state, so its visibility is matched to the list; otherwise
    // its text could show under a closed box.
    if (label) label->Show(m_state == kOpen);
}

void CComboBox::AttachValueLabel(CTextLabel* label, int32_t dx, int32_t dy) {
    m_value = label;
    Attach(widget::Parts(m_sprite).Label(label), dx, dy);
}

void CComboBox::AttachButton(CSpriteButton* button, int32_t dx, int32_t dy) {
    m_button = button;
    Attach(widget::Parts(m_sprite).Button(button), dx, dy);
}
