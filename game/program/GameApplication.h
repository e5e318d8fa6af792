#pragma once
// The game's application: describes the game window and runs the game main object as its
// main procedure on the application thread.
#include "engine/core/Application.h"
#include "engine/core/CountedPtr.h"
#include "game/program/MainLoop.h"

class CGameMain;
class CMenuScript;

class CGameApplication : public CApplication {
public:
    // The script and the port go to the game's main procedure (CGameMain). end (may be null)
    // gets how that procedure ended; it is left untouched when the window could not be made.
    explicit CGameApplication(CMenuScript* script = nullptr, int32_t port = -1, GameProcedureEnd* end = nullptr);
    ~CGameApplication() override;
    void Main() override;
    bool SetupWindow(CWindowDesc& desc) override;
    bool OnCreate() override;
    bool OnExit() override;
    bool CanClose() override { return true; }

    // Where a window's outer rectangle goes so that it lies wholly on the screen's work area:
    // where it is when it fits there, else centred on it (a window larger than the area keeps
    // its top-left corner on it).
    static RECT PlaceOnScreen(const RECT& window, const RECT& screen);

private:
    CCountedPtr<CGameMain> m_main;
    CMenuScript* m_script;
    int32_t m_port;
    GameProcedureEnd* m_end;
};

// The program entry: single-instance check, the application thread, and the wait for it.
// 0, unless there is no display, no Data folder beside the program, the game window could not
// be opened or could not draw, the title screen could not load its picture (each said in one
// line on standard error; the missing Data folder in a message box as well), or a script was
// given that did not pass (1).
// port is the network port (negative: the game's own).
int GameEntry(const char* commandLine, CMenuScript* script = nullptr, int32_t port = -1);
