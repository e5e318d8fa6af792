/*
 * Keeps the list of live windows and the running state of SDL video under one mutex. The first
 * successful AcquireVideo ties video to its thread, and ReleaseVideoIfUnused stops it on that same
 * thread once the list is empty. Lookups hand out shared pointers, so a record stays allocated for
 * its caller even if it is removed meanwhile.
 */
#include "platform/window/WindowRegistry.h"

#include "platform/window/DisplayCheck.h"

#include <algorithm>

namespace platform {

WindowRegistry& WindowRegistry::Instance() {
    static WindowRegistry registry;
    return registry;
}

WindowRegistry::WindowRegistry() {
    // SDL returns (Uint32)-1 when no user event numbers are left; wake-ups then use SDL_USEREVENT
    // itself.
    Uint32 type = SDL_RegisterEvents(1);
    wakeEventType_ = (type == static_cast<Uint32>(-1)) ? static_cast<Uint32>(SDL_USEREVENT) : type;
}

bool WindowRegistry::AcquireVideo() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (videoUp_) {
        return videoThread_ == std::this_thread::get_id();
    }
    // The window manager's close button closes a window; SDL_QUIT comes only from signals.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A failed start leaves videoUp_ false, so a later call tries again.
    if (!StartVideo()) {
        return false;
    }
    // Text input stays off until an edit field asks for it.
    SDL_StopTextInput();
    videoUp_ = true;
    videoThread_ = std::this_thread::get_id();
    return true;
}

void WindowRegistry::ReleaseVideoIfUnused() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A window still listed keeps video up, so Remove has to come before this call.
    if (!videoUp_ || !windows_.empty() || videoThread_ != std::this_thread::get_id()) {
        return;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp_ = false;
    videoThread_ = std::thread::id();
    // SDL keeps per-thread data (its error text) that it frees only for threads it made.
    SDL_TLSCleanup();
}

void WindowRegistry::PushWakeEvent() {
    // Held through the push, so ReleaseVideoIfUnused cannot stop video between the check and
    // SDL_PushEvent.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!videoUp_) {
        return;
    }
    SDL_Event event{};
    event.type = wakeEventType_;
    SDL_PushEvent(&event);
}

bool WindowRegistry::IsVideoThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return videoUp_ && videoThread_ == std::this_thread::get_id();
}

void WindowRegistry::Add(const WindowPtr& window) {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.push_back(window);
}

void WindowRegistry::Remove(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(windows_, [hwnd](const WindowPtr& w) { return w.get() == hwnd; });
}

WindowPtr WindowRegistry::Find(HWND hwnd) const {
    if (hwnd == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const WindowPtr& w : windows_) {
        // Compares addresses only; a stale handle is never dereferenced.
        if (w.get() == hwnd) {
            return w;
        }
    }
    return nullptr;
}

WindowPtr WindowRegistry::FindBySdlId(std::uint32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const WindowPtr& w : windows_) {
        if (w->sdlId == id) {
            return w;
        }
    }
    return nullptr;
}

std::vector<WindowPtr> WindowRegistry::OwnedByThisThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<WindowPtr> owned;
    for (const WindowPtr& w : windows_) {
        if (w->owner == std::this_thread::get_id()) {
            owned.push_back(w);
        }
    }
    return owned;
}

std::vector<WindowPtr> WindowRegistry::All() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so callers can loop over it and call Add or Remove, which would deadlock
    // under this mutex.
    return windows_;
}

}  // namespace platform
