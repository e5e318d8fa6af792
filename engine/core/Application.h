#pragma once
// The engine's application: a thread whose body creates the application window, enters the
// application in the registry, runs the main procedure (which calls Pump once per pass) and
// takes everything down again. It is also a hook of its own window and turns WM_CLOSE into a
// stop request. A program derives its application from it.
//
// CThread::Interrupt (wake the thread's waits) and the application's Interrupt (stop request)
// share a name; the application's is InterruptApplication here and is reached as Interrupt
// through CAppInterface.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/core/AppInterface.h"
#include "engine/core/MsgHook.h"
#include "engine/core/Thread.h"
#include "engine/core/TimerList.h"
#include "engine/core/Window.h"
#include "engine/core/WindowDesc.h"

// Gives CAppInterface::Interrupt its own name inside the application.
class CAppInterfaceBase : public CAppInterface {
public:
    void Interrupt() final { InterruptApplication(); }

protected:
    virtual void InterruptApplication() = 0;
};

class CApplication : public CMsgHook, public CAppInterfaceBase, public CThread {
public:
    CApplication();
    ~CApplication() override;

    // The application's window hook: WM_CLOSE asks the thread to stop (when closing was asked
    // for through Close, or CanClose agrees) and is always consumed; WM_DESTROY of the main
    // application posts WM_QUIT.
    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The main procedure: pumps until Pump reports false, sleeping 20 ms after each pass.
    virtual void Main();
    virtual bool CanRun();
    // Caption "テスト", class "APPLICATION", 640x480, caption, system menu and minimise box.
    virtual bool SetupWindow(CWindowDesc& desc);
    virtual bool OnCreate();
    virtual bool OnExit();
    virtual bool CanClose();

    // Runs the timers, dispatches every waiting message and, while pausing is switched on and
    // the window is minimised, waits for messages until it is restored, WM_QUIT arrives or a
    // stop is requested.
    bool Pump() override;
    CWindowInterface* GetWindow() override { return &m_window; }
    HWND GetHwnd() const override { return m_window.GetHwnd(); }
    // Starts the thread and waits until the main procedure runs: 0; 1 when the thread could not
    // start; -1 when the body ended before its main procedure (the window could not be made).
    int32_t StartAndWait() override;
    // Closes the application: WM_CLOSE then stops it without asking CanClose.
    LRESULT Close() override;
    CTimerList* GetTimerList() override { return &m_timers; }
    // The program folder as the game builds its paths from it: "." (the process runs in the
    // program's folder, and game paths are resolved inside it).
    const char* GetProgramDir() const override { return m_programDir; }
    bool IsMain() const override { return m_isMain.load(); }
    void SetMain(bool isMain) override { m_isMain.store(isMain); }
    CThread* GetThread() override { return this; }

    void RequestStop() override;

    void SetPauseWhileMinimised(bool pause) { m_pauseWhileMinimised = pause; }
    bool IsMainRunning() const { return m_mainRunning.load(); }

    // The description Run starts from before SetupWindow.
    static CWindowDesc DefaultWindowDesc();

protected:
    void Run() override;
    void InterruptApplication() override;

private:
    void RunWindow();
    void MarkMainStarted(bool running);
    void MarkBodyEnded();

    CWindow m_window;
    std::atomic<bool> m_mainRunning{false};
    bool m_pauseWhileMinimised = false;
    std::atomic<bool> m_closeRequested{false};
    CTimerList m_timers;
    std::atomic<bool> m_isMain{false};
    char m_programDir[260] = ".";
    int32_t m_startResult = 0;

    // StartAndWait's wait.
    std::mutex m_startMutex;
    std::condition_variable m_startCv;
    bool m_mainStarted = false;
    bool m_bodyEnded = false;
};
