/*
 * Carries an application through its life on its own thread: Run calls RunWindow, which makes the
 * window, registers the application, loops in Main through Pump, and then undoes the steps.
 * WM_CLOSE, Close and RequestStop lead to InterruptApplication, after which Pump reports false and
 * Main returns. StartAndWait, on the starting thread, learns of progress through m_mainStarted and
 * m_bodyEnded, both guarded by m_startMutex.
 */
#include "engine/core/Application.h"

#include <filesystem>
#include <system_error>

#include "engine/core/AppManager.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "platform/window/NativeWindow.h"

namespace {

constexpr int32_t kMainSleepMs = 20;
constexpr int kMinimisedWaitMs = 100;  // a stop request also wakes the wait at once

}  // namespace

CApplication::CApplication() {
    // The program works in its own folder.
    std::error_code ec;
    // With an error code passed in, a failed change of folder does not throw; the process then
    // stays where it was.
    std::filesystem::current_path(platform::GetProgramFolder(), ec);
    CAppManager::GetInstance()->AddUser();
}

CApplication::~CApplication() {
    // Comes first, while m_window and m_timers, which the thread's body uses, still exist.
    CThread::Stop();
    CAppManager::GetInstance()->RemoveUser();
}

CWindowDesc CApplication::DefaultWindowDesc() {
    CWindowDesc desc;
    desc.caption = "TEST";
    desc.className = "TEST";
    desc.x = CW_USEDEFAULT;
    desc.y = CW_USEDEFAULT;
    desc.width = 640;
    desc.height = 480;
    desc.style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    desc.icon = "MAIN";
    desc.cursor = "ARROW";
    desc.menu = "IDR_MENU";
    desc.centre = true;
    desc.background = BLACK_BRUSH;
    return desc;
}

void CApplication::Main() {
    while (Pump()) {
        CThread::Sleep(kMainSleepMs);
    }
}

bool CApplication::CanRun() { return true; }

// Changes only some fields: icon, cursor, menu, centring and background stay as DefaultWindowDesc
// set them. The new style leaves out WS_VISIBLE.
bool CApplication::SetupWindow(CWindowDesc& desc) {
    desc.caption = SJIS("テスト");
    desc.className = "APPLICATION";
    desc.width = 640;
    desc.height = 480;
    desc.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    return true;
}

bool CApplication::OnCreate() { return true; }

bool CApplication::OnExit() { return true; }

bool CApplication::CanClose() { return true; }

void CApplication::Run() {
    RunWindow();
    // Reached on each return from RunWindow, so StartAndWait is released even when Main never ran.
    MarkBodyEnded();
    CThread::RequestStop();
}

void CApplication::RunWindow() {
    if (!CanRun()) {
        return;
    }
    CWindowDesc desc = DefaultWindowDesc();
    if (!SetupWindow(desc) || m_window.Create(desc, nullptr)) {
        return;
    }
    if (!OnCreate()) {
        m_window.Destroy();
        return;
    }
    CAppManager* registry = CAppManager::GetInstance();
    // Must precede AddMessageHook, which finds the window through the calling thread's entry. For
    // the same reason the hook is removed before the entry below.
    registry->Add(this);
    registry->AddMessageHook(this);

    MarkMainStarted(true);
    Main();
    MarkMainStarted(false);

    OnExit();
    // Sent while the hook is still in place, so that OnMessage can receive it and post WM_QUIT for
    // the main application.
    platform::SendMessage(GetHwnd(), WM_DESTROY, 0, 0);
    registry->RemoveMessageHook(this);
    registry->Remove(this);
    // The native window belongs to this thread; it goes with it.
    m_window.Destroy();
    if (IsMain()) {
        registry->StopAll();
    }
}

bool CApplication::Pump() {
    m_timers.Tick();
    platform::PumpMessages();
    // Timers do not tick inside this loop, so they stand still while the window is minimised. The
    // state is checked again after each wait, at the latest after 100 ms. Quit or Failed only
    // leaves the loop; the result still comes from IsRunning.
    while (m_pauseWhileMinimised && m_window.IsMinimised() && IsRunning()) {
        const platform::WaitResult result = platform::WaitMessage(kMinimisedWaitMs);
        if (result == platform::WaitResult::Quit || result == platform::WaitResult::Failed) {
            break;
        }
    }
    return IsRunning();
}

LRESULT CApplication::OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        if (IsMain()) {
            platform::PostQuitMessage(0);
        }
        return 0;
    case WM_CLOSE:
        // Close sets the flag before sending WM_CLOSE, so CanClose is skipped. The flag is not
        // cleared again, so later WM_CLOSE messages skip it too.
        if (m_closeRequested.load() || CanClose()) {
            InterruptApplication();
        }
        return 1;
    default:
        return 0;
    }
}

int32_t CApplication::StartAndWait() {
    m_startResult = -1;
    {
        // Cleared before the thread starts; afterwards it could wipe out a mark the new thread had
        // already made, and the wait would miss it.
        std::lock_guard<std::mutex> lock(m_startMutex);
        m_mainStarted = false;
        m_bodyEnded = false;
    }
    if (CThread::Start() != 0) {
        return 1;
    }
    std::unique_lock<std::mutex> lock(m_startMutex);
    // The flags are tested under the mutex, so a notification sent before the wait begins is not
    // lost. If Main has already started and ended by then, m_mainStarted is still set and the
    // result is 0.
    m_startCv.wait(lock, [this] { return m_mainStarted || m_bodyEnded; });
    return m_mainStarted ? 0 : m_startResult;
}

LRESULT CApplication::Close() {
    m_closeRequested.store(true);
    return platform::SendMessage(GetHwnd(), WM_CLOSE, 0, 0);
}

void CApplication::RequestStop() { InterruptApplication(); }

void CApplication::InterruptApplication() {
    // The request goes first, so that the woken pump already finds IsRunning false.
    CThread::RequestStop();
    // A pump waiting while the window is minimised wakes and sees the stop.
    platform::WakeMessageWait();
}

// Passing false clears only m_mainRunning; m_mainStarted stays set for a StartAndWait that has not
// woken yet.
void CApplication::MarkMainStarted(bool running) {
    m_mainRunning.store(running);
    if (running) {
        std::lock_guard<std::mutex> lock(m_startMutex);
        m_mainStarted = true;
        m_startCv.notify_all();
    }
}

void CApplication::MarkBodyEnded() {
    std::lock_guard<std::mutex> lock(m_startMutex);
    m_bodyEnded = true;
    m_startCv.notify_all();
}
