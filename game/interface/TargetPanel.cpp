/*
 * Turns the player unit's target into console sprites. Init adds them to two batches, one for the
 * frame, text and scan bar and one for the picture; after that only their rectangles, places and
 * visibility change. Update fetches the target, lets ShowTarget or ShowNoTarget set the values,
 * then has DrawName and DrawDigits turn those into glyphs. The last scan value is kept between
 * updates, and comparing with it drives the bar, the blinking label and the looping sound.
 */
#include "game/interface/TargetPanel.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "game/battle/BattleWorld.h"
#include "game/data/UnitData.h"
#include "game/interface/ConsoleGlyphFont.h"
#include "game/interface/ConsoleLayout.h"
#include "game/interface/ConsoleSystem.h"
#include "game/shell/SoundEffect.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/units/Unit.h"

namespace font = ConsoleGlyphFont;
using font::GlyphRect;

namespace {

constexpr SpriteRect kTargetFrameRect = {0, 18, 175, 129};
constexpr SpriteRect kScanLabelRect = {77, 239, 106, 249};
constexpr SpriteRect kPictureStart = {1, 1, 81, 97};
constexpr int32_t kNameX = 10, kNameY = 385;
constexpr int32_t kDistanceX[6] = {24, 31, 38, 45, 52, 59};
constexpr int32_t kDurabilityX[3] = {38, 45, 52};

SpriteRect DigitRect(int32_t d) { return {font::DigitLeft(d), 0, font::DigitLeft(d) + 6, 9}; }

}  // namespace

bool CTargetPanel::Init(int32_t layout) {
    const LayoutOffset o = PickLayout(kBottomLeftLayouts, layout);
    m_ox = o.x, m_oy = o.y;
    m_name.fill(char(0x80));
    m_distance = m_durability = 0;
    m_nameGlyphs.fill(-1), m_distanceDigits.fill(-1), m_durabilityDigits.fill(-1);
    // The 23 sprites are the frame, 10 name glyphs, 6 distance digits, 3 durability digits, the
    // percent sign, the scan label and the scan bar.
    if (m_glyphs.Create(m_console, 23, "Keiki02.tga")) {
        m_frame = m_glyphs.Add(kTargetFrameRect, 6 + m_ox, 362 + m_oy, true);
        for (int32_t& glyph : m_nameGlyphs) glyph = m_glyphs.Add(GlyphRect(font::kBlank), kNameX + m_ox, kNameY + m_oy, true);
        for (size_t i = 0; i < m_distanceDigits.size(); ++i)
            m_distanceDigits[i] = m_glyphs.Add(DigitRect(0), kDistanceX[i] + m_ox, 400 + m_oy, true);
        for (size_t i = 0; i < m_durabilityDigits.size(); ++i)
            m_durabilityDigits[i] = m_glyphs.Add(DigitRect(0), kDurabilityX[i] + m_ox, 415 + m_oy, true);
        m_percent = m_glyphs.Add(GlyphRect(font::GlyphOf('%')), 59 + m_ox, 415 + m_oy, true);
        m_scanLabel = m_glyphs.Add(kScanLabelRect, 11 + m_ox, 447 + m_oy, true);
        // The bar starts with no width, left and right both 1, which matches the last scan of 0
        // set below.
        m_scanBar = m_glyphs.Add({1, 130, 1, 134}, 12 + m_ox, 460 + m_oy, true);
        DrawName();
    }
    if (m_picture.Create(m_console, 1, "Unit.bmp")) m_pictureSprite = m_picture.Add(kPictureStart, 97 + m_ox, 370 + m_oy, false);
    m_lastScan = 0.0f;
    m_blink = 0;
    CBattleWorld* world = World();
    SoundEffectMgr* sounds = world ? world->GetSoundEffectMgr() : nullptr;
    m_targetSound = sounds ? sounds->CreateSoundEffect({4, 8, 0}) : nullptr;
    // The -1 makes this sound loop, so its channel must be kept to stop it; the target sound above
    // plays once.
    m_scanSound = sounds ? sounds->CreateSoundEffect({4, 10, -1}) : nullptr;
    m_targetChannel = m_scanChannel = -1;
    return Reset();
}

void CTargetPanel::Release() {
    // The stop goes through m_scanSound, so it has to come before that sound is released and
    // nulled.
    StopScanSound();
    for (CSoundEffect** sound : {&m_targetSound, &m_scanSound}) {
        if (*sound) (*sound)->Release();
        *sound = nullptr;
    }
    m_glyphs.Release();
    m_picture.Release();
    m_frame = m_percent = m_scanLabel = m_scanBar = m_pictureSprite = -1;
}

void CTargetPanel::SetName(const char* text) {
    m_name.fill(char(0x80));
    font::CopyText(text ? text : "", m_name);
}

