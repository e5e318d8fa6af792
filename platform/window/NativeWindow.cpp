#include "platform/window/NativeWindow.h"

#include "platform/window/SdlAccess.h"
#include "platform/window/WindowRegistry.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace platform {
namespace {

// The window if it is live and belongs to the calling thread (SDL calls stay on that thread).
WindowPtr OwnWindow(HWND hwnd) {
    WindowPtr w = Registry().Find(hwnd);
    if (w && w->owner != std::this_thread::get_id()) {
        return nullptr;
    }
    return w;
}

int SdlPosition(std::int32_t value) {
    return value == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : value;
}

bool Bordered(std::uint32_t style) {
    return (style & WS_POPUP) == 0 && (style & WS_CAPTION) != 0;
}

void SetGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// Keeps the GL loader SDL opened, and the driver it loaded, resident for the rest of the
// process: windows made again later (and the last window closing, which stops video) do not
// unload and reload the driver, and the one-time allocations of loader and driver stay
// reachable (a driver unloaded with its state still allocated leaks it on every reload).
// Once a process: the first GL window loaded them, and resident they stay.
void KeepGlLoaderResident() {
    static bool kept = false;
    if (kept) {
        return;
    }
    kept = true;
    for (const char* name : {"libEGL.so.1", "libGL.so.1"}) {
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const bool driver = name.size() > 7 && name.substr(name.size() - 7) == "_dri.so";
            if (driver || name.find("libEGL_mesa") != std::string_view::npos ||
                name.find("libGLX_mesa") != std::string_view::npos) {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

// Mesa's GL driver: one file under every driver name, in the folder its loaders search (the
// first of LIBGL_DRIVERS_PATH, else dri/ beside SDL's library); empty when there is none.
std::string MesaDriverFile() {
    std::string folder;
    if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); paths != nullptr && *paths != '\0') {
        folder = std::string(paths).substr(0, std::string_view(paths).find(':'));
    } else {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&SDL_Init), &info) == 0 || info.dli_fname == nullptr) {
            return {};
        }
        folder = info.dli_fname;
        folder = folder.substr(0, folder.rfind('/') + 1) + "dri";
    }
    std::string file = folder + "/swrast_dri.so";
    return access(file.c_str(), R_OK) == 0 ? file : std::string();
}

// Opens the GL driver on a thread of its own while video starts, the first time a window is
// made: a software renderer's libraries take a good while to load and link, and the window's
// GL set-up then finds them loaded (the dynamic loader knows the file under any of its names).
// The thread only calls the dynamic loader, which is safe from any thread, and is joined
// before the window is made; a driver that cannot be opened is left to SDL to report.
class GlDriverPreload {
public:
    GlDriverPreload() {
        static std::atomic<bool> started{false};
        if (started.exchange(true)) {
            return;
        }
        std::string file = MesaDriverFile();
        if (!file.empty()) {
            m_thread = std::thread([file] { dlopen(file.c_str(), RTLD_NOW | RTLD_NODELETE); });
        }
    }
    ~GlDriverPreload() { Join(); }
    GlDriverPreload(const GlDriverPreload&) = delete;
    GlDriverPreload& operator=(const GlDriverPreload&) = delete;

    void Join() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    std::thread m_thread;
};

SDL_Window* CreateSdlWindow(const NativeWindowDesc& desc, bool& glCapable) {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!Bordered(desc.style)) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    const int w = std::max(desc.width, 1);
    const int h = std::max(desc.height, 1);
    SetGlAttributes();
    SDL_Window* window = SDL_CreateWindow(desc.captionUtf8.c_str(), SdlPosition(desc.x),
                                          SdlPosition(desc.y), w, h, flags | SDL_WINDOW_OPENGL);
    glCapable = window != nullptr;
    if (glCapable) {
        KeepGlLoaderResident();
    }
    if (window == nullptr) {
        NoteVideoFailure("no OpenGL window");
        // A driver without GL (SDL's dummy driver) still gets a window for headless runs.
        window = SDL_CreateWindow(desc.captionUtf8.c_str(), SdlPosition(desc.x),
                                  SdlPosition(desc.y), w, h, flags);
        if (window == nullptr) {
            NoteVideoFailure("no window");
        }
    }
    return window;
}

