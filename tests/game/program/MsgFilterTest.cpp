// The game's window-message filter: the system keys and the screen-saver, monitor-power and
// menu-key commands are consumed; everything else goes on to the window.
#include <gtest/gtest.h>

#include "game/program/GameFlow.h"
#include "game/program/GameMsgFilter.h"

namespace {

TEST(MsgFilterTest, ConsumesSystemKeysAndPowerCommandsOnly) {
    struct Case {
        UINT message;
        WPARAM wParam;
        LRESULT result;
    };
    const Case cases[] = {
        {WM_SYSKEYDOWN, 0x73, 1},           // Alt+F4
        {WM_SYSCOMMAND, SC_KEYMENU, 1},     {WM_SYSCOMMAND, SC_SCREENSAVE, 1},
        {WM_SYSCOMMAND, SC_MONITORPOWER, 1}, {WM_SYSCOMMAND, SC_MONITORPOWER + 2, 0},  // compared whole
        {WM_SYSCOMMAND, SC_CLOSE, 0},       {WM_CLOSE, 0, 0},
        {WM_KEYDOWN, 0x41, 0},
    };
    CGameFlow flow;  // not initialised: no text-entry context yet
    CGameMsgFilter filter(&flow);
    for (const Case& c : cases) {
        EXPECT_EQ(filter.OnMessage(nullptr, c.message, c.wParam, 0), c.result) << std::hex << c.message << " " << c.wParam;
    }
}

}  // namespace
