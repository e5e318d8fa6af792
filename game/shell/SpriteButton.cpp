/*
 * Keeps one sprite cell whose source rectangle follows the button's state, and turns mouse input
 * into state changes and a result for the caller. Input tests the cursor against the button's box
 * and hands over to the push or toggle rules, which go through SetState and from there to
 * ShowRect. The sprite and the label are borrowed, and moving, scaling and fading are passed to
 * both.
 */
#include "game/shell/SpriteButton.h"

#include "engine/render/Sprite.h"
#include "game/shell/TextLabel.h"
#include "game/shell/WidgetParts.h"

CSpriteButton::CSpriteButton() = default;

CSpriteButton::~CSpriteButton() { Release(); }

bool CSpriteButton::Create(const SpriteButtonDesc& desc) {
    Release();
    if (!desc.sprite) return false;
    m_sprite = desc.sprite;
    m_type = desc.type;
    m_normal = desc.normal;
    m_hasAlternate = desc.hasAlternate, m_alternate = desc.alternate;
    m_hasPressed = desc.hasPressed, m_pressed = desc.pressed;
    m_hasHover = desc.hasHover, m_hover = desc.hover;
    m_x = desc.x, m_y = desc.y;
    const int32_t rect[4] = {m_normal.left, m_normal.top, m_normal.right, m_normal.bottom};
    m_cell = m_sprite->AddSprite(rect, m_x, m_y, uint32_t(desc.layer), true);
    // The hit box is the size of the normal image, whichever image is showing, and SetScale does
    // not change it.
    m_width = widget::Width(m_normal);
    m_height = widget::Height(m_normal);
    // Needs the new cell index, and replaces the normal image and visibility given to AddSprite
    // when the button starts in another state.
    SetState(desc.startState);
    return true;
}

void CSpriteButton::Release() {
    if (m_sprite && m_cell >= 0) m_sprite->RemoveSprite(m_cell);
    // Keeps a later Release, such as the destructor's, from removing a cell index that may by then
    // belong to something else.
    m_cell = -1;
}

void CSpriteButton::ShowRect(uint8_t has, const gfx::RECT& rect) {
    // A state without an image of its own falls back to the normal one. Showing the cell here is
    // also what brings a button back from kHidden.
    widget::SetCellRect(m_sprite, m_cell, has ? rect : m_normal);
    if (m_sprite) m_sprite->SetVisible(m_cell, true);
}

bool CSpriteButton::SetState(int32_t state) {
    m_state = state;
    switch (state) {
        case kNormal: ShowRect(0, m_normal); break;
        case kAlternate: ShowRect(m_hasAlternate, m_alternate); break;
        case kPressed: ShowRect(m_hasPressed, m_pressed); break;
        case kHover: ShowRect(m_hasHover, m_hover); break;
        case kHidden:
            if (m_sprite) m_sprite->SetVisible(m_cell, false);
            break;
        default: return true;  // stored, nothing else changes
    }
    // Sets the label's visibility directly, so a label hidden on its own comes back with the next
    // visible state.
    if (m_label) m_label->Show(state != kHidden);
    return true;
}

bool CSpriteButton::SetPosition(int32_t x, int32_t y) {
    widget::Parts(m_sprite).Cell(m_cell).Label(m_label).MoveBy(x - m_x, y - m_y);
    m_x = x, m_y = y;
    return true;
}

bool CSpriteButton::GetPosition(int32_t* x, int32_t* y) const {
    widget::CopyOut(m_x, m_y, x, y);
    return true;
}

bool CSpriteButton::SetScale(float sx, float sy) {
    widget::Parts(m_sprite).Cell(m_cell).Label(m_label).SetScale(sx, sy);
    return true;
}

bool CSpriteButton::SetAlpha(float alpha) {
    widget::Parts(m_sprite).Cell(m_cell).Label(m_label).SetAlpha(alpha);
    return true;
}

void CSpriteButton::SetCenter(int32_t cx, int32_t cy) {
    if (m_sprite) m_sprite->SetCenter(m_cell, cx, cy);
    // The cell takes its centre relative to itself, the label as a screen point: at x 100 a cx of
    // 20 gives 120.
    widget::Parts(m_sprite).Label(m_label).CentreAt(m_x + cx, m_y + cy);
}

void CSpriteButton::GetCenter(int32_t* cx, int32_t* cy) const {
    if (m_sprite && m_cell >= 0) {
        m_sprite->GetCenter(m_cell, cx, cy);
        return;
    }
    if (cx) *cx = 0;
    if (cy) *cy = 0;
}

// Lines the label up with the button's present centre. Its visibility is left alone until the next
// SetState.
void CSpriteButton::AttachLabel(CTextLabel* label) {
    m_label = label;
    int32_t cx = 0, cy = 0;
    GetCenter(&cx, &cy);
    widget::Parts(m_sprite).Label(m_label).CentreAt(m_x + cx, m_y + cy);
}

int32_t CSpriteButton::Input(const MouseBlock* mouse) {
    if (!mouse || m_state == kAlternate || m_state == kHidden) return kNothing;
    const bool inside = widget::Inside(*mouse, m_x, m_y, m_width, m_height);
    if (m_type == kPush) return InputPush(*mouse, inside);
    if (m_type == kToggle) return InputToggle(*mouse, inside);
    return kNothing;
}

// A release inside clicks, wherever the press began; the state stays as it was then.
int32_t CSpriteButton::InputPush(const MouseBlock& mouse, bool inside) {
    if (!inside) {
        // Leaving the box drops the pressed image, so a press dragged off the button and released
        // there does not click.
        SetState(kNormal);
        return kNothing;
    }
    if (widget::Held(mouse)) {
        SetState(kPressed);
        return kOver;
    }
    if (widget::Released(mouse)) return kClicked;
    SetState(kHover);
    return kOver;
}

// On (3) stays while the cursor is away; hover shows only while off.
int32_t CSpriteButton::InputToggle(const MouseBlock& mouse, bool inside) {
    if (!inside) {
        if (m_state == kHover) SetState(kNormal);
        return kNothing;
    }
    if (widget::Released(mouse)) {
        // Off to on and back: a release at hover (4) gives 3, the next release gives 0, and the
        // following event with the cursor still inside shows hover again.
        SetState(m_state == kNormal || m_state == kHover ? kPressed : kNormal);
        return kClicked;
    }
    if (m_state == kNormal) SetState(kHover);
    return kOver;
}
