#pragma once
// The game's main procedure: brings up the render, sound, input and text-entry contexts in
// order, hands them to the game flow and runs the 60-frames-per-second main loop until the
// application thread is asked to stop.
#include "engine/core/AppMain.h"
#include "engine/core/DirectInput.h"
#include "engine/core/ImeEdit.h"
#include "engine/core/Y3DSoundContext.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/net/NetGame.h"
#include "game/program/GameFlow.h"
#include "game/program/GameMsgFilter.h"
#include "game/program/MainLoop.h"

class CMenuScript;

class CGameMain : public CAppMain {
public:
    // With a script, the script plays in place of the player and ends the program when it ends;
    // port is the network port (negative: the game's own).
    explicit CGameMain(CMenuScript* script = nullptr, int32_t port = -1);
    ~CGameMain() override;
    void Run() override;
    // How Run ended: without the render or sound context, without the first screen, or after
    // running the main loop.
    GameProcedureEnd End() const { return m_end; }

    // The start descriptions the contexts are given.
    static VisualContextDesc RenderDesc();
    static CSoundSettings SoundDesc();
    static CInputDesc InputDesc();

private:
    CGameMsgFilter m_filter;
    CGameFlow m_flow;
    CY3DVisualContext m_visual;
    CY3DSoundContext m_sound;
    CDirectInput m_input;
    CImeEdit m_ime;
    CNetGame m_net;
    CMenuScript* m_script;
    GameProcedureEnd m_end = GameProcedureEnd::NoContexts;
};