SharedText& VideoFailureText() {
    static SharedText text;
    return text;
}

}  // namespace

void NoteVideoFailure(const char* what, const char* why) {
    // SDL keeps its error per thread, and the next failing call overwrites it.
    VideoFailureText().Set(std::string(what) + ": " + (why != nullptr ? why : SDL_GetError()));
}

std::string VideoFailure() { return VideoFailureText().Get(); }

HWND CreateNativeWindow(const NativeWindowDesc& desc, WNDPROC proc) {
    if (proc == nullptr) {
        return nullptr;
    }
    GlDriverPreload driver;
    if (!Registry().AcquireVideo()) {
        return nullptr;
    }
    driver.Join();
    auto window = std::make_shared<NativeWindow>();
    window->sdl = CreateSdlWindow(desc, window->glCapable);
    if (window->sdl == nullptr) {
        Registry().ReleaseVideoIfUnused();
        return nullptr;
    }
    window->sdlId = SDL_GetWindowID(window->sdl);
    window->proc = proc;
    window->owner = std::this_thread::get_id();
    window->style = desc.style & ~WS_VISIBLE;
    Registry().Add(window);

    HWND hwnd = window.get();
    if (SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (desc.style & WS_VISIBLE) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return hwnd;
}

bool DestroyWindow(HWND hwnd) {
    WindowPtr w = OwnWindow(hwnd);
    if (!w || w->destroying) {
        return false;
    }
    w->destroying = true;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    Registry().Remove(hwnd);
    DropPostedMessages(hwnd);
    SDL_DestroyWindow(w->sdl);
    Registry().ReleaseVideoIfUnused();
    return true;
}

bool IsWindow(HWND hwnd) { return Registry().Find(hwnd) != nullptr; }

bool IsGlCapable(HWND hwnd) {
    WindowPtr w = Registry().Find(hwnd);
    return w && w->glCapable;
}

void SetWindowUserData(HWND hwnd, void* data) {
    if (WindowPtr w = Registry().Find(hwnd)) {
        w->userData.store(data);
    }
}

void* GetWindowUserData(HWND hwnd) {
    WindowPtr w = Registry().Find(hwnd);
    return w ? w->userData.load() : nullptr;
}

bool ShowWindow(HWND hwnd, int command) {
    WindowPtr w = OwnWindow(hwnd);
    if (!w) {
        return false;
    }
    const bool wasVisible = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0;
    w->hiddenByProgram = command == SW_HIDE;
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(w->sdl);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        SDL_ShowWindow(w->sdl);
        SDL_MinimizeWindow(w->sdl);
        break;
    case SW_MAXIMIZE:
        SDL_ShowWindow(w->sdl);
        SDL_MaximizeWindow(w->sdl);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        SDL_ShowWindow(w->sdl);
        SDL_RestoreWindow(w->sdl);
        break;
    default:
        SDL_ShowWindow(w->sdl);
        break;
    }
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
    WindowPtr w = OwnWindow(hwnd);
    return w && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0;
}

bool IsHiddenByProgram(HWND hwnd) {
    WindowPtr w = OwnWindow(hwnd);
    return !w || w->hiddenByProgram;
}

bool IsIconic(HWND hwnd) {
    WindowPtr w = OwnWindow(hwnd);
    return w && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

bool IsZoomed(HWND hwnd) {
    WindowPtr w = OwnWindow(hwnd);
    return w && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MAXIMIZED) != 0;
}

bool SetForegroundWindow(HWND hwnd) {
    WindowPtr w = OwnWindow(hwnd);
    if (!w) {
        return false;
    }
    SDL_RaiseWindow(w->sdl);
    return true;
}

bool SetWindowPosition(HWND hwnd, std::int32_t x, std::int32_t y) {
    WindowPtr w = OwnWindow(hwnd);
    if (!w) {
        return false;
    }
    SDL_SetWindowPosition(w->sdl, SdlPosition(x), SdlPosition(y));
    return true;
}

