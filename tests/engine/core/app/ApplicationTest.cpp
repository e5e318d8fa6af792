/*
 * Runs a windowed application on its own thread and checks from the test thread how it starts,
 * handles messages, pauses and ends. The application's Main notes the window's state, adds three
 * message hooks and pumps until it is told to stop, while the hooks append what they see to a
 * shared list. One mutex and condition variable carry all of this between the threads, so a test
 * starts the application, waits for ready, sends its messages and calls Stop before reading the
 * final state. The last test puts the application and a worker under the thread system and checks
 * the order in which they are destroyed.
 */
#include "engine/core/Application.h"

#include "engine/core/AppManager.h"
#include "engine/core/ThreadManager.h"
#include "engine/core/ThreadSystem.h"
#include "platform/window/NativeWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Messages the test hooks saw, in order, with the pump count at the time.
struct Seen {
    std::string hook;
    UINT message;
    WPARAM wParam;
    // Two records with the same count were made with no return of Pump between them, which is how
    // the pause test shows that the loop stood still.
    int pumps;
};

// The hook refers to the application and the application holds hooks as members, so one has to be
// declared early. For the same reason OnMessage is defined after both classes.
class CTestApplication;

// Records the few messages the tests care about and answers WM_USER with its own result. An answer
// other than 0 consumes the message, so later hooks do not see it.
class TestHook : public CMsgHook {
public:
    TestHook(CTestApplication& app, std::string name, LRESULT userResult) : app_(app), name_(std::move(name)), userResult_(userResult) {}
    LRESULT OnMessage(HWND, UINT message, WPARAM wParam, LPARAM) override;

private:
    CTestApplication& app_;
    std::string name_;
    LRESULT userResult_;
};

// The game's window description; records what its thread sees for the test thread to check.
class CTestApplication : public CApplication {
public:
    bool SetupWindow(CWindowDesc& desc) override {
        // The base class fills in its own values first, its class name among them; called later,
        // it would overwrite the ones set here.
        CApplication::SetupWindow(desc);
        desc.caption = "GlenMarrow";
        desc.className = "GLENMARROW";
        desc.x = 330;
        desc.y = 0;
        desc.width = 800;
        desc.height = 600;
        desc.style = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        desc.menu = "";
        desc.centre = false;
        // False makes the thread's body end before Main is reached.
        return setupResult;
    }

    // Runs on the application's thread. The plain members are written before the Signal that sets
    // ready, so a test that has waited for ready reads them complete and without a race.
    void Main() override {
        hwnd = GetHwnd();
        caption = platform::GetWindowCaption(hwnd);
        platform::GetClientSize(hwnd, width, height);
        visible = platform::IsWindowVisible(hwnd);
        mainWindowHere = GetMainWindow() == hwnd;
        applicationHere = CAppManager::GetInstance()->GetApplication() == static_cast<CAppInterface*>(this);
        AddMessageHook(&first);
        AddMessageHook(&second);
        AddMessageHook(&third);
        // Comes after the hooks are added, so a message sent by a test that waited for ready
        // cannot slip past them.
        Signal([this] { ready = true; });
        // Only a Pump that returned true is counted; the final false ends the loop and leaves the
        // count as it was.
        while (Pump()) {
            Signal([this] { ++pumps; });
        }
        // Has to be looked at while Main still runs, because the window goes away with its thread.
        windowKeptAfterClose = platform::IsWindow(hwnd) && platform::IsWindowVisible(hwnd);
        RemoveMessageHook(&first);
        RemoveMessageHook(&second);
        RemoveMessageHook(&third);
        Signal([this] { mainEnded = true; });
    }

    void Record(const std::string& hook, UINT message, WPARAM wParam) {
        // Capturing by reference is fine here, as Signal runs the change before it returns.
        Signal([&] { seen.push_back({hook, message, wParam, pumps.load()}); });
    }

