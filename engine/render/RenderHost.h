#pragma once
// What the render context needs of the application around it: the thread's window and its
// registry entry, the message hooks, COM, the cursor and the message box.
#include <cstdint>

#include "platform/window/WindowMessages.h"

class CMsgHook;
class CVisualContext;

namespace RenderHost {

// Tools and tests without an application: the window the render context uses from now on
// (null: the calling thread's application window).
void UseWindow(HWND window);

void Register(CVisualContext* context);
void Unregister(CVisualContext* context);
void AddHook(CMsgHook* hook);
void RemoveHook(CMsgHook* hook);
void InitializeCom();
void UninitializeCom();

HWND GetWindow();
void GetClientSize(int32_t& width, int32_t& height);
// Full screen: the window becomes a visible pop-up without menu.
void MakePopup(HWND window);
void ShowCursor(bool show);
void ShowErrorBox(HWND owner, const char* textCp932, const char* captionCp932);

}  // namespace RenderHost
