/*
 * Starts a movie in Load and counts frames in Active until a released mouse button or the frame
 * limit calls Stop; the two fade steps change the phase at once and draw nothing.
 */
#include "game/menus/OpeningScreen.h"

#include <string>

#include "engine/core/AppManager.h"
#include "engine/core/InputBlocks.h"
#include "engine/core/Y3DSoundContext.h"
#include "engine/render/Show.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/shell/WidgetParts.h"

COpeningScreen::COpeningScreen(CMenuFrontEnd* owner) : CMenuScreen(owner) {}

COpeningScreen::~COpeningScreen() { Release(); }

bool COpeningScreen::Load() {
    m_nextScreen = CMenuFrontEnd::kOpening;
    m_phase = kFadeIn;
    m_fadeCounter = 0;
    // Called here so that the first Update is already an active one.
    FadeIn();
    const std::string path = std::string(m_owner->GetDirectory()) + "\\Data\\Movie\\Opening.mpg";
    if (m_visual) {
        m_movie = std::make_unique<CShow>(m_visual, m_sound ? m_sound->GetSoundMgr() : nullptr);
        // A movie that can't be created leaves the screen waiting for the same click or frame
        // limit.
        if (m_movie->Create()) m_movie->Play(path.c_str(), GetMainWindow());
    }
    m_frames = 0;
    return true;
}

void COpeningScreen::Release() { m_movie.reset(); }

bool COpeningScreen::FadeIn() {
    m_fadeCounter = 0;
    m_phase = kActive;
    return true;
}

void COpeningScreen::Stop() {
    if (m_movie) m_movie->Stop();
    Leave(CMenuFrontEnd::kTitle);
}

bool COpeningScreen::Active(const MouseBlock* mouse) {
    if (mouse && widget::Released(*mouse)) Stop();
    // Every active frame counts, and the equality test fires once, on frame 9720.
    if (++m_frames == kMaxFrames) Stop();
    return true;
}

bool COpeningScreen::FadeOut() {
    m_fadeCounter = 0;
    m_phase = kFinished;
    return true;
}
