/*
 * Checks the message hook list on its own and then the window object against native windows of the
 * platform layer. Messages are sent straight to the handle, and the outcome is read both from the
 * object and from platform queries. Create answers false for success, so the assertions look
 * inverted. Class registration lasts for the whole process, so the tests share the class name from
 * GameDesc, and a different one is used only where failure is expected.
 */
#include "engine/core/Window.h"

#include "engine/core/DebugLog.h"
#include "engine/core/ImeSwitch.h"
#include "engine/core/MsgHookList.h"
#include "platform/window/NativeWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A hook that records what it sees and answers one message with a fixed result.
class RecordingHook : public CMsgHook {
public:
    // With the defaults the hook returns 0 for whatever message arrives, and 0 means not consumed,
    // so such a hook only listens. The log is kept by reference and has to outlive the hook.
    RecordingHook(std::vector<std::string>& log, std::string name, UINT consumes = 0, LRESULT result = 0)
        : log_(log), name_(std::move(name)), consumes_(consumes), result_(result) {}
    LRESULT OnMessage(HWND, UINT message, WPARAM, LPARAM) override {
        log_.push_back(name_);
        return message == consumes_ ? result_ : 0;
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
    UINT consumes_;
    LRESULT result_;
};

// A window procedure is a plain function pointer that cannot carry a test's local log, so
// PreviousProc reaches it through this pointer. It has to be set before a dispatch can fall
// through.
std::vector<std::string>* g_procLog = nullptr;

LRESULT PreviousProc(HWND, UINT, WPARAM, LPARAM) {
    g_procLog->push_back("previous");
    // None of the hooks returns 99, so this result shows that the fallback answered.
    return 99;
}

TEST(MsgHookList, HooksRunInOrderUntilOneConsumesElseThePreviousProcedureAnswers) {
    std::vector<std::string> log;
    g_procLog = &log;
    RecordingHook first(log, "first");
    RecordingHook second(log, "second", WM_USER, 5);
    RecordingHook third(log, "third", WM_USER, 6);
    CMsgHookList list;
    list.Add(&first);
    list.Add(&second);
    list.Add(&third);
    EXPECT_EQ(list.GetCount(), 3u);

    // The second hook answers 5, which ends the round: the third, which would answer 6, is not
    // asked, and neither is the previous procedure.
    EXPECT_EQ(list.Dispatch(nullptr, WM_USER, 0, 0, &PreviousProc), 5);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));

    log.clear();
    EXPECT_EQ(list.Dispatch(nullptr, WM_USER + 1, 0, 0, &PreviousProc), 99);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third", "previous"}));

    log.clear();
    list.Remove(&second);
    list.Remove(&second);  // not in the list any more: nothing changes
    EXPECT_EQ(list.GetCount(), 2u);
    // With the second hook gone, the same message now travels on to the third, whose 6 is
    // returned.
    EXPECT_EQ(list.Dispatch(nullptr, WM_USER, 0, 0, &PreviousProc), 6);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    log.clear();
    EXPECT_EQ(list.Dispatch(nullptr, WM_USER, 0, 0, &PreviousProc), 99);
    EXPECT_EQ(log, (std::vector<std::string>{"previous"}));
}

CWindowDesc GameDesc() {
    CWindowDesc desc;
    desc.caption = "GlenMarrow";
    desc.className = "GLENMARROW";
    desc.width = 800;
    desc.height = 600;
    desc.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    desc.centre = true;
    return desc;
}

TEST(Window, CreatedCentredAndShownWithItsOwnHookFirst) {
    CWindow window;
    ASSERT_FALSE(window.Create(GameDesc(), nullptr));  // false: success
    HWND hwnd = window.GetHwnd();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(platform::GetWindowCaption(hwnd), "GlenMarrow");
    int32_t width = 0, height = 0;
    platform::GetClientSize(hwnd, width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(platform::IsWindowVisible(hwnd));
    int32_t screenWidth = 0, screenHeight = 0;
    ASSERT_TRUE(platform::GetScreenSize(screenWidth, screenHeight));
    RECT rect{};
    platform::GetWindowRect(hwnd, rect);
    // The corner is computed from the client size, without the frame: on a 1920 by 1080 screen the
    // window starts at 560, 240.
    EXPECT_EQ(rect.left, (screenWidth - 800) / 2);
    EXPECT_EQ(rect.top, (screenHeight - 600) / 2);

    // The window's own hook sees messages before any hook added later, and keeps going.
    std::vector<std::string> log;
    RecordingHook later(log, "later");
    window.GetHookList()->Add(&later);
    // The window's own hook and the one just added.
    EXPECT_EQ(window.GetHookList()->GetCount(), 2u);
    platform::SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_TRUE(window.IsMinimised());
    // Activation of the application clears the minimised state even without a size message;
    // SIZE_RESTORED below is the other way out of it.
    platform::SendMessage(hwnd, WM_ACTIVATEAPP, 1, 0);
    EXPECT_FALSE(window.IsMinimised());
    platform::SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    platform::SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_FALSE(window.IsMinimised());
    // One entry for each of the four messages sent. A non-zero answer from the window's own hook
    // would have kept them from the later one.
    EXPECT_EQ(log.size(), 4u);
    // The later hook and its log are declared after the window and so destroyed before it; without
    // this, messages sent while the window goes down could reach a dead hook.
    window.ClearHooks();
}

TEST(Window, DestroyMessageHidesTheWindowAndMakesItAPopupButKeepsIt) {
    CWindow window;
    ASSERT_FALSE(window.Create(GameDesc(), nullptr));
    HWND hwnd = window.GetHwnd();
    // Only the message is sent here, the native window is not being destroyed. It has to survive,
    // hidden and stripped to a bare popup style, with the object still holding its handle.
    platform::SendMessage(hwnd, WM_DESTROY, 0, 0);
    EXPECT_TRUE(platform::IsWindow(hwnd));
    EXPECT_EQ(window.GetHwnd(), hwnd);
    EXPECT_FALSE(platform::IsWindowVisible(hwnd));
    EXPECT_EQ(platform::GetWindowStyle(hwnd), WS_POPUP);

    window.Destroy();  // the real end: WM_NCDESTROY clears the handle
    EXPECT_EQ(window.GetHwnd(), nullptr);
    EXPECT_FALSE(platform::IsWindow(hwnd));
}

// A window object that goes without Destroy takes its window with it, so no later message
// reaches the object that is gone.
TEST(Window, AWindowObjectGoneWithoutDestroyTakesItsWindowWithIt) {
    HWND hwnd = nullptr;
    {
        CWindow window;
        ASSERT_FALSE(window.Create(GameDesc(), nullptr));
        hwnd = window.GetHwnd();
        ASSERT_TRUE(platform::IsWindow(hwnd));
    }
    EXPECT_FALSE(platform::IsWindow(hwnd));
    EXPECT_EQ(platform::SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0), 0);
    EXPECT_TRUE(platform::PumpMessages());
}

