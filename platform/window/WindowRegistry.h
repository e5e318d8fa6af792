#pragma once
// Inside the window layer: the record behind a window handle and the process-wide list of
// live windows. Handles are checked against the list before use, so a stale handle is
// refused instead of followed.
#include "platform/window/WindowMessages.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

struct NativeWindow {
    SDL_Window* sdl = nullptr;
    std::uint32_t sdlId = 0;
    WNDPROC proc = nullptr;
    std::atomic<void*> userData{nullptr};
    std::thread::id owner;
    std::uint32_t style = 0;  // as last set; state bits are read from SDL
    bool glCapable = false;
    bool destroying = false;  // window thread only
    // Hidden by the program itself (made hidden, or SW_HIDE), not by the window manager:
    // a window the manager minimised counts as hidden in SDL's flags too. Window thread only.
    bool hiddenByProgram = true;
};

using WindowPtr = std::shared_ptr<NativeWindow>;

class WindowRegistry {
public:
    static WindowRegistry& Instance();

    // Starts SDL video on the calling thread for its first window; false when video runs on
    // another thread or cannot start.
    bool AcquireVideo();
    // Stops SDL video once no window is left.
    void ReleaseVideoIfUnused();
    bool IsVideoThread() const;

    void Add(const WindowPtr& window);
    void Remove(HWND hwnd);
    WindowPtr Find(HWND hwnd) const;
    WindowPtr FindBySdlId(std::uint32_t id) const;
    // Live windows of the calling thread, in creation order.
    std::vector<WindowPtr> OwnedByThisThread() const;
    std::vector<WindowPtr> All() const;

    std::uint32_t WakeEventType() const { return wakeEventType_; }
    // Queues a wake-up event while video runs (never while it is being stopped).
    void PushWakeEvent();

private:
    WindowRegistry();

    mutable std::mutex mutex_;
    std::vector<WindowPtr> windows_;
    std::thread::id videoThread_;
    bool videoUp_ = false;
    std::uint32_t wakeEventType_ = 0;
};

inline WindowRegistry& Registry() { return WindowRegistry::Instance(); }

// A line of text kept for any thread to read (why video or a window was refused).
class SharedText {
public:
    void Set(std::string text) {
        std::lock_guard<std::mutex> hold(mutex_);
        text_ = std::move(text);
    }
    std::string Get() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

// Whether the program hid the window (or never showed it); a window the window manager
// minimised is not. Window thread only; true for a dead handle.
bool IsHiddenByProgram(HWND hwnd);

// Drops the queued messages of a window that is being destroyed; senders waiting on them get 0.
void DropPostedMessages(HWND hwnd);

}  // namespace platform
