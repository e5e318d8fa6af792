#pragma once
// A window of the test thread whose messages go through a hook list, and SDL events pushed
// to it and pumped as the application does each frame.
#include "engine/core/AppInterface.h"
#include "engine/core/AppManager.h"
#include "engine/core/Window.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/SdlAccess.h"
#include "tests/platform/input/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace input_test {

class TestWindow {
public:
    TestWindow() {
        CWindowDesc desc;
        desc.caption = "input";
        desc.className = "GM_INPUT_TEST";
        desc.width = 800;
        desc.height = 600;
        failed_ = window_.Create(desc, nullptr);
    }
    ~TestWindow() { window_.Destroy(); }

    bool Failed() const { return failed_; }
    CWindow& Window() { return window_; }
    HWND Hwnd() const { return window_.GetHwnd(); }
    void AddHook(CMsgHook* hook) { window_.GetHookList()->Add(hook); }
    void RemoveHook(CMsgHook* hook) { window_.GetHookList()->Remove(hook); }

private:
    CWindow window_;
    bool failed_ = true;
};

inline void Pump() { platform::PumpMessages(); }

// The test thread as an application with that window, so that objects made on it find the
// window through the application registry.
class TestApplication : public CAppInterface {
public:
    TestApplication() { CAppManager::GetInstance()->Add(this); }
    ~TestApplication() override { CAppManager::GetInstance()->Remove(this); }

    bool Failed() const { return window_.Failed(); }
    uint32_t SdlWindowId() const { return SDL_GetWindowID(platform::GetSdlWindow(GetHwnd())); }

    bool Pump() override { return platform::PumpMessages(); }
    void Interrupt() override {}
    CWindowInterface* GetWindow() override { return &window_.Window(); }
    HWND GetHwnd() const override { return window_.Hwnd(); }
    int32_t StartAndWait() override { return 0; }
    LRESULT Close() override { return 0; }
    CTimerList* GetTimerList() override { return nullptr; }
    const char* GetProgramDir() const override { return "."; }
    bool IsMain() const override { return true; }
    void SetMain(bool) override {}
    CThread* GetThread() override { return nullptr; }

private:
    TestWindow window_;
};

inline void Type(SDL_Scancode scancode) {
    PushKey(scancode, true);
    PushKey(scancode, false);
}

}  // namespace input_test