    template <class F>
    void Signal(F change) {
        // The change happens under the lock, so a waiting test cannot check its condition and miss
        // the wake-up in between. The change must not itself call Signal or SeenCopy: the mutex is
        // not recursive.
        std::lock_guard<std::mutex> lock(mutex);
        change();
        cv.notify_all();
    }
    template <class F>
    void WaitFor(F condition) {
        // The condition is evaluated with the mutex held, so it may read seen or call CountLocked
        // but must not call SeenCopy. There is no time limit: a condition that never comes true
        // blocks the test.
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, condition);
    }
    // Hands out a copy, so a test can go through the records while the application's thread adds
    // more.
    std::vector<Seen> SeenCopy() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }

    // Has to be set before the start, since SetupWindow reads it on the new thread.
    bool setupResult = true;
    // The first hook passes WM_USER on, the second consumes it with 7, and the third would answer
    // 8: a result of 8 or 0 would show that the order or the stop at the first answer was broken.
    TestHook first{*this, "first", 0};
    TestHook second{*this, "second", 7};
    TestHook third{*this, "third", 8};

    // Atomic because the tests read it without taking the mutex.
    std::atomic<HWND> hwnd{nullptr};
    std::string caption;
    int32_t width = 0;
    int32_t height = 0;
    bool visible = false;
    bool mainWindowHere = false;
    bool applicationHere = false;
    bool windowKeptAfterClose = false;
    std::atomic<int> pumps{0};

    std::mutex mutex;
    std::condition_variable cv;
    bool ready = false;
    bool mainEnded = false;
    std::vector<Seen> seen;

    // The caller has to hold the mutex, as a WaitFor condition does. Each comparison adds 1 or 0,
    // and the count covers the whole run, so a second minimising is awaited as 2.
    size_t CountLocked(const char* hook, UINT message, WPARAM wParam) const {
        size_t n = 0;
        for (const Seen& s : seen) {
            n += s.hook == hook && s.message == message && s.wParam == wParam;
        }
        return n;
    }
};

// Marks the WM_SIZE messages the test posts (the window's own size messages are left out).
constexpr LPARAM kPosted = 0x7777;

// The marker in lParam matters only for WM_SIZE; the other recorded messages are known by their
// number alone. Whatever is not WM_USER gets 0 and so goes on to the next hook.
LRESULT TestHook::OnMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER || message == WM_CLOSE || message == WM_USER + 1 || (message == WM_SIZE && lParam == kPosted)) {
        app_.Record(name_, message, wParam);
    }
    return message == WM_USER ? userResult_ : 0;
}

TEST(Application, GameWindowOnItsThreadEndsOnCloseAndLeavesTheRegistry) {
    CTestApplication app;
    ASSERT_EQ(app.StartAndWait(), 0);
    app.WaitFor([&] { return app.ready; });
    HWND hwnd = app.hwnd.load();
    EXPECT_EQ(app.caption, "GlenMarrow");
    EXPECT_EQ(app.width, 800);
    EXPECT_EQ(app.height, 600);
    EXPECT_TRUE(app.visible);
    EXPECT_TRUE(app.mainWindowHere);
    EXPECT_TRUE(app.applicationHere);
    // The same call gave the window on the application's thread, so the answer depends on the
    // thread that asks.
    EXPECT_EQ(GetMainWindow(), nullptr);  // not this thread's window
    std::vector<AppEntry> entries = CAppManager::GetInstance()->GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].application, static_cast<CAppInterface*>(&app));
    EXPECT_EQ(entries[0].threadId, app.GetThreadId());

    ASSERT_TRUE(platform::PostMessage(hwnd, WM_CLOSE, 0, 0));
    // Waiting for the end of Main first shows that WM_CLOSE alone ended the loop, before Stop is
    // called.
    app.WaitFor([&] { return app.mainEnded; });
    EXPECT_FALSE(app.IsRunning());
    EXPECT_EQ(app.Stop(), 0);
    EXPECT_FALSE(app.IsMainRunning());
    EXPECT_TRUE(app.windowKeptAfterClose);            // the next Pump returned false, the window stayed
    EXPECT_FALSE(platform::IsWindow(hwnd));           // gone with its thread
    EXPECT_TRUE(CAppManager::GetInstance()->GetEntries().empty());
    for (const Seen& s : app.SeenCopy()) {
        EXPECT_NE(s.message, WM_CLOSE) << s.hook;  // the application consumed it first
    }
}