// A channel of 0 or more marks the sound as running. Setting it to -1 makes a second call do
// nothing and lets ShowTarget start the sound again.
void CTargetPanel::StopScanSound() {
    if (m_scanSound && m_scanChannel >= 0) m_scanSound->Stop(m_scanChannel);
    m_scanChannel = -1;
}

bool CTargetPanel::Update() {
    CUnit* player = PlayerUnit();
    CUnit* target = player ? player->GetTarget() : nullptr;
    // Losing the target counts as a change too. The remembered pointer is only compared, never
    // followed.
    if (target != m_lastTarget && m_targetSound) m_targetChannel = m_targetSound->Play(-1);
    m_lastTarget = target;
    if (target) ShowTarget(player, target);
    else ShowNoTarget();
    DrawName();
    DrawDigits(m_distanceDigits, m_distance);
    DrawDigits(m_durabilityDigits, m_durability);
    return true;
}

void CTargetPanel::ShowTarget(CUnit* player, CUnit* target) {
    SetName(target->GetParam()->Name);
    // Without a contact entry the scan stays equal to the last one, which counts as standing
    // still, and the distance keeps its old value.
    float scan = m_lastScan;
    if (const UnitContact* entry = player->ContactOf(target)) {
        m_distance = std::clamp(int32_t(entry->Distance), 0, 999999);
        // Progress counts in thousandths: 500 gives 0.5 and 1000 a complete scan.
        scan = float(entry->ScanProgress) / 1000.0f;
    }
    // A truncated percentage, held to what three digits can show: a ratio of 0.756 gives 75.
    m_durability = std::clamp(int32_t(target->GetLifeRatio() * 100.0), 0, 999);
    if (scan == m_lastScan) {
        StopScanSound();
        m_blink = 0;
    } else {
        m_lastScan = scan;
        // The right edge runs from 1 to 81: a scan of 0.5 gives 41, a bar 40 pixels wide.
        m_glyphs.SetRect(m_scanBar, {1, 130, int32_t(scan * 80.0f + 1.0f), 134});
        if (m_scanSound && m_scanChannel < 0) m_scanChannel = m_scanSound->Play(-1);
        if (++m_blink >= kBlinkFrames) m_blink = 0;
    }
    // The counter runs from 0 to 39, so the label shows for 20 updates and hides for 20. A scan
    // standing still holds it at 0, which keeps the label on.
    m_glyphs.Show(m_scanLabel, m_blink < kBlinkFrames / 2);
    m_glyphs.Show(m_scanBar, true);
    // This must follow the SetName above, as it replaces the real name until the scan is complete.
    if (m_lastScan < 1.0f) SetName("UNKNOWN  ");
    const CBattleWorld* world = World();
    if (world->GetUnitData()) {
        const UnitRecord* record = world->GetUnitRecord(target->GetCountry(), target->GetType(), target->GetReg());
        if (record) m_picture.SetRect(m_pictureSprite, {record->SpriteLeft, record->SpriteTop, record->SpriteRight, record->SpriteBottom});
        m_picture.Show(m_pictureSprite, record != nullptr);
    }
}

void CTargetPanel::ShowNoTarget() {
    SetName("NONE     ");
    m_distance = m_durability = 0;
    StopScanSound();
    m_glyphs.Show(m_scanBar, false);
    m_picture.Show(m_pictureSprite, false);
}

// Glyphs differ in width, so each one is placed after the sum of the widths before it, with one
// pixel between them; a changed name therefore moves sprites as well as changing their rectangles.
void CTargetPanel::DrawName() {
    int32_t advance = 0;
    for (int32_t i = 0; i < kNameLength; ++i) {
        const int32_t g = font::GlyphOf(uint8_t(m_name[size_t(i)]));
        m_glyphs.SetRect(m_nameGlyphs[size_t(i)], GlyphRect(g));
        m_glyphs.Move(m_nameGlyphs[size_t(i)], kNameX + advance + m_ox, kNameY + m_oy);
        advance += font::Width(g) + 1;
    }
}

template <size_t N>
void CTargetPanel::DrawDigits(const std::array<int32_t, N>& sprites, int32_t value) {
    // Fills from the last digit backwards and keeps leading zeros: 42 in six digits shows 000042.
    // The value must not be negative, which the clamps in ShowTarget ensure.
    for (size_t i = N; i-- > 0; value /= 10) {
        const SpriteRect rows = m_glyphs.GetRect(sprites[i]);
        const int32_t d = value % 10;
        m_glyphs.SetRect(sprites[i], {font::DigitLeft(d), rows[1], font::DigitLeft(d) + 6, rows[3]});
    }
}

void CTargetPanel::AddOpaqueRects(std::vector<ScreenRect>& out) const { m_picture.AddOpaqueRects(out); }

bool CTargetPanel::Draw() {
    m_glyphs.Draw();
    m_picture.Draw();
    return true;
}
