/*
 * Answers 1 for a message the window must not get and 0 for the rest, once text entry has seen it.
 */
#include "game/program/GameMsgFilter.h"

#include "engine/core/ImeEdit.h"
#include "game/program/GameFlow.h"

LRESULT CGameMsgFilter::OnMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_owner && m_owner->GetImeContext()) m_owner->GetImeContext()->OnMessage(message, wParam, lParam);
    if (message == WM_SYSKEYDOWN) return 1;
    if (message == WM_SYSCOMMAND && (wParam == SC_KEYMENU || wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER))
        return 1;
    return 0;
}
