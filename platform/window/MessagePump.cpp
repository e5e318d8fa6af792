// Sending, posting and pumping window messages; the default window procedure; event listeners.
#include "platform/window/EventTranslation.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/SdlAccess.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowRegistry.h"

#include <algorithm>
#include <condition_variable>
#include <deque>

namespace platform {
namespace {

// A cross-thread SendMessage waits on this until the window thread has dispatched the message.
class SendWait {
public:
    // Stores the result before setting done_, both under the mutex, so a waiter that sees done_
    // also reads the finished result.
    void Complete(LRESULT result) {
        std::lock_guard<std::mutex> lock(mutex_);
        result_ = result;
        done_ = true;
        cv_.notify_all();
    }
    LRESULT Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers a Complete that ran before this Wait, as well as spurious wake-ups.
        cv_.wait(lock, [this] { return done_; });
        return result_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    LRESULT result_ = 0;
};

struct PostedMessage {
    WindowMessage message;
    // Copied from the window when posting, so the queue can be sorted by thread without looking up
    // a window that may be gone.
    std::thread::id owner;
    std::shared_ptr<SendWait> wait;  // set for a cross-thread send
};

// Messages posted for the windows of every thread; each thread takes only its own.
class PostedQueue {
public:
    void Push(PostedMessage posted) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(posted));
    }
    // Moves this thread's messages out in posting order and leaves the rest in place. The lock
    // ends with the call, so window procedures run without it and may post again.
    std::vector<PostedMessage> TakeForThisThread() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<PostedMessage> taken;
        const std::thread::id self = std::this_thread::get_id();
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (it->owner == self) {
                taken.push_back(std::move(*it));
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
        return taken;
    }
    // Matches whatever thread owns the message. The handle is only compared, not dereferenced, so
    // it may name a window already removed from the registry.
    std::vector<PostedMessage> TakeForWindow(HWND hwnd) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<PostedMessage> taken;
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (it->message.hwnd == hwnd) {
                taken.push_back(std::move(*it));
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
        return taken;
    }

private:
    std::mutex mutex_;
    std::deque<PostedMessage> queue_;
};

PostedQueue& Posted() {
    static PostedQueue queue;
    return queue;
}

// Holds borrowed pointers: nothing here deletes a listener, so it must stay valid until removed.
// Adding one twice keeps a single entry.
class ListenerList {
public:
    void Add(EventListener* listener) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
            listeners_.push_back(listener);
        }
    }
    void Remove(EventListener* listener) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase(listeners_, listener);
    }
    // Calls listeners from a copy with the mutex released, because OnSdlEvent may add or remove
    // listeners and would otherwise deadlock. The Contains check skips one that an earlier
    // listener has just removed; one added meanwhile first hears the next event.
    void Notify(const SDL_Event& event) {
        std::vector<EventListener*> snapshot;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            snapshot = listeners_;
        }
        for (EventListener* listener : snapshot) {
            if (Contains(listener)) {
                listener->OnSdlEvent(event);
            }
        }
    }

private:
    bool Contains(EventListener* listener) {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
    }

    std::mutex mutex_;
    std::vector<EventListener*> listeners_;
};

ListenerList& Listeners() {
    static ListenerList list;
    return list;
}

thread_local bool t_quitPosted = false;

// Reading clears the flag, so one PostQuitMessage is reported by one pump or wait only.
bool TakeQuit() {
    const bool quit = t_quitPosted;
    t_quitPosted = false;
    return quit;
}

LRESULT CallProc(const WindowPtr& w, UINT message, WPARAM wParam, LPARAM lParam) {
    return w->proc(w.get(), message, wParam, lParam);
}

// Dispatches the posted messages of the calling thread; returns how many there were.
size_t DispatchPosted() {
    // The batch is fixed before the first dispatch: a message that a window procedure posts
    // meanwhile waits for the next call, so a window that keeps reposting cannot hold this loop
    // forever.
    std::vector<PostedMessage> taken = Posted().TakeForThisThread();
    for (PostedMessage& posted : taken) {
        const WindowMessage& m = posted.message;
        WindowPtr w = Registry().Find(m.hwnd);
        // An earlier message of the batch may have destroyed this window. Its message then gives
        // 0, and a waiting sender is still released below.
        LRESULT result = w ? CallProc(w, m.message, m.wParam, m.lParam) : 0;
        if (posted.wait) {
            posted.wait->Complete(result);
        }
    }
    return taken.size();
}

bool PostTo(const WindowPtr& w, UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<SendWait> wait) {
    // Queued before the wake event, so the thread that event wakes finds the message there.
    Posted().Push(PostedMessage{{w.get(), message, wParam, lParam}, w->owner, std::move(wait)});
    Registry().PushWakeEvent();
    return true;
}

// The window an SDL event is for: its window id; for keys and text without one, the keyboard
// focus or else the calling thread's first window.
HWND TargetOf(const SDL_Event& event) {
    // An event that names a window does not fall back to the focus, even when that window is no
    // longer known.
    const std::uint32_t id = EventWindowId(event);
    if (id != 0) {
        return FindWindowBySdlId(id);
    }
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP && event.type != SDL_TEXTINPUT) {
        return nullptr;
    }
    if (SDL_Window* focus = SDL_GetKeyboardFocus()) {
        if (HWND hwnd = FindWindowBySdlId(SDL_GetWindowID(focus))) {
            return hwnd;
        }
    }
    std::vector<WindowPtr> owned = Registry().OwnedByThisThread();
    return owned.empty() ? nullptr : owned.front().get();
}

