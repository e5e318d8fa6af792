/*
 * Maps the unit's warning flags to lamps and runs each lamp through a small timer. Update first
 * gathers the flags into one lit state per lamp, then Light restarts the hold of the lit ones, and
 * Age moves the timer of every lamp on and puts out those that have run down. Sprite and sound
 * follow the same hold counter.
 */
#include "game/interface/WarningLamps.h"

#include "game/battle/BattleWorld.h"
#include "game/interface/ConsoleLayout.h"
#include "game/interface/ConsoleSystem.h"
#include "game/shell/SoundEffect.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/units/Unit.h"

namespace {

struct LampDesc {
    SpriteRect rect;
    int32_t x, y;
    int32_t sound;  // number in category 4, looping
};

// The last two lamps share one screen position, so they overlap when both are lit.
constexpr LampDesc kLampDescs[CWarningLamps::kLamps] = {
    {{175, 18, 249, 41}, 555, 269, 5},   // near or at the play-area edge
    {{175, 41, 249, 64}, 555, 294, 3},   // a missile aimed at the unit
    {{175, 64, 249, 78}, 555, 319, 2},   // an enemy has the unit in sight
    {{175, 106, 249, 120}, 555, 335, 2}, // flag 5
    {{175, 78, 249, 92}, 555, 335, 4},   // the unit took damage
};

// The lamp each warning flag lights (flag 4, low durability, has none).
constexpr int32_t kLampOfFlag[kWarningLamps] = {0, 0, 1, 2, -1, 3, 4};

}  // namespace

bool CWarningLamps::Init(int32_t layout) {
    const LayoutOffset o = PickLayout(kBottomRightLayouts, layout);
    CBattleWorld* world = World();
    SoundEffectMgr* sounds = world ? world->GetSoundEffectMgr() : nullptr;
    const bool drawn = m_batch.Create(m_console, kLamps, "Keiki02.tga");
    for (int32_t i = 0; i < kLamps; ++i) {
        Lamp& lamp = m_lamps[size_t(i)];
        const LampDesc& desc = kLampDescs[i];
        if (drawn) lamp.sprite = m_batch.Add(desc.rect, desc.x + o.x, desc.y + o.y, false);
        lamp.sound = sounds ? sounds->CreateSoundEffect({4, desc.sound, -1}) : nullptr;
        lamp.channel = -1;
        lamp.playing = false;
    }
    return Reset();
}

void CWarningLamps::Release() {
    for (Lamp& lamp : m_lamps) {
        if (lamp.sound) {
            // A running sound is stopped through its own object, so this comes before the release.
            if (lamp.playing) lamp.sound->Stop(lamp.channel);
            lamp.sound->Release();
        }
        lamp.sound = nullptr;
        lamp.sprite = -1;
        lamp.playing = false;
        lamp.channel = -1;
    }
    m_batch.Release();
}

void CWarningLamps::Light(Lamp& lamp) {
    m_batch.Show(lamp.sprite, true);
    lamp.hold = 0;
    // Light runs on every update while the flag is set; the playing mark keeps the sound from
    // being started again each time.
    if (lamp.sound && !lamp.playing) {
        lamp.channel = lamp.sound->Play(-1);
        lamp.playing = true;
    }
}

void CWarningLamps::Age(Lamp& lamp) {
    if (lamp.hold < 0) return;
    // Light sets the hold to 0 and Age makes it 1 in the same update. Without the flag it reaches
    // 31 after 30 more updates, and the next one puts the lamp out.
    if (lamp.hold < kHoldFrames + 1) {
        ++lamp.hold;
        return;
    }
    m_batch.Show(lamp.sprite, false);
    lamp.hold = -1;
    if (lamp.sound && lamp.playing) lamp.sound->Stop(lamp.channel);
    lamp.channel = -1;
    lamp.playing = false;
}

bool CWarningLamps::Update() {
    CUnit* unit = PlayerUnit();
    if (unit) {
        const uint8_t* flags = unit->GetWarnings();
        // Flags 0 and 1 share lamp 0, so they are merged here and each lamp is lit at most once
        // per update.
        bool lit[kLamps] = {};
        for (int32_t flag = 0; flag < kWarningLamps; ++flag) {
            if (flags[flag] && kLampOfFlag[flag] >= 0) lit[kLampOfFlag[flag]] = true;
        }
        for (int32_t i = 0; i < kLamps; ++i) {
            if (lit[i]) Light(m_lamps[size_t(i)]);
        }
        // Cleared only after the flags were read, so this update still counts the hit. Left set,
        // it would restart the hold on every update.
        if (flags[kAttackedLamp]) unit->ClearWarning(kAttackedLamp);
    }
    // Runs without a unit too, so lamps still lit go out in time.
    for (Lamp& lamp : m_lamps) Age(lamp);
    return true;
}

bool CWarningLamps::Draw() {
    m_batch.Draw();
    return true;
}
