/*
 * Passes the render context's requests on to the application or the platform layer. One static
 * window handle, set by UseWindow, decides the route: while it is set, window and size queries use
 * it and message hooks are skipped; while it is null, they go to the application's window.
 */
#include "engine/render/RenderHost.h"

#include "engine/core/AppManager.h"
#include "engine/core/Com.h"
#include "engine/core/Window.h"
#include "platform/dialog/MessageBox.h"
#include "platform/window/NativeWindow.h"

namespace RenderHost {

namespace {

HWND& ToolWindow() {
    static HWND window = nullptr;
    return window;
}

}  // namespace

void UseWindow(HWND window) { ToolWindow() = window; }

void Register(CVisualContext* context) { CAppManager::GetInstance()->SetVisualContext(context); }
void Unregister(CVisualContext* context) { CAppManager::GetInstance()->ClearVisualContext(context); }

void AddHook(CMsgHook* hook) {
    if (!ToolWindow() && GetMainWindow()) AddMessageHook(hook);
}

void RemoveHook(CMsgHook* hook) {
    // Repeats AddHook's test, so the window choice must stay the same between adding and removing
    // a hook, or the removal is skipped.
    if (!ToolWindow() && GetMainWindow()) RemoveMessageHook(hook);
}

void InitializeCom() { InitializeCOM(); }
void UninitializeCom() { UninitializeCOM(); }

HWND GetWindow() { return ToolWindow() ? ToolWindow() : GetMainWindow(); }

void GetClientSize(int32_t& width, int32_t& height) {
    // Cleared first so that the size is 0 x 0 when there is no window.
    width = height = 0;
    if (ToolWindow()) {
        platform::GetClientSize(ToolWindow(), width, height);
        return;
    }
    if (CWindowInterface* window = GetAppWindow()) window->GetSize(width, height);
}

void MakePopup(HWND window) {
    if (window) platform::SetWindowStyle(window, WS_POPUP | WS_VISIBLE);
}

void ShowCursor(bool show) { platform::ShowSystemCursor(show); }

void ShowErrorBox(HWND owner, const char* textCp932, const char* captionCp932) {
    platform::MessageBox(owner, textCp932, captionCp932, platform::MB_OK | platform::MB_ICONERROR);
}

}  // namespace RenderHost