TEST(Application, HooksRunInOrderAfterTheWindowAndTheApplicationAndTheFirstAnswerWins) {
    CTestApplication app;
    ASSERT_EQ(app.StartAndWait(), 0);
    app.WaitFor([&] { return app.ready; });
    HWND hwnd = app.hwnd.load();
    // SendMessage returns only after the message was handled, so both messages are fully recorded,
    // in this order, before the close.
    EXPECT_EQ(platform::SendMessage(hwnd, WM_USER, 0, 0), 7);  // "second" consumes it
    platform::SendMessage(hwnd, WM_USER + 1, 0, 0);           // nobody consumes it
    app.Close();
    EXPECT_EQ(app.Stop(), 0);
    std::vector<std::string> order;
    for (const Seen& s : app.SeenCopy()) {
        if (s.message != WM_USER && s.message != WM_USER + 1) {
            continue;
        }
        order.push_back(s.hook + (s.message == WM_USER ? ":user" : ":other"));
    }
    // WM_USER stops at the second hook and leaves two records; the other message passes all three,
    // which makes five.
    EXPECT_EQ(order, (std::vector<std::string>{"first:user", "second:user", "first:other", "second:other", "third:other"}));
}

// Goes through the pause twice, to end it once with WM_CLOSE and once with a stop request. Each
// round minimises, shows that messages still reach the hooks while Pump does not return, restores,
// and minimises again so that the ending meets a paused application.
TEST(Application, PausedWhileMinimisedUntilRestoredAndAStopEndsThePause) {
    for (bool stopByRequest : {false, true}) {
        SCOPED_TRACE(stopByRequest ? "stop request" : "WM_CLOSE");
        CTestApplication app;
        app.SetPauseWhileMinimised(true);
        ASSERT_EQ(app.StartAndWait(), 0);
        app.WaitFor([&] { return app.ready; });
        HWND hwnd = app.hwnd.load();

        platform::PostMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, kPosted);
        // The third hook is the last in the order, so once it has the message the others have had
        // it too.
        app.WaitFor([&] { return app.CountLocked("third", WM_SIZE, SIZE_MINIMIZED) == 1; });
        platform::PostMessage(hwnd, WM_USER + 1, 0, 0);
        app.WaitFor([&] { return app.CountLocked("third", WM_USER + 1, 0) == 1; });
        std::vector<Seen> seen = app.SeenCopy();
        // The front record is the first minimising and the back one the message sent after it;
        // equal counts mean both were handled within the same call of Pump.
        EXPECT_EQ(seen.back().pumps, seen.front().pumps);  // the pump has not returned meanwhile

        platform::PostMessage(hwnd, WM_SIZE, SIZE_RESTORED, kPosted);
        // Only a Pump that returns raises the count above the one noted at the first minimising,
        // so this wait ends when the pause does.
        app.WaitFor([&] { return app.pumps > seen.front().pumps; });

        platform::PostMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, kPosted);
        app.WaitFor([&] { return app.CountLocked("third", WM_SIZE, SIZE_MINIMIZED) == 2; });
        if (stopByRequest) {
            app.RequestStop();  // as the thread manager's stop-all does
        } else {
            platform::PostMessage(hwnd, WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(app.Stop(), 0);
        EXPECT_FALSE(app.IsMainRunning());
    }
}

