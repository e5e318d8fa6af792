/*
 * Drives a real SDL-backed window through its Win32-style interface and checks which messages
 * reach the window procedure. The fixture makes the window, drains its creation messages and
 * empties the record. A test then pushes synthetic SDL events or posts messages, and pumping turns
 * them into calls to the recording procedure. The tests compare the filtered record with what they
 * expect. The record and the answer are globals without a lock, so the procedure must run on the
 * thread that pumps, even for messages sent from another thread.
 */
#include "platform/window/NativeWindow.h"

#include "platform/encoding/Encoding.h"
#include "platform/window/SdlAccess.h"
#include "platform/window/VirtualKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Every message the test windows receive; the procedure answers some and forwards the rest.
std::vector<WindowMessage> g_received;
// What the procedure returns for WM_USER; SetUp puts it back to 0 so that one test's answer does
// not reach the next.
LRESULT g_answer = 0;

// Records before it answers or forwards, so a message that destroys the window is still noted
// ahead of those it causes. The default procedure must run for the rest: the close test relies on
// it to turn SC_CLOSE into WM_CLOSE and that into destruction.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_received.push_back({hwnd, message, wParam, lParam});
    if (message == WM_USER) {
        return g_answer;
    }
    return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

// Keeps only the messages a test looks at.
std::vector<WindowMessage> Interesting() {
    std::vector<WindowMessage> out;
    for (const WindowMessage& m : g_received) {
        switch (m.message) {
        case WM_SYSCOMMAND:
        case WM_CLOSE:
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_SIZE:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_USER:
            out.push_back(m);
            break;
        // Anything else is dropped, so tests can assert exact counts whatever other messages the
        // window gets.
        default:
            break;
        }
    }
    return out;
}

class NativeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_received.clear();
        g_answer = 0;
        platform::NativeWindowDesc desc;
        desc.captionUtf8 = "GlenMarrow";
        desc.width = 800;
        desc.height = 600;
        desc.style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        hwnd_ = platform::CreateNativeWindow(desc, &RecordingProc);
        ASSERT_NE(hwnd_, nullptr);
        // Creation may leave events queued; they are pumped here and forgotten below, so a test
        // starts with an empty record.
        platform::PumpMessages();
        g_received.clear();
    }
    void TearDown() override {
        // Several tests destroy the window themselves.
        if (platform::IsWindow(hwnd_)) {
            platform::DestroyWindow(hwnd_);
        }
    }

    // The window ID is looked up at the call, so the event must be built while hwnd_ is alive and
    // again after the window is recreated.
    SDL_Event WindowEvent(Uint8 kind) const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        e.window.windowID = SDL_GetWindowID(platform::GetSdlWindow(hwnd_));
        return e;
    }
    // Only the scancode and modifiers are filled in and keysym.sym stays 0, so the expected
    // virtual keys have to come from the scancode.
    SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0) const {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(platform::GetSdlWindow(hwnd_));
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        return e;
    }

    HWND hwnd_ = nullptr;
};

TEST_F(NativeWindowTest, CreatedGlCapableWithCaptionAndClientSizeAndClosedWithTheRightMessages) {
    EXPECT_EQ(platform::GetWindowCaption(hwnd_), "GlenMarrow");
    int32_t w = 0, h = 0;
    ASSERT_TRUE(platform::GetClientSize(hwnd_, w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_TRUE(platform::IsWindowVisible(hwnd_));
    EXPECT_TRUE(platform::IsGlCapable(hwnd_));
    EXPECT_EQ(SDL_GetWindowFlags(platform::GetSdlWindow(hwnd_)) & SDL_WINDOW_OPENGL, SDL_WINDOW_OPENGL);
    // A context made on the window (as the render device does) has the buffers asked for.
    SDL_GLContext context = SDL_GL_CreateContext(platform::GetSdlWindow(hwnd_));
    ASSERT_NE(context, nullptr) << SDL_GetError();
    // (The offscreen driver draws into a single-buffered pbuffer, so double buffering shows
    // only on a real display.)
    int depth = 0, stencil = 0;
    // SDL reads these from the current context, which creation has just made current, so they are
    // fetched before the context is deleted.
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    SDL_GL_DeleteContext(context);
    EXPECT_GE(depth, 24);
    EXPECT_EQ(stencil, 8);
    EXPECT_EQ(SDL_IsTextInputActive(), SDL_FALSE);  // off until an edit field asks

    ASSERT_TRUE(platform::DestroyWindow(hwnd_));
    // The record has been empty since SetUp, so the two messages come from the destruction alone.
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].message, WM_DESTROY);
    EXPECT_EQ(g_received[1].message, WM_NCDESTROY);
    EXPECT_FALSE(platform::IsWindow(hwnd_));
    EXPECT_FALSE(platform::PostMessage(hwnd_, WM_USER, 0, 0));
    EXPECT_EQ(platform::SendMessage(hwnd_, WM_USER, 0, 0), 0);
}