void HandleEvent(const SDL_Event& event) {
    // Wake events only signal the posted queue; listeners do not see them.
    if (event.type == Registry().WakeEventType()) {
        DispatchPosted();
        return;
    }
    Listeners().Notify(event);
    std::vector<WindowMessage> messages;
    if (event.type == SDL_QUIT) {
        // The messages for all windows are gathered before any is sent, since handling one may
        // destroy windows. With two windows, if closing the first also destroys the second,
        // SendMessage finds no second window and returns 0.
        for (const WindowPtr& w : Registry().OwnedByThisThread()) {
            TranslateEvent(event, w.get(), messages);
        }
    } else if (HWND target = TargetOf(event)) {
        TranslateEvent(event, target, messages);
    }
    for (const WindowMessage& m : messages) {
        SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
    }
}

// Long compositions arrive with text SDL allocated for the receiver.
void FreeEventText(SDL_Event& event) {
    if (event.type == SDL_TEXTEDITING_EXT) {
        SDL_free(event.editExt.text);
        event.editExt.text = nullptr;
    }
}

}  // namespace

// Finishes waiting sends with 0, or their threads would block for good. DestroyWindow calls this
// after taking the window out of the registry, an order SendMessage relies on.
void DropPostedMessages(HWND hwnd) {
    for (PostedMessage& posted : Posted().TakeForWindow(hwnd)) {
        if (posted.wait) {
            posted.wait->Complete(0);
        }
    }
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowPtr w = Registry().Find(hwnd);
    if (!w) {
        return 0;
    }
    // On the window's own thread the procedure runs at once, ahead of messages already posted.
    if (w->owner == std::this_thread::get_id()) {
        return CallProc(w, message, wParam, lParam);
    }
    auto wait = std::make_shared<SendWait>();
    // Queue first, then look up again. If the window is still registered, its removal and the drop
    // that follows come later and will find this message; if not, the drop below releases the
    // wait. Checking before queueing would leave a gap in which nobody completes it.
    PostTo(w, message, wParam, lParam, wait);
    // The window may have gone between the look-up and the queueing.
    if (!Registry().Find(hwnd)) {
        DropPostedMessages(hwnd);
    }
    return wait->Wait();
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (const WindowPtr& w : Registry().All()) {
            PostTo(w, message, wParam, lParam, nullptr);
        }
        return true;
    }
    WindowPtr w = Registry().Find(hwnd);
    return w && PostTo(w, message, wParam, lParam, nullptr);
}

bool PostRaiseRequest() {
    bool posted = false;
    for (const WindowPtr& w : Registry().All()) {
        // PostTo stands left of the || so that it runs for each window; the other way round,
        // posting would stop after the first success.
        posted = PostTo(w, WM_SYSCOMMAND, SC_RESTORE, 0, nullptr) || posted;
    }
    return posted;
}

void PostQuitMessage(int exitCode) {
    (void)exitCode;
    // The exit code is discarded. The flag belongs to the calling thread, so it ends only that
    // thread's pump or wait.
    t_quitPosted = true;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSCOMMAND:
        // Compares without the low four bits: 0xF123, for example, is treated as 0xF120.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        // IsHiddenByProgram is also true for a window that is gone or owned by another thread, so
        // neither is touched here.
        case SC_RESTORE:
            // Minimised by the window manager, or shown: restored and raised alike.
            if (!IsHiddenByProgram(hwnd)) {
                ShowWindow(hwnd, SW_RESTORE);
                SetForegroundWindow(hwnd);
            }
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        // Sends WM_DESTROY and WM_NCDESTROY to the same procedure before returning; the handle is
        // dead afterwards.
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        // The Alt bit is tested because F10 arrives as a system key without Alt too. Sending
        // SC_CLOSE through the window's own procedure, and from there WM_CLOSE, lets the program
        // intercept either step.
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT) != 0) {
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    default:
        return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc != nullptr ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

bool PumpMessages() {
    // Only the video thread polls SDL; another thread just gets its posted messages below.
    if (Registry().IsVideoThread()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            HandleEvent(event);
            FreeEventText(event);
        }
    }
    DispatchPosted();
    // Checked last, so a quit does not cut the pump short: everything waiting is dispatched first.
    return !TakeQuit();
}

WaitResult WaitMessage(int timeoutMs) {
    // Posted messages and a pending quit are dealt with before blocking. A quit raised by one of
    // these messages is reported by the next call.
    if (DispatchPosted() > 0) {
        return WaitResult::Dispatched;
    }
    if (TakeQuit()) {
        return WaitResult::Quit;
    }
    if (!Registry().IsVideoThread()) {
        return WaitResult::Failed;
    }
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, timeoutMs)) {
        return WaitResult::TimedOut;
    }
    // A wake event with nothing queued still counts as Dispatched, which is how WakeMessageWait
    // hands control back to the caller.
    HandleEvent(event);
    FreeEventText(event);
    return TakeQuit() ? WaitResult::Quit : WaitResult::Dispatched;
}

void WakeMessageWait() { Registry().PushWakeEvent(); }

void AddEventListener(EventListener* listener) { Listeners().Add(listener); }

void RemoveEventListener(EventListener* listener) { Listeners().Remove(listener); }

}  // namespace platform