TEST(Application, StartAndWaitReturnsWhenTheBodyEndsBeforeItsMainProcedure) {
    CTestApplication app;
    app.setupResult = false;
    // The failure has to reach the waiting caller as -1; ready is never set on this path, so
    // nothing else would tell it that the thread is done.
    EXPECT_EQ(app.StartAndWait(), -1);
    EXPECT_EQ(app.Stop(), 0);
    EXPECT_FALSE(app.ready);
    EXPECT_TRUE(CAppManager::GetInstance()->GetEntries().empty());
}

TEST(Application, DefaultDescriptionAndProgramFolder) {
    CWindowDesc desc = CApplication::DefaultWindowDesc();
    EXPECT_EQ(desc.caption, "TEST");
    EXPECT_EQ(desc.width, 640);
    EXPECT_EQ(desc.style, 0x10CA0000u);
    EXPECT_EQ(desc.x, CW_USEDEFAULT);
    EXPECT_TRUE(desc.centre);
    CApplication app;
    EXPECT_TRUE(app.SetupWindow(desc));
    EXPECT_EQ(desc.className, "APPLICATION");
    // Differs from the default style above by 0x10000000, the WS_VISIBLE bit, which the
    // application's own description leaves out.
    EXPECT_EQ(desc.style, 0x00CA0000u);
    EXPECT_STREQ(app.GetProgramDir(), ".");
    EXPECT_EQ(app.GetHwnd(), nullptr);
    EXPECT_EQ(app.Close(), 0);  // no window: nothing happens
    // The application is counted here although it was never started and has no window.
    EXPECT_EQ(CAppManager::GetInstance()->GetUserCount(), 1);
}

// The program's shape: the main application and a worker handed to the thread system; closing
// the window ends the application, which stops the worker, and the end of the process frame
// deletes both once they have ended.
TEST(Application, ClosingTheMainApplicationEndsEveryRegisteredThread) {
    // Lives outside the inner block, so the destructors of both threads can still write to it. The
    // flags are atomic because those destructors need not run on the test's thread.
    struct Ends {
        std::atomic<bool> worker{false};
        std::atomic<bool> application{false};
        std::atomic<bool> workerGoneFirst{false};
    } ends;
    class CWorker : public CThread {
    public:
        explicit CWorker(Ends& ends) : m_ends(ends) {}
        ~CWorker() override { m_ends.worker = true; }

    protected:
        void Run() override {
            while (IsRunning()) {
                Sleep(-1);
            }
        }

    private:
        Ends& m_ends;
    };
    class CMainApplication : public CTestApplication {
    public:
        explicit CMainApplication(Ends& ends) : m_ends(ends) {}
        ~CMainApplication() override {
            // Reads the worker's flag at the moment the application is destroyed, which is the
            // only time that tells which of the two went first.
            m_ends.workerGoneFirst = m_ends.worker.load();
            m_ends.application = true;
        }

    private:
        Ends& m_ends;
    };

    {
        // The end of this block ends the process frame, so the checks below it see the state after
        // both threads are gone.
        AppInitializer process(nullptr, nullptr, "", 0);
        // Ownership passes to the thread system, so the test deletes neither object and must not
        // use app once the block has closed.
        ASSERT_EQ(RegistThread(new CWorker(ends)), 0);
        auto* app = new CMainApplication(ends);
        // Set before the registration, because that starts the thread, and closing a main
        // application is what has to stop the worker.
        app->SetMain(true);
        ASSERT_EQ(RegistThread(app), 0);
        app->WaitFor([&] { return app->ready; });
        ASSERT_TRUE(platform::PostMessage(app->hwnd.load(), WM_CLOSE, 0, 0));
    }
    EXPECT_TRUE(ends.application.load());
    EXPECT_TRUE(ends.worker.load());
    EXPECT_TRUE(ends.workerGoneFirst.load());  // stopped by the application before it ended
    EXPECT_EQ(CThreadManager::GetInstance().GetRecordCount(), 0u);
    EXPECT_TRUE(CAppManager::GetInstance()->GetEntries().empty());
}

}  // namespace
