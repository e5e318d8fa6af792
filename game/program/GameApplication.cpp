#include "game/program/GameApplication.h"

#include <cstring>

#include "engine/core/DebugLog.h"
#include "engine/core/Mutex.h"
#include "engine/core/ThreadManager.h"
#include "engine/core/ThreadSystem.h"
#include "game/program/GameMain.h"
#include "game/program/MenuScript.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"
#include "platform/window/NativeWindow.h"

CGameApplication::CGameApplication(CMenuScript* script, int32_t port) : m_script(script), m_port(port) {}

CGameApplication::~CGameApplication() { m_main.Clear(); }

bool CGameApplication::SetupWindow(CWindowDesc& desc) {
    desc.caption = "GlenMarrow";
    desc.className = "GLENMARROW";
    desc.x = 330, desc.y = 0;
    desc.width = 800, desc.height = 600;
    desc.style = 0x02CA0000;
    desc.menu.clear();
    desc.centre = false;
    return true;
}

bool CGameApplication::OnCreate() {
    RECT rect{};
    platform::GetWindowRect(GetHwnd(), rect);
    GetWindow()->Move(rect.left, 30);
    return true;
}

void CGameApplication::Main() {
    SetPauseWhileMinimised(true);
    m_main.Clear();
    m_main.Reset(new CGameMain(m_script, m_port), true);
    m_main->Start();
}

bool CGameApplication::OnExit() {
    m_main.Clear();
    return true;
}

int GameEntry(const char* commandLine, CMenuScript* script, int32_t port) {
    if (commandLine && std::strcmp(commandLine, "-D") == 0) DebugLog.Write(SJIS("\n○ DebugLog初期化完了"));
    CMutex mutex;
    {
        // Ending, the initializer waits for the application thread: the lock is held until then.
        AppInitializer initializer(nullptr, nullptr, commandLine, 1);
        DebugLog.Write(SJIS("\n○ AppInitializer完了"));
        if (mutex.CheckDoubleStart("")) {
            DebugLog.Write(SJIS("\n○ 二重起動なし"));
            // Settings, saves and replays are written in the program folder; a write cut short
            // by a kill leaves its temporary file there.
            platform::RemoveStaleReplacingFiles(platform::GetProgramFolder());
            RegistThread(new CGameApplication(script, port));
        } else {
            DebugLog.Write(SJIS("\n● 二重起動検出"));
        }
    }
    return script && !script->Passed() ? 1 : 0;
}