// Events pushed together and the message and wParam pairs they must give, in order; lParam is left
// to the flags test.
struct EventCase {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<std::pair<UINT, WPARAM>> expected;
};

TEST_F(NativeWindowTest, SdlEventsBecomeTheWindowMessagesInOrder) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(platform::GetSdlWindow(hwnd_));
    // One byte for the letter and three UTF-8 bytes for the kana, which becomes two bytes in code
    // page 932: three WM_CHAR messages in all.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "aア");
    const std::string cp932 = platform::Utf8ToCp932("ア");
    ASSERT_EQ(cp932.size(), 2u);

    // Enter gives its WM_CHAR from the key event, while a letter key gives none because its
    // character comes with SDL_TEXTINPUT. The casts to unsigned char matter: the kana's first byte
    // is 0x83, which a signed char would widen to a huge WPARAM.
    const std::vector<EventCase> cases = {
        {"focus gained", {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}, {{WM_ACTIVATEAPP, 1}, {WM_ACTIVATE, WA_ACTIVE}}},
        {"focus lost", {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, {{WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, 0}}},
        {"minimised", {WindowEvent(SDL_WINDOWEVENT_MINIMIZED)}, {{WM_SIZE, SIZE_MINIMIZED}}},
        {"restored", {WindowEvent(SDL_WINDOWEVENT_RESTORED)}, {{WM_SIZE, SIZE_RESTORED}}},
        {"Enter", {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_NONE), KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_NONE)},
         {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}, {WM_KEYUP, VK_RETURN}}},
        {"letter and arrow", {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE), KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, KMOD_NONE)},
         {{WM_KEYDOWN, 'A'}, {WM_KEYDOWN, VK_LEFT}}},
        {"Alt+X", {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_LALT)}, {{WM_SYSKEYDOWN, 'X'}}},
        {"F10", {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F10, KMOD_NONE), KeyEvent(SDL_KEYUP, SDL_SCANCODE_F10, KMOD_NONE)},
         {{WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}}},
        {"text", {text}, {{WM_CHAR, 'a'}, {WM_CHAR, static_cast<unsigned char>(cp932[0])}, {WM_CHAR, static_cast<unsigned char>(cp932[1])}}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_received.clear();
        for (SDL_Event e : c.events) {
            // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative
            // value on failure.
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
        platform::PumpMessages();
        std::vector<WindowMessage> got = Interesting();
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].hwnd, hwnd_);
            EXPECT_EQ(got[i].message, c.expected[i].first) << "message " << i;
            EXPECT_EQ(got[i].wParam, c.expected[i].second) << "message " << i;
        }
    }
}

