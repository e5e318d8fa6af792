/*
 * Shows a message box in an SDL window of its own and runs a nested event loop until a button is
 * chosen. Events for other windows are set aside during the loop and put back in order afterwards,
 * so the rest of the program still receives them. A request to quit answers the box with the
 * escape button and is then passed on, either through the queue or by ending the process when SDL
 * ran for the box alone. An empty result means that no box could be shown.
 */
#include "platform/dialog/DrawnBox.h"

#include "platform/dialog/BoxPicture.h"
#include "platform/window/WindowRegistry.h"

#include <csignal>

namespace platform {
namespace {

constexpr Uint32 kWaitMs = 100;

// The box's window, shown over its parent.
class BoxWindow {
public:
    // The window stays hidden until it has been made modal for its parent. A failed creation
    // leaves the handle null, so callers must check Ok() before using the window.
    BoxWindow(const DrawnBoxRequest& request, const BoxLayout& layout) {
        Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR;
        if (request.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        window_ = SDL_CreateWindow(request.captionUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   layout.width, layout.height, flags);
        if (!window_) return;
        if (request.parent) SDL_SetWindowModalFor(window_, request.parent);
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
    }
    ~BoxWindow() {
        if (window_) SDL_DestroyWindow(window_);
    }
    BoxWindow(const BoxWindow&) = delete;
    BoxWindow& operator=(const BoxWindow&) = delete;

    bool Ok() const { return window_ != nullptr; }
    Uint32 Id() const { return SDL_GetWindowID(window_); }

    void Show(const text::DibSection& picture) {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        // Wraps the picture's pixels without copying them, so the picture must live until the blit
        // is done. The cast is needed because SDL takes a non-const pointer, though the blit only
        // reads from it.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(picture.Bits()), picture.Width(), picture.Height(), 32, picture.Width() * 4,
            SDL_PIXELFORMAT_RGB888);
        if (target && source) {
            SDL_BlitSurface(source, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(window_);
        }
        // Frees only the wrapper, as the pixels belong to the picture. The window's own surface
        // belongs to SDL and is not freed here.
        SDL_FreeSurface(source);
    }

private:
    SDL_Window* window_ = nullptr;
};

// The window an event is for, or 0 for events of no window.
Uint32 WindowOf(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_TEXTEDITING: return event.edit.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    // SDL window ids start at 1, so 0 matches no open window and RunBox sets these events aside.
    default: return 0;
    }
}

// The box's state between events.
struct BoxState {
    size_t focus = 0;
    int pressed = -1;  // the button the left button went down on
    std::optional<size_t> chosen;
    // Starts true so that the first pass of the loop draws the box.
    bool redraw = true;
};

// Needs at least one label, since the focus wraps modulo their count; ShowDrawnBox turns an empty
// list away beforehand.
void OnKey(const DrawnBoxRequest& request, SDL_Keycode key, BoxState& state) {
    const size_t count = request.labels.size();
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: state.chosen = state.focus; break;
    case SDLK_ESCAPE: state.chosen = request.escapeIndex; break;
    case SDLK_TAB:
    case SDLK_RIGHT:
        state.focus = (state.focus + 1) % count;
        state.redraw = true;
        break;
    case SDLK_LEFT:
        // Adding the count first keeps the unsigned value from going below zero: with three
        // buttons, focus 0 moves to (0 + 3 - 1) % 3 = 2.
        state.focus = (state.focus + count - 1) % count;
        state.redraw = true;
        break;
    default: break;
    }
}

void OnBoxEvent(const DrawnBoxRequest& request, const BoxLayout& layout, const SDL_Event& event, BoxState& state) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) state.chosen = request.escapeIndex;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            state.redraw = true;
        break;
    case SDL_KEYDOWN: OnKey(request, event.key.keysym.sym, state); break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) state.pressed = ButtonAt(layout, event.button.x, event.button.y);
        break;
    case SDL_MOUSEBUTTONUP:
        // A click counts only when press and release fall on the same button; dragging off it
        // before letting go chooses nothing.
        if (event.button.button == SDL_BUTTON_LEFT && state.pressed >= 0 &&
            ButtonAt(layout, event.button.x, event.button.y) == state.pressed)
            state.chosen = static_cast<size_t>(state.pressed);
        state.pressed = -1;
        break;
    default: break;
    }
}

// Runs the box until a button is chosen; other windows' events are kept in `others`.
size_t RunBox(const DrawnBoxRequest& request, text::Font& font, const BoxLayout& layout, BoxWindow& window,
              std::vector<SDL_Event>& others, bool& quit) {
    BoxState state;
    state.focus = request.defaultIndex;
    while (!state.chosen) {
        if (state.redraw) {
            // If no picture can be made, the window keeps what it showed, and the next try waits
            // for another event that asks for a redraw.
            if (auto picture = DrawBox(font, layout, state.focus)) window.Show(*picture);
            state.redraw = false;
        }
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, kWaitMs)) continue;
        if (event.type == SDL_QUIT) {
            // Waiting for the event removed it from the queue, so the caller has to be told to
            // pass the request on.
            quit = true;
            state.chosen = request.escapeIndex;
        } else if (WindowOf(event) == window.Id()) {
            OnBoxEvent(request, layout, event, state);
        } else {
            // Pushed back only after the loop ends; returned to the queue now, the event would
            // come straight out again.
            others.push_back(event);
        }
    }
    return *state.chosen;
}

}  // namespace

// Counts waiting quit events without removing them. The pump comes first because peeking alone
// does not collect new events from the system.
bool QuitRequested() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

std::optional<size_t> ShowDrawnBox(const DrawnBoxRequest& request) {
    if (request.labels.empty()) return std::nullopt;
    std::unique_ptr<text::Font> font = CreateBoxFont();
    if (!font) return std::nullopt;
    WindowRegistry& registry = WindowRegistry::Instance();
    if (!registry.AcquireVideo()) return std::nullopt;
    std::optional<size_t> chosen;
    std::vector<SDL_Event> others;
    // Asked only after video has been acquired, as pumping events needs it running.
    const bool quitWaiting = QuitRequested();
    bool quitTaken = false;  // the box took the request from the queue
    // The box is not opened at all when a quit is already waiting; the escape button is the answer
    // and the event stays queued.
    if (quitWaiting) {
        chosen = request.escapeIndex;
    } else {
        const BoxLayout layout = LayOutBox(*font, request.textCp932, request.labels);
        // Lives in this block so that the window is destroyed before video is released below.
        BoxWindow window(request, layout);
        if (window.Ok()) chosen = RunBox(request, *font, layout, window, others, quitTaken);
    }
    for (SDL_Event& event : others) SDL_PushEvent(&event);
    registry.ReleaseVideoIfUnused();
    if (!quitWaiting && !quitTaken) return chosen;
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        // SDL ran for the box alone: nothing else hears the request, which ends the process
        // as it would have without the box.
        std::signal(SIGTERM, SIG_DFL);
        // The default action, restored just above, ends the process here; a handler still
        // installed would have caught the signal instead.
        std::raise(SIGTERM);
    }
    // Only a request the box took is queued again; one that was merely peeked at is still there
    // and would otherwise arrive twice.
    if (quitTaken) {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }
    return chosen;
}

}  // namespace platform