bool GetWindowPosition(HWND hwnd, std::int32_t& x, std::int32_t& y) {
    WindowPtr w = OwnWindow(hwnd);
    if (!w) {
        return false;
    }
    int cx = 0;
    int cy = 0;
    SDL_GetWindowPosition(w->sdl, &cx, &cy);
    x = cx;
    y = cy;
    return true;
}

bool SetClientSize(HWND hwnd, std::int32_t width, std::int32_t height) {
    WindowPtr w = OwnWindow(hwnd);
    if (!w || width <= 0 || height <= 0) {
        return false;
    }
    SDL_SetWindowSize(w->sdl, width, height);
    return true;
}

bool GetClientSize(HWND hwnd, std::int32_t& width, std::int32_t& height) {
    WindowPtr w = OwnWindow(hwnd);
    if (!w) {
        return false;
    }
    int cw = 0;
    int ch = 0;
    SDL_GetWindowSize(w->sdl, &cw, &ch);
    width = cw;
    height = ch;
    return true;
}

bool GetWindowRect(HWND hwnd, RECT& rect) {
    WindowPtr w = OwnWindow(hwnd);
    if (!w) {
        return false;
    }
    int x = 0;
    int y = 0;
    int cw = 0;
    int ch = 0;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    SDL_GetWindowSize(w->sdl, &cw, &ch);
    if (SDL_GetWindowBordersSize(w->sdl, &top, &left, &bottom, &right) != 0) {
        top = left = bottom = right = 0;
    }
    rect = RECT{x - left, y - top, x + cw + right, y + ch + bottom};
    return true;
}

std::uint32_t GetWindowStyle(HWND hwnd) {
    WindowPtr w = OwnWindow(hwnd);
    if (!w) {
        return 0;
    }
    const Uint32 flags = SDL_GetWindowFlags(w->sdl);
    std::uint32_t style = w->style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    if (flags & SDL_WINDOW_SHOWN) {
        style |= WS_VISIBLE;
    }
    if (flags & SDL_WINDOW_MINIMIZED) {
        style |= WS_MINIMIZE;
    }
    if (flags & SDL_WINDOW_MAXIMIZED) {
        style |= WS_MAXIMIZE;
    }
    return style;
}

bool SetWindowStyle(HWND hwnd, std::uint32_t style) {
    WindowPtr w = OwnWindow(hwnd);
    if (!w) {
        return false;
    }
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    SDL_SetWindowBordered(w->sdl, Bordered(style) ? SDL_TRUE : SDL_FALSE);
    return true;
}

bool SetWindowCaption(HWND hwnd, const std::string& captionUtf8) {
    WindowPtr w = OwnWindow(hwnd);
    if (!w) {
        return false;
    }
    SDL_SetWindowTitle(w->sdl, captionUtf8.c_str());
    return true;
}

std::string GetWindowCaption(HWND hwnd) {
    WindowPtr w = OwnWindow(hwnd);
    return w ? std::string(SDL_GetWindowTitle(w->sdl)) : std::string();
}

bool GetScreenSize(std::int32_t& width, std::int32_t& height) {
    if (!Registry().IsVideoThread()) {
        return false;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return false;
    }
    width = mode.w;
    height = mode.h;
    return true;
}

bool GetScreenWorkArea(HWND hwnd, RECT& rect) {
    WindowPtr w = OwnWindow(hwnd);
    if (!w) {
        return false;
    }
    const int display = SDL_GetWindowDisplayIndex(w->sdl);
    SDL_Rect area;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0) {
        return false;
    }
    rect = RECT{area.x, area.y, area.x + area.w, area.y + area.h};
    return true;
}

void ShowSystemCursor(bool show) {
    if (Registry().IsVideoThread()) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

SDL_Window* GetSdlWindow(HWND hwnd) {
    WindowPtr w = Registry().Find(hwnd);
    return w ? w->sdl : nullptr;
}

HWND FindWindowBySdlId(std::uint32_t sdlWindowId) {
    return Registry().FindBySdlId(sdlWindowId).get();
}

}  // namespace platform