TEST(Window, AnEmptyWindowIsNeitherShownNorCentred) {
    CWindowDesc desc = GameDesc();
    // One zero dimension is enough to count as empty. The description still asks for centring, yet
    // the window has to stay at the given x and y.
    desc.width = 0;
    desc.x = 10;
    desc.y = 20;
    CWindow window;
    ASSERT_FALSE(window.Create(desc, nullptr));
    EXPECT_FALSE(platform::IsWindowVisible(window.GetHwnd()));
    RECT rect{};
    platform::GetWindowRect(window.GetHwnd(), rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
}

TEST(Window, OnlyTheFirstClassOfTheProcessIsRegistered) {
    // Makes sure the usual class is the registered one even when this test runs alone in its
    // process.
    CWindow first;
    ASSERT_FALSE(first.Create(GameDesc(), nullptr));
    std::vector<std::string> lines;
    // The sink is in place only around the failing Create, so the log can be compared as a whole.
    DebugLog.SetSink([&](const std::string& line) { lines.push_back(line); });
    CWindowDesc other = GameDesc();
    other.className = "ANOTHER";
    CWindow second;
    EXPECT_TRUE(second.Create(other, nullptr));  // true: failure
    EXPECT_EQ(second.GetHwnd(), nullptr);
    DebugLog.SetSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"CWindow::CreateでCreateWindowに失敗。"}));
    // System control classes exist without registration.
    CWindowDesc button = GameDesc();
    button.className = "BUTTON";
    CWindow third;
    EXPECT_FALSE(third.Create(button, nullptr));
}

TEST(Window, HiddenCursorStaysHiddenUntilReleased) {
    CWindow window;
    EXPECT_TRUE(window.IsCursorShown());
    // Hiding this way outranks ShowCursor: a request to show is without effect until the hiding is
    // released. Afterwards ShowCursor alone decides again. None of this needs a created window.
    window.SetCursorHidden(true);
    EXPECT_FALSE(window.IsCursorShown());
    window.ShowCursor(true);
    EXPECT_FALSE(window.IsCursorShown());
    window.SetCursorHidden(false);
    EXPECT_TRUE(window.IsCursorShown());
    window.ShowCursor(false);
    EXPECT_FALSE(window.IsCursorShown());
}

TEST(Window, SizeChangesApplyCentredAndMovesFailOnlyWithAWindow) {
    CWindow window;
    EXPECT_FALSE(window.Move(1, 2));     // no window: false, nothing done
    // The result is false here and also after the successful resize further down, so it does not
    // tell whether a window was changed; the stored size does.
    EXPECT_FALSE(window.Resize(10, 20));  // no window: stores the size only
    int32_t w = 0, h = 0;
    window.GetSize(w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);

    ASSERT_FALSE(window.Create(GameDesc(), nullptr));
    window.SetSize(640, 480);
    // The new size has to reach the native window and centre it again: 640 by 480 on a 1920 by
    // 1080 screen puts the corner at 640, 300.
    window.ApplySize();
    int32_t screenWidth = 0, screenHeight = 0;
    platform::GetScreenSize(screenWidth, screenHeight);
    platform::GetClientSize(window.GetHwnd(), w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    RECT rect{};
    platform::GetWindowRect(window.GetHwnd(), rect);
    EXPECT_EQ(rect.left, (screenWidth - 640) / 2);
    EXPECT_EQ(rect.top, (screenHeight - 480) / 2);
    EXPECT_TRUE(platform::IsWindowVisible(window.GetHwnd()));
    EXPECT_EQ(CImeSwitch::GetInstance().GetState(), CImeSwitch::kEnabled);

    EXPECT_FALSE(window.Resize(320, 240));
    platform::GetClientSize(window.GetHwnd(), w, h);
    EXPECT_EQ(w, 320);
    EXPECT_FALSE(window.Move(5, 6));
}

}  // namespace
