/*
 * Drives a background cell, a label and a tick button as one unit: moves, scaling, alpha and
 * centre changes reach all three through a widget::Parts chain. Create must come before the Attach
 * calls, because it forgets earlier attachments and sets the position and centre they are placed
 * by. Input reads the checked flag from the button, while SetChecked writes the flag to the
 * button.
 */
#include "game/shell/CheckBox.h"

#include "engine/render/Sprite.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"
#include "game/shell/WidgetParts.h"

CCheckBox::CCheckBox() = default;

CCheckBox::~CCheckBox() { Release(); }

bool CCheckBox::Create(const CheckBoxDesc& desc) {
    Release();
    if (!desc.sprite) return false;
    m_sprite = desc.sprite;
    m_x = desc.x, m_y = desc.y;
    m_cell = widget::AddCell(m_sprite, desc.background, m_x, m_y, desc.layer, true);
    m_cx = widget::Width(desc.background) / 2;
    m_cy = widget::Height(desc.background) / 2;
    // Without a cell the centre falls back to the box's corner, so pieces attached later are
    // centred on (m_x, m_y).
    if (m_cell < 0) m_cx = m_cy = 0;
    m_sprite->SetCenter(m_cell, m_cx, m_cy);
    return true;
}

void CCheckBox::Release() {
    m_cell = -1;
    m_label = nullptr;
    m_button = nullptr;
}

void CCheckBox::Show(bool shown) {
    widget::Parts(m_sprite).Cell(m_cell).Label(m_label).Show(shown);
    if (m_button) m_button->SetState(shown ? CSpriteButton::kNormal : CSpriteButton::kHidden);
    m_state = shown ? kShown : kHidden;
}

bool CCheckBox::SetState(int32_t state) {
    switch (state) {
        case kShown: Show(true); break;
        case kInactive:
            Show(true);
            // Show has just set m_state to kShown, so this assignment has to follow it.
            m_state = kInactive;
            break;
        case kHidden: Show(false); break;
        case kUnchecked:
        case kChecked:
            // Input still takes the mouse in these two states, as it turns away only kInactive and
            // kHidden.
            m_state = state;
            m_checked = state == kChecked;
            break;
        default: break;
    }
    return true;
}

// Without a tick button only the flag changes.
void CCheckBox::SetChecked(bool checked) {
    m_checked = checked;
    if (m_button) m_button->SetState(checked ? CSpriteButton::kPressed : CSpriteButton::kNormal);
}

bool CCheckBox::SetText(const char* text, int32_t x, int32_t y) {
    if (!text || !m_label) return false;
    m_label->SetText(x, y, text);
    return m_label->UpdateTexture();
}

// The tick button moves with the box too, so that it stays on it.
bool CCheckBox::SetPosition(int32_t x, int32_t y) {
    // The distance is taken from the old position, so the parts must move before m_x and m_y are
    // overwritten: from x 100 to 130 each part shifts by 30.
    widget::Parts(m_sprite).Cell(m_cell).Label(m_label).Button(m_button).MoveBy(x - m_x, y - m_y);
    m_x = x, m_y = y;
    return true;
}

void CCheckBox::GetPosition(int32_t* x, int32_t* y) const {
    widget::CopyOut(m_x, m_y, x, y);
}

void CCheckBox::GetCenter(int32_t* cx, int32_t* cy) const {
    widget::CopyOut(m_cx, m_cy, cx, cy);
}

void CCheckBox::SetCenter(int32_t cx, int32_t cy) {
    m_cx = cx, m_cy = cy;
    widget::Parts(m_sprite).Cell(m_cell).Label(m_label).Button(m_button).CentreAt(m_x + cx, m_y + cy);
}

bool CCheckBox::SetScale(float sx, float sy) {
    widget::Parts(m_sprite).Cell(m_cell).Label(m_label).Button(m_button).SetScale(sx, sy);
    return true;
}

bool CCheckBox::SetAlpha(float alpha) {
    widget::Parts(m_sprite).Cell(m_cell).Label(m_label).Button(m_button).SetAlpha(alpha);
    return true;
}

int32_t CCheckBox::Input(const MouseBlock* mouse) {
    if (!mouse || m_state == kInactive || m_state == kHidden || !m_button) return kNothing;
    if (m_button->Input(mouse) != CSpriteButton::kClicked) return kNothing;
    // The button is asked for its state after it has handled the click, so the flag follows the
    // button instead of being flipped here and the two cannot drift apart.
    m_checked = m_button->GetState() == CSpriteButton::kPressed;
    return m_checked ? kTurnedOn : kTurnedOff;
}

void CCheckBox::AttachLabel(CTextLabel* label, int32_t dx, int32_t dy) {
    m_label = label;
    // The offset is measured from the box's corner, but the centre is the point shared by the
    // whole box, so that scaling keeps the label in place relative to the cell.
    widget::Parts(m_sprite).Label(label).MoveTo(m_x + dx, m_y + dy).CentreAt(m_x + m_cx, m_y + m_cy);
}

void CCheckBox::AttachButton(CSpriteButton* button, int32_t dx, int32_t dy) {
    m_button = button;
    widget::Parts(m_sprite).Button(button).MoveTo(m_x + dx, m_y + dy).CentreAt(m_x + m_cx, m_y + m_cy);
}
