/*
 * Drives a screen through its phases: Update calls the one virtual step that fits the phase, and
 * the steps move the phase on through Leave or FadeStep, which share the fade counter.
 */
#include "game/menus/MenuScreen.h"

#include "game/menus/MenuFrontEnd.h"
#include "game/shell/SoundEffect.h"

CMenuScreen::CMenuScreen(CMenuFrontEnd* owner) : m_owner(owner) {
    if (owner) {
        m_visual = owner->GetVisualContext();
        m_sound = owner->GetSoundContext();
        m_ime = owner->GetImeContext();
        m_effects = owner->GetSoundEffectMgr();
    }
}

bool CMenuScreen::Update(const MouseBlock* mouse) {
    switch (m_phase) {
    case kFadeIn: FadeIn(); break;
    case kActive: Active(mouse); break;
    case kFadeOut: FadeOut(); break;
    default: break;
    }
    return true;
}

void CMenuScreen::PlaySound(CSoundEffect* sound) {
    if (sound) sound->Play(-1);
}

void CMenuScreen::Leave(int32_t nextScreen) {
    m_nextScreen = nextScreen;
    m_fadeCounter = 0;
    m_phase = kFadeOut;
}

int32_t CMenuScreen::FadeStep(int32_t frames, int32_t endPhase, CSoundEffect* firstSound) {
    const int32_t n = ++m_fadeCounter;
    if (n == 1) PlaySound(firstSound);
    // With frames at 20, calls 1 to 20 return their own number and call 21 returns 0 and sets the
    // end phase.
    if (n <= frames) return n;
    m_fadeCounter = 0;
    m_phase = endPhase;
    return 0;
}
