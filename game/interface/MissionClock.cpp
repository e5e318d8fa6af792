/*
 * Turns the world's elapsed seconds into six digit sprites, computed afresh on each Update, so no
 * time is stored here. The pause sign is separate: ShowIndicator keeps its flag apart from the
 * sprite, so the sign survives Release and Init.
 */
#include "game/interface/MissionClock.h"

#include <algorithm>

#include "game/battle/BattleWorld.h"
#include "game/interface/ConsoleLayout.h"
#include "game/interface/ConsoleSystem.h"

namespace {

constexpr SpriteRect kClockFrameRect = {0, 132, 128, 161};
constexpr SpriteRect kClockIndicatorRect = {0, 251, 15, 256};
constexpr int32_t kClockDigitX[6] = {32, 47, 69, 84, 105, 120};
constexpr int32_t kClockDigitY = 12;

}  // namespace

std::array<int32_t, 6> CMissionClock::Digits(uint32_t s) {
    // 45296 seconds give 1 2 3 4 5 6. The tens of hours stop at 9 because the image has only ten
    // cells: 360000 seconds, 100 hours, show as 90 00 00.
    const int32_t tensOfHours = int32_t(std::min<uint32_t>(s / 36000, 9));
    return {tensOfHours, int32_t((s % 36000) / 3600), int32_t((s % 3600) / 600),
            int32_t((s % 600) / 60), int32_t((s % 60) / 10), int32_t(s % 10)};
}

SpriteRect CMissionClock::DigitCell(int32_t d) {
    // The digits stand in two columns of five cells, 12 by 21 pixels. Digit 7 is the third in the
    // second column: {242, 114, 254, 135}.
    return d < 5 ? SpriteRect{230, 72 + 21 * d, 242, 93 + 21 * d}
                 : SpriteRect{242, 72 + 21 * (d - 5), 254, 93 + 21 * (d - 5)};
}

bool CMissionClock::Init(int32_t layout) {
    const LayoutOffset o = PickLayout(kFixedLayouts, layout);
    if (m_batch.Create(m_console, 8, "Keiki01.tga")) {
        // The frame first: the later sprites lie over it.
        m_frame = m_batch.Add(kClockFrameRect, 8 + o.x, 8 + o.y, true);
        m_indicator = m_batch.Add(kClockIndicatorRect, 13 + o.x, 12 + o.y, m_indicatorShown);
        for (size_t i = 0; i < m_digits.size(); ++i) m_digits[i] = m_batch.Add(DigitCell(0), kClockDigitX[i] + o.x, kClockDigitY + o.y, true);
    }
    return Reset();
}

void CMissionClock::Release() {
    m_batch.Release();
    m_indicator = m_frame = -1;
    m_digits.fill(-1);
}

bool CMissionClock::Update() {
    const CBattleWorld* world = World();
    // Without a world the clock shows zeros.
    const std::array<int32_t, 6> digits = Digits(world ? world->GetElapsedSeconds() : 0);
    for (size_t i = 0; i < digits.size(); ++i) m_batch.SetRect(m_digits[i], DigitCell(digits[i]));
    return true;
}

bool CMissionClock::Draw() {
    m_batch.Draw();
    return true;
}

void CMissionClock::ShowIndicator(bool shown) {
    m_indicatorShown = shown;
    m_batch.Show(m_indicator, shown);
}
