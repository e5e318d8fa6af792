/*
 * Shows the weapon slots as six lines of sprites in one batch. Init reads the unit once for the
 * names and for which slots are filled, and lays out the sprites at fixed places. Update then
 * reads ammunition, readiness and range afresh and only swaps the source rectangles, so the names
 * and frames stay those of the start even when a slot's weapon changes.
 */
#include "game/interface/WeaponListPanel.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "game/battle/BattleWorld.h"
#include "game/interface/ConsoleGlyphFont.h"
#include "game/interface/ConsoleLayout.h"
#include "game/interface/ConsoleSystem.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"

namespace font = ConsoleGlyphFont;

namespace {

constexpr char kGroups[CWeaponListPanel::kLines] = {'H', 'H', 'S', 'S', 'P', 'P'};
constexpr int32_t kLineX[2] = {460, 548};
constexpr int32_t kLineY[3] = {363, 395, 427};
constexpr int32_t kFrameLeft[2] = {0, 88};
// Offsets of the two brightness bands in the font; an unraised weapon adds 18, which gives the
// four variants 0, 18, 36 and 54.
constexpr int32_t kBright = 0, kDim = 36;

// Even slots use the left column's frame and odd slots the right one's, with separate rows for
// filled and empty slots.
SpriteRect FrameRect(int32_t k, bool equipped) {
    const int32_t top = equipped ? 72 : 102;
    return {kFrameLeft[k % 2], top, kFrameLeft[k % 2] + 87, top + 30};
}

// The glyph in the font variant of the band and the raised flag.
SpriteRect GlyphRect(int32_t g, int32_t band, bool raised) { return font::GlyphRect(g, band + (raised ? 0 : 18)); }

}  // namespace

bool CWeaponListPanel::Init(int32_t layout) {
    const LayoutOffset o = PickLayout(kBottomRightLayouts, layout);
    const CUnit* unit = PlayerUnit();
    // The six lines use 96 sprites, each a frame, 11 glyphs and 4 digits, which fits in the 120
    // asked for.
    const bool drawn = m_batch.Create(m_console, 120, "Keiki01.tga");
    for (int32_t k = 0; k < kLines; ++k) {
        Line& line = m_lines[size_t(k)];
        line = Line{};
        const CWeapon* weapon = unit ? unit->GetWeapon(k) : nullptr;
        std::memset(line.text, 0x80, sizeof line.text);
        line.text[0] = char(127);
        line.text[1] = kGroups[k];
        line.text[2] = ':';
        // Three leading characters and eight for the name fill the 11 glyphs; what the name leaves
        // over keeps the 0x80 fill.
        font::CopyText(weapon ? weapon->GetData().Name : "NONE", std::span<char>(line.text + 3, 8));
        if (weapon) {
            line.present = line.equippedAtStart = line.raised = line.inRange = 1;
            // The limit is applied while the count is still unsigned, so a huge count becomes 9999
            // and not a negative number, and it fits the four digits.
            line.ammo = int32_t(std::min<uint32_t>(weapon->GetAmmo(), 9999));
        }
        line.glyphs.fill(-1), line.digits.fill(-1);
        if (!drawn) continue;
        // Slots run across, then down: slot 3 is in the right column of the second line, at 548,
        // 395 before the layout offset.
        const int32_t x = kLineX[k % 2] + o.x, y = kLineY[k / 2] + o.y;
        line.frame = m_batch.Add(FrameRect(k, line.equippedAtStart != 0), x, y, true);
        int32_t gx = x + 27;
        for (int32_t i = 0; i < kGlyphs; ++i) {
            const int32_t g = font::GlyphOf(uint8_t(line.text[i]));
            // The first three characters have fixed places; the name starts at x + 27 and advances
            // by each glyph's width plus one pixel.
            const int32_t at = i == 0 ? x + 7 : i == 1 ? x + 13 : i == 2 ? x + 21 : gx;
            if (i >= 3) gx += font::Width(g) + 1;
            line.glyphs[size_t(i)] = m_batch.Add(GlyphRect(g, kBright, true), at, y + 5, true);
        }
        // Digits are filled from the right with leading zeros, so 37 rounds show as 0037.
        for (int32_t d = kDigits - 1, value = line.ammo; d >= 0; --d, value /= 10)
            line.digits[size_t(d)] = m_batch.Add(GlyphRect(font::GlyphOf(uint8_t('0' + value % 10)), kBright, true),
                                                 x + 54 + 7 * d, y + 17, true);
    }
    return Reset();
}

void CWeaponListPanel::Release() {
    m_batch.Release();
    for (Line& line : m_lines) {
        line.glyphs.fill(-1), line.digits.fill(-1);
        line.frame = -1;
    }
}

bool CWeaponListPanel::Update() {
    const CUnit* unit = PlayerUnit();
    const CUnit* target = unit ? unit->GetTarget() : nullptr;
    const UnitContact* entry = target ? unit->ContactOf(target) : nullptr;
    for (int32_t k = 0; k < kLines; ++k) {
        Line& line = m_lines[size_t(k)];
        if (!target) line.inRange = 0;
        else if (entry) line.inRange = entry->InWeaponRange[k];
        const CWeapon* weapon = unit ? unit->GetWeapon(k) : nullptr;
        line.present = weapon ? 1 : 0;
        line.ammo = weapon ? int32_t(std::min<uint32_t>(weapon->GetAmmo(), 9999)) : 0;
        line.raised = weapon && weapon->GetReady() == 4 ? 1 : 0;
        m_batch.SetRect(line.frame, FrameRect(k, line.equippedAtStart != 0));
        // The name is bright only with the target in range and a slot that was filled at the
        // start, so a weapon gained later stays dim.
        const int32_t band = line.inRange && line.equippedAtStart ? kBright : kDim;
        for (int32_t i = 0; i < kGlyphs; ++i) {
            const int32_t g = font::GlyphOf(uint8_t(line.text[i]));
            m_batch.SetRect(line.glyphs[size_t(i)], GlyphRect(g, band, line.raised != 0));
        }
        // Range plays no part for the digits: they are bright while the slot holds a weapon and
        // held one at the start.
        const int32_t digitBand = (line.present || line.ammo > 0) && line.equippedAtStart ? kBright : kDim;
        for (int32_t d = kDigits - 1, value = line.ammo; d >= 0; --d, value /= 10)
            m_batch.SetRect(line.digits[size_t(d)], GlyphRect(font::GlyphOf(uint8_t('0' + value % 10)), digitBand, line.raised != 0));
    }
    return true;
}

bool CWeaponListPanel::Draw() {
    m_batch.Draw();
    return true;
}
