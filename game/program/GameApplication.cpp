#include "game/program/GameApplication.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/DebugLog.h"
#include "engine/core/Mutex.h"
#include "engine/core/ThreadManager.h"
#include "engine/core/ThreadSystem.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/TitleScreen.h"
#include "game/program/GameMain.h"
#include "game/program/MenuScript.h"
#include "platform/audio/QuietSoundLibraries.h"
#include "platform/dialog/MessageBox.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"
#include "platform/instance/ModulePath.h"
#include "platform/window/DisplayCheck.h"
#include "platform/window/NativeWindow.h"

CGameApplication::CGameApplication(CMenuScript* script, int32_t port, GameProcedureEnd* end)
    : m_script(script), m_port(port), m_end(end) {}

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

// The window goes to (its left edge, 30), or, where that would leave part of it off the
// screen it opened on, to the middle of that screen.
bool CGameApplication::OnCreate() {
    const HWND hwnd = GetHwnd();
    RECT outer{};
    platform::GetWindowRect(hwnd, outer);
    int32_t x = outer.left;
    int32_t y = outer.top;
    platform::GetWindowPosition(hwnd, x, y);
    // The frame around the client area.
    const int32_t frameLeft = x - outer.left;
    const int32_t frameTop = y - outer.top;
    const int32_t width = outer.right - outer.left;
    const int32_t height = outer.bottom - outer.top;
    RECT wanted{outer.left - frameLeft, 30 - frameTop, 0, 0};
    wanted.right = wanted.left + width;
    wanted.bottom = wanted.top + height;
    RECT screen{};
    if (platform::GetScreenWorkArea(hwnd, screen)) wanted = PlaceOnScreen(wanted, screen);
    GetWindow()->Move(wanted.left + frameLeft, wanted.top + frameTop);
    return true;
}

RECT CGameApplication::PlaceOnScreen(const RECT& window, const RECT& screen) {
    const int32_t width = window.right - window.left;
    const int32_t height = window.bottom - window.top;
    const bool fits = window.left >= screen.left && window.top >= screen.top && window.right <= screen.right &&
                      window.bottom <= screen.bottom;
    if (fits) return window;
    // Centred; a window larger than the screen keeps its top-left corner, and its caption, on it.
    const int32_t left = std::max(screen.left, screen.left + (screen.right - screen.left - width) / 2);
    const int32_t top = std::max(screen.top, screen.top + (screen.bottom - screen.top - height) / 2);
    return RECT{left, top, left + width, top + height};
}

void CGameApplication::Main() {
    SetPauseWhileMinimised(true);
    m_main.Clear();
    m_main.Reset(new CGameMain(m_script, m_port), true);
    m_main->Start();
    if (m_end) *m_end = m_main->End();
}

bool CGameApplication::OnExit() {
    m_main.Clear();
    return true;
}

namespace {

// A second start opens nothing: the person who started it is told why.
void ReportRunningCopy(bool raised) {
    const std::string program = platform::GetModulePath();
    std::fprintf(stderr, "glenmarrow: the game is already running from %s; %s\n", program.c_str(),
                 raised ? "its window was brought to the front. Only one copy of it runs at a time."
                        : "only one copy of it runs at a time, and its window could not be brought to the front "
                          "(it may still be starting).");
}

// The game's paths match names without regard to letter case: "data" serves as well.
bool IsDataFolder(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    if (!entry.is_directory(error)) return false;
    std::string name = entry.path().filename().string();
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name == "data";
}

// Without its Data folder the game has nothing to show: a box says where it was looked for.
bool HasDataFolder() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(platform::GetProgramFolder(), error))
        if (IsDataFolder(entry)) return true;
    const std::string folder = (platform::GetProgramFolder() / "Data").string();
    const std::string text = "no Data folder at " + folder +
                             ": the game reads its data files from there (the sample Data is built by mkdata)";
    platform::MessageBox(nullptr, platform::Utf8ToCp932(text).c_str(), "glenmarrow", platform::MB_OK | platform::MB_ICONERROR);
    return false;
}

// The title screen had nothing to show: the game ended before its first screen.
void ReportNoFirstScreen() {
    std::string pack = CMenuFrontEnd::kSpritePack;
    std::replace(pack.begin(), pack.end(), '\\', '/');
    std::fprintf(stderr, "glenmarrow: the title screen cannot be shown: its picture %s does not load from %s\n",
                 CTitleScreen::kPicture, (platform::GetProgramFolder().string() + pack).c_str());
}

// The window or its drawing could not be made: the game ended before its first screen.
void ReportNoWindow() {
    // A game nobody could see is not started.
    if (const std::string missing = platform::MissingDisplay(); !missing.empty()) {
        std::fprintf(stderr, "glenmarrow: %s\n", missing.c_str());
        return;
    }
    std::string reason = platform::VideoFailure();
    if (reason.empty()) reason = "the graphics set-up failed";
    std::fprintf(stderr, "glenmarrow: the game window could not be opened for drawing (%s)\n", reason.c_str());
}

}  // namespace

int GameEntry(const char* commandLine, CMenuScript* script, int32_t port) {
    // A game nobody can see would run on for ever: its window is refused without a screen.
    platform::RequireVisibleScreen();
    if (!HasDataFolder()) return 1;
    if (commandLine && std::strcmp(commandLine, "-D") == 0) DebugLog.Write(SJIS("\n○ DebugLog初期化完了"));
    CMutex mutex;
    bool launched = false;
    // Set on the application thread, read once it has ended.
    GameProcedureEnd end = GameProcedureEnd::NoContexts;
    {
        // Ending, the initializer waits for the application thread: the lock is held until then.
        AppInitializer initializer(nullptr, nullptr, commandLine, 1);
        DebugLog.Write(SJIS("\n○ AppInitializer完了"));
        if (mutex.CheckDoubleStart("")) {
            DebugLog.Write(SJIS("\n○ 二重起動なし"));
            // Settings, saves and replays are written in the program folder; a write cut short
            // by a kill leaves its temporary file there.
            platform::RemoveStaleReplacingFiles(platform::GetProgramFolder());
            // The sound library starts up on a thread of its own while the window opens.
            platform::StartSoundLibraries();
            RegistThread(new CGameApplication(script, port, &end));
            launched = true;
        } else {
            DebugLog.Write(SJIS("\n● 二重起動検出"));
            ReportRunningCopy(mutex.RaisedRunningCopy());
        }
    }
    if (launched && end == GameProcedureEnd::NoContexts) {
        ReportNoWindow();
        return 1;
    }
    if (launched && end == GameProcedureEnd::NoFirstScreen) {
        ReportNoFirstScreen();
        return 1;
    }
    return script && !script->Passed() ? 1 : 0;
}
