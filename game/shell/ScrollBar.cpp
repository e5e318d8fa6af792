/*
 * Turns a total, a page size and a position into a thumb measured in pixels, and mouse input back
 * into a position. SetTotal and SetPos go through Layout, which works out the thumb's length and
 * offset, and PlaceThumb, which limits them and moves the cells. Input runs the other way: a drag
 * or wheel step moves the thumb first and PositionFromThumb reads the item from it, while track
 * and button clicks set the position and lay out again. The sprite is borrowed and has to stay
 * alive until Release.
 */
#include "game/shell/ScrollBar.h"

#include <algorithm>

#include "engine/render/Sprite.h"

CScrollBar::CScrollBar() = default;

CScrollBar::~CScrollBar() { Release(); }

bool CScrollBar::Create(const ScrollBarDesc& desc) {
    Release();
    if (!desc.sprite) return false;
    m_sprite = desc.sprite;
    m_up = std::make_unique<CSpriteButton>();
    m_up->Create(desc.up);
    m_down = std::make_unique<CSpriteButton>();
    m_down->Create(desc.down);
    m_trackRect = desc.track;
    m_trackCell = widget::AddCell(m_sprite, m_trackRect, desc.x, desc.y, desc.layer, true);
    const gfx::RECT pieces[3] = {desc.thumbTop, desc.thumbMiddle, desc.thumbBottom};
    for (int32_t i = 0; i < 3; ++i) {
        m_thumbRect[i] = pieces[i];
        m_thumbCell[i] = widget::AddCell(m_sprite, pieces[i], desc.x, desc.y, desc.layer, true);
    }
    m_topHeight = widget::Height(desc.thumbTop);
    m_bottomHeight = widget::Height(desc.thumbBottom);
    m_page = desc.page;
    m_thumbX = desc.thumbX, m_trackTop = desc.trackTop;
    m_columnRight = desc.columnRight, m_trackBottom = desc.trackBottom;
    m_x = desc.x, m_y = desc.y;
    // m_x and m_y already hold the target, so this moves by zero: the buttons stay at the screen
    // positions of their own descriptions.
    SetPosition(desc.x, desc.y);
    m_position = 0;
    PlaceThumb(0);
    m_state = kShown;
    return true;
}

void CScrollBar::Release() {
    // Destroying the buttons removes their cells; the bar itself removes just the track and the
    // thumb pieces. With m_sprite null afterwards, a second Release leaves the sprite alone.
    m_up.reset();
    m_down.reset();
    if (m_sprite) {
        m_sprite->RemoveSprite(m_trackCell);
        for (int32_t cell : m_thumbCell) m_sprite->RemoveSprite(cell);
    }
    m_sprite = nullptr;
    m_trackCell = -1;
    std::fill(std::begin(m_thumbCell), std::end(m_thumbCell), -1);
    m_dragging = 0;
}

widget::Parts CScrollBar::AllParts() {
    widget::Parts parts(m_sprite);
    parts.Cell(m_trackCell).Cell(m_thumbCell[0]).Cell(m_thumbCell[1]).Cell(m_thumbCell[2]);
    return std::move(parts.Button(m_up.get()).Button(m_down.get()));
}

void CScrollBar::Show(bool shown) {
    widget::Parts(m_sprite).Cell(m_trackCell).Cell(m_thumbCell[0]).Cell(m_thumbCell[2]).Show(shown);
    // With no middle height the cell still has its last rectangle and would cover the bottom
    // piece, so it is shown only when there is something to fill.
    if (m_sprite) m_sprite->SetVisible(m_thumbCell[1], shown && m_middleHeight > 0);
    const int32_t buttonState = shown ? CSpriteButton::kNormal : CSpriteButton::kHidden;
    for (CSpriteButton* button : {m_up.get(), m_down.get()})
        if (button) button->SetState(buttonState);
}

bool CScrollBar::SetState(int32_t state) {
    switch (state) {
        case kShown:
        case kInactive:
        case kHidden:
            Show(state != kHidden);
            m_state = state;
            break;
        case 3:
        case 4: m_state = kShown; break;
        default: break;
    }
    return true;
}

void CScrollBar::SetPosition(int32_t x, int32_t y) {
    AllParts().MoveBy(x - m_x, y - m_y);
    // The thumb's coordinates are absolute and have to shift with the bar, or ThumbOffset would
    // change: moving y from 100 to 130 takes a thumb at 150 to 180.
    m_thumbScreenX += x - m_x;
    m_thumbY += y - m_y;
    m_x = x, m_y = y;
}

void CScrollBar::GetPosition(int32_t* x, int32_t* y) const {
    widget::CopyOut(m_x, m_y, x, y);
}

void CScrollBar::GetCenter(int32_t* cx, int32_t* cy) const {
    widget::CopyOut(m_cx, m_cy, cx, cy);
}

void CScrollBar::SetCenter(int32_t cx, int32_t cy) {
    m_cx = cx, m_cy = cy;
    AllParts().CentreAt(m_x + cx, m_y + cy);
}

void CScrollBar::SetScale(float sx, float sy) { AllParts().SetScale(sx, sy); }

void CScrollBar::SetAlpha(float alpha) { AllParts().SetAlpha(alpha); }

void CScrollBar::SetTotal(int32_t total) {
    m_total = std::max(total, 0);
    Layout();
}

void CScrollBar::SetPos(int32_t position) {
    m_position = position;
    Layout();
}

