#pragma once
// The base of every menu screen. The front end builds a screen, calls Load once, then every
// frame Update with the mouse block and Draw, and reads GetState; in the finished phase it
// replaces the screen with the one GetNextScreen names.
#include <cstdint>

struct MouseBlock;
class CImeEdit;
class CMenuFrontEnd;
class CSoundEffect;
class CY3DSoundContext;
class CY3DVisualContext;
class SoundEffectMgr;

class CMenuScreen {
public:
    enum Phase : int32_t { kFadeIn = 0, kActive = 1, kFadeOut = 2, kFinished = 3 };

    explicit CMenuScreen(CMenuFrontEnd* owner);
    virtual ~CMenuScreen() = default;
    CMenuScreen(const CMenuScreen&) = delete;
    CMenuScreen& operator=(const CMenuScreen&) = delete;

    virtual bool Load() = 0;
    virtual void Release() = 0;
    // Fade-in, active or fade-out step by the phase; nothing once finished.
    virtual bool Update(const MouseBlock* mouse);
    virtual bool Draw() = 0;
    virtual int32_t GetState() const { return m_phase; }
    virtual int32_t GetNextScreen() const { return m_nextScreen; }
    // No screen hands a parameter to the next one.
    virtual int32_t GetNextParam() const { return 0; }

protected:
    virtual bool FadeIn() = 0;
    virtual bool Active(const MouseBlock* mouse) = 0;
    virtual bool FadeOut() = 0;

    // Plays a menu sound on any free channel; a null sound is skipped.
    static void PlaySound(CSoundEffect* sound);
    // Leaves the screen: the next screen and the fade-out from its first step, in one step.
    void Leave(int32_t nextScreen);
    // One step of a fade counted in the fade counter: the step number (the sound, when given,
    // plays at step 1), or 0 once `frames` steps are over, the counter back to 0 and the phase
    // moved on to `endPhase`.
    int32_t FadeStep(int32_t frames, int32_t endPhase, CSoundEffect* firstSound = nullptr);

    CY3DVisualContext* m_visual = nullptr;
    CY3DSoundContext* m_sound = nullptr;
    CMenuFrontEnd* m_owner = nullptr;
    CImeEdit* m_ime = nullptr;
    int32_t m_phase = kFadeIn;
    int32_t m_nextScreen = 0;
    int32_t m_fadeCounter = 0;  // frames of the running fade (or of a screen's own timeline)
    SoundEffectMgr* m_effects = nullptr;
};
