/*
 * Draws the mouse pointer as a single sprite: SetState picks its picture, and Update places it at
 * the mouse position plus that picture's offset.
 */
#include "game/interface/MapModeCursor.h"

#include "engine/core/InputBlocks.h"
#include "game/interface/MapMode.h"

namespace {

struct CursorPicture {
    SpriteRect rect;
    int32_t dx, dy;  // the picture's top-left corner from the mouse position
};

// Indexed by State, so the order must match the enum. In kRoutePoint a mouse at (400, 300) puts
// the corner at (389, 289), centring the 23-pixel picture on it.
constexpr CursorPicture kPictures[CMapModeCursor::kStates] = {
    {{1, 25, 16, 45}, 0, 0},       {{88, 27, 105, 44}, -8, -8}, {{17, 25, 39, 47}, -11, -11},
    {{85, 1, 108, 24}, -8, -8},    {{133, 1, 156, 24}, -8, -8}, {{61, 1, 84, 24}, -8, -8},
    {{109, 1, 132, 24}, -8, -8},   {{17, 25, 39, 47}, -11, -11},
};

}  // namespace

SpriteRect CMapModeCursor::StateRect(int32_t state) {
    return state >= 0 && state < kStates ? kPictures[state].rect : SpriteRect{};
}

bool CMapModeCursor::Init(int32_t) {
    if (m_owner && m_batch.Create(m_owner->GetVisualContext(), m_owner->GetImagePack(), 1, "MapMode03.tga")) {
        m_sprite = m_batch.Add(kPictures[m_state].rect, 0, 0, true);
    }
    return true;
}

bool CMapModeCursor::Update(const MouseBlock* mouse) {
    if (!mouse) return true;
    m_position = {mouse->clientX + kPictures[m_state].dx, mouse->clientY + kPictures[m_state].dy};
    m_batch.Move(m_sprite, m_position[0], m_position[1]);
    return true;
}

void CMapModeCursor::SetState(int32_t state) {
    if (state < 0 || state >= kStates) return;
    m_state = state;
    // The picture changes at once, but its offset takes effect only at the next Update.
    m_batch.SetRect(m_sprite, kPictures[state].rect);
}

bool CMapModeCursor::Draw() {
    m_batch.Draw();
    return true;
}
