#pragma once
// The game's own window-message hook: every message goes to the text-entry context first;
// Alt key combinations, the system menu key, the screen saver and monitor power-down are kept
// from the window.
#include "engine/core/MsgHook.h"

class CGameFlow;

class CGameMsgFilter : public CMsgHook {
public:
    explicit CGameMsgFilter(CGameFlow* owner) : m_owner(owner) {}
    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CGameFlow* m_owner;
};