// With no items (or no track) the thumb fills the track; a position past the total shows no
// thumb rather than a negative one.
void CScrollBar::Layout() {
    const int32_t track = std::max(GetTrackLength(), 0);
    if (m_total <= 0) {
        m_thumbLength = track;
        PlaceThumb(0);
        return;
    }
    // Near the end fewer items than a page remain and the thumb shrinks. Track 200, total 50, page
    // 10: position 5 gives length 40 at offset 20, position 45 gives length 20 at offset 180. The
    // products are 64-bit so that large totals do not overflow.
    const int64_t visible = std::clamp<int64_t>(std::min<int64_t>(m_page, int64_t(m_total) - m_position), 0, m_total);
    m_thumbLength = int32_t(int64_t(track) * visible / m_total);
    PlaceThumb(int32_t(int64_t(track) * m_position / m_total));
}

// A thumb too short for its two end pieces is drawn as just those, and it stays inside
// the track at that length.
void CScrollBar::PlaceThumb(int32_t offset) {
    const int32_t ends = m_topHeight + m_bottomHeight;
    m_middleHeight = std::max(m_thumbLength - ends, 0);
    m_thumbLength = std::max(m_thumbLength, ends);
    // The outer max matters when the track is shorter than the thumb and the limit is negative.
    // Track 200 and thumb 12 turn offset 196 into 188.
    offset = std::max(0, std::min(offset, GetTrackLength() - m_thumbLength));
    m_thumbScreenX = m_x + m_thumbX;
    m_thumbY = m_y + m_trackTop + offset;
    if (!m_sprite) return;
    if (m_middleHeight > 0) {
        gfx::RECT middle = m_thumbRect[1];
        // The middle grows by taking more rows of the texture from its top edge, not by scaling.
        middle.bottom = middle.top + m_middleHeight;
        widget::SetCellRect(m_sprite, m_thumbCell[1], middle);
    }
    m_sprite->SetVisible(m_thumbCell[1], m_middleHeight > 0 && m_state != kHidden);
    m_sprite->SetPosition(m_thumbCell[0], m_thumbScreenX, m_thumbY);
    m_sprite->SetPosition(m_thumbCell[1], m_thumbScreenX, m_thumbY + m_topHeight);
    m_sprite->SetPosition(m_thumbCell[2], m_thumbScreenX, m_thumbY + m_topHeight + m_middleHeight);
}

int32_t CScrollBar::PositionFromThumb() const {
    const int32_t track = GetTrackLength();
    if (track <= 0) return 0;
    // Inverse of Layout's offset, rounded down. With track 200, total 50 and a thumb of 40, the
    // lowest offset 160 gives 40, the last full page of 10.
    return int32_t(int64_t(m_total) * ThumbOffset() / track);
}

bool CScrollBar::InColumn(const MouseBlock& mouse) const {
    return mouse.clientX >= m_x + m_thumbX && mouse.clientX < m_x + m_columnRight;
}

int32_t CScrollBar::Input(const MouseBlock* mouse) {
    if (!mouse || m_state == kInactive || m_state == kHidden) return kNothing;
    // The drag ends before the hit test, so that a release is handled as an ordinary mouse event.
    if (!widget::Held(*mouse)) m_dragging = 0;
    const bool onThumb =
        InColumn(*mouse) && mouse->clientY >= m_thumbY && mouse->clientY < m_thumbY + m_thumbLength;
    if (onThumb && !widget::Held(*mouse)) return kNothing;
    if (onThumb && !m_dragging) {
        m_dragging = 1;
        m_dragStartX = mouse->clientX;
        m_lastDragY = mouse->clientY;
        return kNothing;
    }
    if (m_dragging) {
        // The step is taken from the last event, not from the press, so a thumb stopped at a track
        // end follows as soon as the mouse turns back. The column is not tested here: a drag goes
        // on when the cursor leaves it sideways.
        PlaceThumb(ThumbOffset() + mouse->clientY - m_lastDragY);
        m_lastDragY = mouse->clientY;
        const int32_t position = PositionFromThumb();
        if (position == m_position) return kNothing;
        m_position = position;
        return kMoved;
    }
    if (mouse->deltaZ != 0) {
        // The thumb keeps its pixel offset even when the item stays the same, so small steps add
        // up: with 10 items on a track of 200 an item is 20 pixels, and the fourth step down from
        // the top reports kMoved.
        PlaceThumb(ThumbOffset() + (mouse->deltaZ > 0 ? -kWheelStep : kWheelStep));
        const int32_t position = PositionFromThumb();
        if (position != m_position) {
            m_position = position;
            return kMoved;
        }
    }
    if (const int32_t result = InputTrack(*mouse)) return result;
    return InputButtons(mouse);
}

int32_t CScrollBar::InputTrack(const MouseBlock& mouse) {
    if (!widget::Released(mouse) || !InColumn(mouse)) return kNothing;
    if (mouse.clientY >= m_y + m_trackTop && mouse.clientY < m_thumbY) {
        SetPos(m_page < m_position ? m_position - m_page : 0);
        return kPageUp;
    }
    if (mouse.clientY >= m_thumbY + m_thumbLength && mouse.clientY < m_y + m_trackBottom) {
        // Stops at the last full page. Total 50, page 10: from 25 it goes to 35, from 35 to 40.
        // The result is kPageDown even if the position stays.
        SetPos(m_position + 2 * m_page < m_total ? m_position + m_page : std::max(m_total - m_page, 0));
        return kPageDown;
    }
    return kNothing;
}

int32_t CScrollBar::InputButtons(const MouseBlock* mouse) {
    if (m_up && m_up->Input(mouse) == CSpriteButton::kClicked) {
        SetPos(std::max(m_position - 1, 0));
        return kUp;
    }
    if (m_down && m_down->Input(mouse) == CSpriteButton::kClicked) {
        // Total 50 and page 10 allow a step from 39 to 40 but none from 40. The click is reported
        // either way.
        if (m_page < m_total - m_position) SetPos(m_position + 1);
        return kDown;
    }
    return kNothing;
}
