#pragma once
// A window-message hook: any object that wants to see the messages of a window before the
// default processing (the window itself, the application, the render and input contexts, the
// game's message filter).
#include "platform/window/WindowMessages.h"

class CMsgHook {
public:
    // Non-zero consumes the message; the value is then the window procedure's result.
    virtual LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual ~CMsgHook() = default;
};