TEST_F(NativeWindowTest, KeyMessageFlagsCarryAltRepeatExtendedAndUp) {
    SDL_Event events[] = {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_NONE, 1),
                          KeyEvent(SDL_KEYUP, SDL_SCANCODE_B, KMOD_LALT)};
    for (SDL_Event& e : events) {
        SDL_PushEvent(&e);
    }
    platform::PumpMessages();
    std::vector<WindowMessage> got = Interesting();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_KEYDOWN);
    EXPECT_EQ(got[0].wParam, VK_CONTROL);
    // The low 1 is the repeat count. Right Ctrl shares VK_CONTROL with the left key, and only the
    // extended bit tells them apart.
    EXPECT_EQ(got[0].lParam, 1 | KF_EXTENDED_BIT | KF_REPEAT_BIT);
    EXPECT_EQ(got[1].message, WM_SYSKEYUP);
    // A release carries the repeat bit even though the event's repeat is 0, because the bit means
    // the key was down before.
    EXPECT_EQ(got[1].lParam, 1 | KF_ALTDOWN_BIT | KF_REPEAT_BIT | KF_UP_BIT);
}

TEST_F(NativeWindowTest, CloseButtonAndAltF4GoThroughTheCloseCommandAndDestroyTheWindow) {
    for (bool altF4 : {false, true}) {
        SCOPED_TRACE(altF4 ? "Alt+F4" : "close button");
        // The first pass ends with the window destroyed, so the second needs a new one and an
        // empty record.
        if (!platform::IsWindow(hwnd_)) {
            SetUp();
        }
        SDL_Event e = altF4 ? KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT) : WindowEvent(SDL_WINDOWEVENT_CLOSE);
        SDL_PushEvent(&e);
        platform::PumpMessages();
        std::vector<WindowMessage> got = Interesting();
        const size_t first = altF4 ? 1 : 0;  // Alt+F4 arrives as WM_SYSKEYDOWN first
        ASSERT_EQ(got.size(), first + 2);
        EXPECT_EQ(got[first].message, WM_SYSCOMMAND);
        EXPECT_EQ(got[first].wParam, SC_CLOSE);
        EXPECT_EQ(got[first + 1].message, WM_CLOSE);
        EXPECT_FALSE(platform::IsWindow(hwnd_));
    }
}

TEST_F(NativeWindowTest, PostedMessagesFromAnotherThreadWakeTheWaitAndSendWaitsForTheAnswer) {
    // Differs from the 0 that sent starts with, so a match shows the procedure's answer came back.
    g_answer = 42;
    std::atomic<LRESULT> sent{0};
    std::thread other([&] {
        EXPECT_TRUE(platform::PostMessage(hwnd_, WM_USER, 7, 8));
        sent = platform::SendMessage(hwnd_, WM_USER, 9, 10);
    });
    std::vector<WindowMessage> got;
    // No pump is called here: the wait itself must dispatch. Interesting rereads the whole record,
    // so got holds the running total rather than the latest messages.
    while (got.size() < 2) {
        platform::WaitMessage(1000);
        got = Interesting();
    }
    // The second message is recorded before its answer reaches the other thread, so sent is final
    // only after the join.
    other.join();
    EXPECT_EQ(sent.load(), 42);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].wParam, 7u);
    EXPECT_EQ(got[0].lParam, 8);
    EXPECT_EQ(got[1].wParam, 9u);
}

TEST_F(NativeWindowTest, SendFromAnotherThreadGetsZeroWhenTheWindowIsDestroyed) {
    std::atomic<bool> done{false};
    std::atomic<LRESULT> sent{-1};
    std::thread other([&] {
        sent = platform::SendMessage(hwnd_, WM_USER, 0, 0);
        done = true;
    });
    // Wait until the message is queued (its wake-up event arrives), then destroy instead.
    SDL_Event e;
    // Events are taken straight from SDL, so nothing dispatches the message and the sender stays
    // blocked. A timeout returns 0 and goes round again without looking at e.
    while (SDL_WaitEventTimeout(&e, 1000) == 0 || e.type < SDL_USEREVENT) {
    }
    // Destruction has to release the waiting sender with 0, or the join below would never return.
    platform::DestroyWindow(hwnd_);
    other.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(sent.load(), 0);
}

