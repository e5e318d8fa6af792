/*
 * Fills in the steps of RunGameProcedure with the game's own contexts: the order of start-up is
 * decided there, the work is done here. The flow is handed pointers to the contexts, and the
 * filter points to the flow; all of them are members, so this object must stay where it is while
 * Run is going.
 */
#include "game/program/GameMain.h"

#include <cstdio>

#include "engine/core/AppManager.h"
#include "engine/core/FrameRate.h"
#include "engine/core/MathTable.h"
#include "engine/core/SoundMgr.h"
#include "engine/core/SystemInfoLog.h"
#include "game/program/MainLoop.h"
#include "game/program/MenuScript.h"

namespace {

// Without a sound device the game plays on silent; the player is told so once.
void ReportSilence(CY3DSoundContext& sound) {
    const SoundMgr* manager = sound.GetSoundMgr();
    if (manager && manager->IsSoundReady()) return;
    std::fprintf(stderr, "glenmarrow: no sound device could be opened; the game plays without sound.\n");
}

}  // namespace

// m_filter is built before m_flow, so at this point it may only store the address, not call
// through it.
CGameMain::CGameMain(CMenuScript* script, int32_t port) : m_filter(&m_flow), m_script(script) {
    m_flow.SetOwner(this);
    if (port >= 0) m_net.SetPort(port);
}

// The menus are let go before the network game manager they report to.
CGameMain::~CGameMain() { m_flow.Release(); }

VisualContextDesc CGameMain::RenderDesc() { return GameVisualContextDesc(); }

CSoundSettings CGameMain::SoundDesc() { return CSoundSettings{1, 0, 2, 44100, 255, 128, 50, 1000, 1.0f, 0}; }

CInputDesc CGameMain::InputDesc() { return CInputDesc{800, 600, 0, 0}; }

void CGameMain::Run() {
    const VisualContextDesc render = RenderDesc();
    m_end = RunGameProcedure({
        .prepare =
            [this] {
                SetMain(true);
                LogSystemInfo(CCpuInfo(), COSInfo());
                InitMathTables();
                AddMessageHook(&m_filter);
            },
        .initRender = [&] { return m_visual.Initialize(&render); },
        .initSound =
            [this] {
                const bool started = m_sound.Initialize(SoundDesc());
                // Goes by the sound manager's state and not by started, so the notice can appear
                // even when start-up carries on.
                ReportSilence(m_sound);
                return started;
            },
        .initInput = [this] { m_input.Init(InputDesc()); },
        .initIme = [this] { m_ime.Initialize(GetMainWindow(), 0, 255); },
        .initFlow = [this] { return m_flow.Initialize(&m_visual, &m_sound, &m_input, &m_ime, &m_net); },
        .loop =
            [this] {
                CFrameRate pacer;
                pacer.SetFps(60);
                RunMainLoop({[this] { return IsRunning(); },
                             [this] {
                                 // The refresh comes first because the script adds its keys to the
                                 // state just read; a later refresh would overwrite them.
                                 // Interrupt does not cut the frame short: its update still
                                 // follows.
                                 m_input.Refresh();
                                 if (m_script && !m_script->Frame(m_flow, m_input, m_ime, m_visual)) Interrupt();
                             },
                             [this] { m_flow.Update(); }, [this] { m_flow.Render(); }},
                            pacer);
            },
        .finish =
            [this] {
                ReleaseMathTables();
                // Unhooked before the flow is released, since the filter asks the flow for its
                // text-entry context.
                RemoveMessageHook(&m_filter);
                // The destructor calls Release again, so it has to bear a second call.
                m_flow.Release();
            },
    });
}
