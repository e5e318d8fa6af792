/*
 * Shows the player unit's life ratio as a bar and digits by swapping the image rectangles of fixed
 * sprites. Init adds the sprites in Part order, so the start table must keep the order of that
 * enum. Update then changes only the bar and the three digits.
 */
#include "game/interface/DigitReadout.h"

#include <algorithm>

#include "game/battle/BattleWorld.h"
#include "game/interface/ConsoleLayout.h"
#include "game/interface/ConsoleSystem.h"
#include "game/units/Unit.h"

namespace {

struct Placed {
    SpriteRect rect;
    int32_t x, y;
};

// The readout's sprites at start, in part order.
constexpr Placed kReadoutStart[CDigitReadout::kParts] = {
    {{0, 177, 235, 193}, 203, 439},   {{178, 193, 245, 203}, 209, 442}, {{128, 132, 228, 136}, 284, 445},
    {{187, 82, 199, 92}, 382, 442},   {{187, 72, 199, 82}, 395, 442},   {{187, 72, 199, 82}, 408, 442},
    {{211, 122, 222, 132}, 421, 442},
};

}  // namespace

SpriteRect CDigitReadout::DigitCell(int32_t d) {
    // Digits 0-4 and 5-9 stand in two image columns, 10 pixels a row: 7 gives {199, 92, 211, 102}.
    return d < 5 ? SpriteRect{175, 72 + 10 * d, 187, 82 + 10 * d}
                 : SpriteRect{199, 72 + 10 * (d - 5), 211, 82 + 10 * (d - 5)};
}

SpriteRect CDigitReadout::BarRect(int32_t a) {
    // For 45 the top is 136 and the bar {128, 136, 173, 140}; 0 gives a bar of no width.
    const int32_t top = a < 30 ? 140 : a < 60 ? 136 : 132;
    return {128, top, 128 + a, top + 4};
}

// The product is a double: 0.29f lies just under 0.29 and gives 28, where a float product would
// round up to 29.
int32_t CDigitReadout::Percent(float ratio) { return int32_t(ratio * 100.0); }

bool CDigitReadout::Init(int32_t layout) {
    const LayoutOffset o = PickLayout(kBottomCentreLayouts, layout);
    if (m_batch.Create(m_console, kParts, "Keiki01.tga")) {
        for (int32_t part = 0; part < kParts; ++part)
            m_sprites[part] = m_batch.Add(kReadoutStart[part].rect, kReadoutStart[part].x + o.x, kReadoutStart[part].y + o.y, true);
    }
    return Reset();
}

void CDigitReadout::Release() {
    m_batch.Release();
    for (int32_t& sprite : m_sprites) sprite = -1;
}

bool CDigitReadout::Update() {
    const CUnit* unit = PlayerUnit();
    // Kept within 0-100, the bar within its image row.
    const int32_t a = unit ? std::clamp(Percent(unit->GetLifeRatio()), 0, 100) : 0;
    // Only the hundreds digit is blanked, so 7 reads 07.
    m_batch.SetRect(m_sprites[kHundreds], a / 100 > 0 ? DigitCell(a / 100) : kBlankCell);
    m_batch.SetRect(m_sprites[kTens], DigitCell((a % 100) / 10));
    m_batch.SetRect(m_sprites[kUnits], DigitCell(a % 10));
    m_batch.SetRect(m_sprites[kBar], BarRect(a));
    return true;
}

bool CDigitReadout::Draw() {
    m_batch.Draw();
    return true;
}