TEST_F(NativeWindowTest, RaiseRequestReachesEveryWindowAsRestoreCommand) {
    platform::PostRaiseRequest();
    platform::PumpMessages();
    std::vector<WindowMessage> got = Interesting();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_SYSCOMMAND);
    EXPECT_EQ(got[0].wParam, SC_RESTORE);
    EXPECT_TRUE(platform::IsWindowVisible(hwnd_));

    // A window the program hid itself stays hidden.
    platform::ShowWindow(hwnd_, SW_HIDE);
    platform::PostRaiseRequest();
    platform::PumpMessages();
    EXPECT_FALSE(platform::IsWindowVisible(hwnd_));
}

class CountingListener : public platform::EventListener {
public:
    void OnSdlEvent(const SDL_Event& event) override {
        types.push_back(event.type);
        // The record's size at the time of the call shows whether the event's own messages had
        // already been delivered.
        messagesSeenBefore.push_back(g_received.size());
    }
    std::vector<Uint32> types;
    std::vector<size_t> messagesSeenBefore;
};

TEST_F(NativeWindowTest, ListenersSeeEachEventBeforeItsMessagesAndNothingAfterRemoval) {
    CountingListener listener;
    platform::AddEventListener(&listener);
    SDL_Event key = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE, KMOD_NONE);
    SDL_Event joystick{};
    joystick.type = SDL_JOYAXISMOTION;  // an event for no window still reaches listeners
    SDL_PushEvent(&key);
    SDL_PushEvent(&joystick);
    platform::PostMessage(hwnd_, WM_USER, 0, 0);  // the layer's own wake-up is not passed on
    platform::PumpMessages();
    // The listener is a local registered by address, so it is removed before it goes out of scope.
    platform::RemoveEventListener(&listener);
    SDL_PushEvent(&key);
    platform::PumpMessages();

    ASSERT_EQ(listener.types.size(), 2u);
    EXPECT_EQ(listener.types[0], static_cast<Uint32>(SDL_KEYDOWN));
    EXPECT_EQ(listener.types[1], static_cast<Uint32>(SDL_JOYAXISMOTION));
    EXPECT_EQ(listener.messagesSeenBefore[0], 0u);
}

TEST_F(NativeWindowTest, StyleDecidesTheFrameAndReportsTheWindowState) {
    EXPECT_EQ(platform::GetWindowStyle(hwnd_) & WS_VISIBLE, WS_VISIBLE);
    ASSERT_TRUE(platform::SetWindowStyle(hwnd_, WS_POPUP));
    // The new style left out WS_VISIBLE, yet it is reported: that bit follows whether the window
    // is shown.
    EXPECT_EQ(platform::GetWindowStyle(hwnd_), WS_POPUP | WS_VISIBLE);
    platform::ShowWindow(hwnd_, SW_HIDE);
    EXPECT_FALSE(platform::IsWindowVisible(hwnd_));
    EXPECT_EQ(platform::GetWindowStyle(hwnd_), WS_POPUP);
}

TEST_F(NativeWindowTest, QuitPostedOnTheThreadIsReportedOnce) {
    platform::PostQuitMessage(0);
    // The wait uses up the quit, so the pump after it carries on; the second quit is met by the
    // pump itself, which returns false.
    EXPECT_EQ(platform::WaitMessage(0), platform::WaitResult::Quit);
    EXPECT_TRUE(platform::PumpMessages());
    platform::PostQuitMessage(0);
    EXPECT_FALSE(platform::PumpMessages());
}

TEST(NativeWindowThreads, WindowsAreRefusedOnASecondThreadWhileVideoRunsOnTheFirst) {
    platform::NativeWindowDesc desc;
    desc.width = 64;
    desc.height = 64;
    HWND first = platform::CreateNativeWindow(desc, &RecordingProc);
    ASSERT_NE(first, nullptr);
    // Starts as a non-null value so that the null found later must come from the refused creation.
    HWND second = reinterpret_cast<HWND>(1);
    std::thread other([&] {
        second = platform::CreateNativeWindow(desc, &RecordingProc);
        EXPECT_EQ(platform::WaitMessage(0), platform::WaitResult::Failed);
    });
    other.join();
    EXPECT_EQ(second, nullptr);
    platform::DestroyWindow(first);
}

}  // namespace
