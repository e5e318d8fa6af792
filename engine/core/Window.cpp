/*
 * Creates the native window, feeds its messages to the hook list and tracks size, cursor and
 * minimised state. Create prepares the class, opens the window, stores this object in the window's
 * user data and adds its own hook; WindowProc finds the object through that user data and
 * dispatches to the hooks. SetSize only records a size for a later ApplySize, while Resize acts at
 * once.
 */
#include "engine/core/Window.h"

#include <mutex>

#include "engine/core/DebugLog.h"
#include "engine/core/ImeSwitch.h"
#include "platform/encoding/Encoding.h"
#include "platform/window/NativeWindow.h"

namespace {

bool IsSystemControlClass(const std::string& name) {
    static const char* const kClasses[] = {"BUTTON", "COMBOBOX", "EDIT", "LISTBOX", "MDICLIENT", "SCROLLBAR", "STATIC"};
    for (const char* cls : kClasses) {
        if (name == cls) {
            return true;
        }
    }
    return false;
}

}  // namespace

CWindow::~CWindow() {
    // The hooks go first, so a message sent during the teardown below reaches none of them.
    m_hooks.Clear();
    if (m_hwnd != nullptr) {
        // Messages that still arrive go to the default procedure.
        platform::SetWindowUserData(m_hwnd, nullptr);
        platform::DestroyWindow(m_hwnd);
    }
}

bool CWindow::PrepareClass(const std::string& className, bool& hasMenu) {
    static std::mutex mutex;
    static bool registered = false;
    static std::string registeredName;
    std::lock_guard<std::mutex> lock(mutex);
    // System control classes count as existing already and neither take up nor have to match the
    // one registered name.
    if (IsSystemControlClass(className)) {
        return true;
    }
    if (!registered) {
        // One class per process, as the first window names it; there are no menu resources.
        registered = true;
        registeredName = className;
        hasMenu = false;
    }
    // Once a name is registered, a window asking for another one fails here, and Create reports
    // the failure.
    return className == registeredName;
}

bool CWindow::CreateNative(HWND parent) {
    platform::NativeWindowDesc native;
    native.captionUtf8 = platform::Cp932ToUtf8(m_desc.caption);
    native.x = m_desc.x;
    native.y = m_desc.y;
    native.width = m_desc.width;
    native.height = m_desc.height;
    // There are no child windows here: a window with a parent is a window of its own.
    native.style = m_desc.style | (parent != nullptr ? WS_CHILD : 0);
    m_hwnd = platform::CreateNativeWindow(native, &CWindow::WindowProc);
    return m_hwnd != nullptr;
}

bool CWindow::Create(const CWindowDesc& desc, HWND parent) {
    m_desc = desc;
    // The class is checked first, so a rejected name opens no native window. The description is
    // already stored by then, even when creation fails.
    if (!PrepareClass(m_desc.className, m_hasMenu) || !CreateNative(parent)) {
        DebugPrint("CWindow::CreateでCreateWindowに失敗。");
        return true;
    }
    const int32_t width = m_desc.width;
    const int32_t height = m_desc.height;
    if (width != 0 && height != 0 && m_desc.centre) {
        int32_t screenWidth = 0;
        int32_t screenHeight = 0;
        platform::GetScreenSize(screenWidth, screenHeight);
        // Half the leftover space goes on each side: 640 x 480 on a 1920 x 1080 screen is placed
        // at (640, 300). A window with a zero width or height is neither centred nor shown.
        Move((screenWidth - width) / 2, (screenHeight - height) / 2);
    }
    if (width != 0 && height != 0) {
        platform::ShowWindow(m_hwnd, SW_SHOW);
    }
    platform::SetForegroundWindow(m_hwnd);
    // Until this call WindowProc finds no object and uses the default procedure, so messages sent
    // during creation, showing and activation do not reach the hooks.
    platform::SetWindowUserData(m_hwnd, this);
    // A system control class has no procedure of its own here; the default one stands in.
    m_previousProc = IsSystemControlClass(m_desc.className) ? &platform::DefWindowProc : nullptr;
    m_hooks.Add(this);
    return false;
}

LRESULT CWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The user data is null before Create has stored the object and after the destructor has
    // cleared it.
    auto* window = static_cast<CWindow*>(platform::GetWindowUserData(hwnd));
    if (window == nullptr) {
        return platform::DefWindowProc(hwnd, message, wParam, lParam);
    }
    return window->m_hooks.Dispatch(hwnd, message, wParam, lParam, window->m_previousProc);
}

bool CWindow::Move(int32_t x, int32_t y) {
    if (m_hwnd == nullptr) {
        return false;
    }
    // SetWindowPosition reports success, so its result is inverted to keep true for failure.
    // Without a window there is nothing to move, which is not a failure.
    return !platform::SetWindowPosition(m_hwnd, x, y);
}

// Puts a size recorded by SetSize into effect and centres the window, whatever the description's
// centre flag says. Repeated calls do nothing until SetSize brings a different size.
void CWindow::ApplySize() {
    if (!m_sizeChanged) {
        return;
    }
    m_sizeChanged = false;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    platform::GetScreenSize(screenWidth, screenHeight);
    platform::SetWindowPosition(m_hwnd, (screenWidth - m_desc.width) / 2, (screenHeight - m_desc.height) / 2);
    platform::SetClientSize(m_hwnd, m_desc.width, m_desc.height);
    // The description's style does not follow the window's present state, so the minimised or
    // maximised bit is added before the style is written back.
    uint32_t style = m_desc.style;
    if (platform::IsIconic(m_hwnd)) {
        style |= WS_MINIMIZE;
    } else if (platform::IsZoomed(m_hwnd)) {
        style |= WS_MAXIMIZE;
    }
    platform::SetWindowStyle(m_hwnd, style);
    platform::ShowWindow(m_hwnd, SW_SHOW);
    CImeSwitch::GetInstance().Enable();
}

void CWindow::SetSize(int32_t width, int32_t height) {
    if (width != m_desc.width || height != m_desc.height) {
        m_desc.width = width;
        m_desc.height = height;
        m_sizeChanged = true;
    }
}

bool CWindow::Resize(int32_t width, int32_t height) {
    // The size is kept even when no window exists yet, so GetSize reports it. The changed flag is
    // left alone, and ApplySize will not repeat this resize.
    m_desc.width = width;
    m_desc.height = height;
    if (m_hwnd == nullptr) {
        return false;
    }
    if (width != 0 && height != 0) {
        platform::ShowWindow(m_hwnd, SW_SHOW);
    }
    // SDL has no empty windows; a zero size leaves the window as it is.
    const bool ok = (width <= 0 || height <= 0) || platform::SetClientSize(m_hwnd, width, height);
    return !ok;
}

void CWindow::GetSize(int32_t& width, int32_t& height) const {
    width = m_desc.width;
    height = m_desc.height;
}

void CWindow::SetCursorHidden(bool hidden) {
    if (hidden != m_cursorHidden) {
        m_cursorHidden = hidden;
        // Releasing the hidden state also asks for the cursor to be shown, even if
        // ShowCursor(false) was called in the meantime.
        ShowCursor(!hidden);
    }
}

void CWindow::ShowCursor(bool show) {
    // The hidden state overrides show requests: after SetCursorHidden(true), ShowCursor(true)
    // still yields false. The platform is called only when the result changes.
    const bool wanted = show && !m_cursorHidden;
    if (wanted != m_cursorShown) {
        m_cursorShown = wanted;
        platform::ShowSystemCursor(wanted);
    }
}

LRESULT CWindow::OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        platform::ShowWindow(hwnd, SW_HIDE);
        platform::SetWindowStyle(hwnd, WS_POPUP);
        break;
    case WM_SIZE:
        // Other size codes, such as the one for maximising, leave the flag as it was.
        if (wParam == SIZE_RESTORED) {
            m_minimised = false;
        } else if (wParam == SIZE_MINIMIZED) {
            m_minimised = true;
        }
        break;
    case WM_ACTIVATEAPP:
        if (wParam != 0) {
            m_minimised = false;
        }
        break;
    case WM_NCDESTROY:
        // Dropping the handle here keeps the destructor and a later Destroy from closing the same
        // window twice.
        m_hwnd = nullptr;
        break;
    default:
        break;
    }
    return 0;
}

void CWindow::Destroy() {
    if (m_hwnd != nullptr) {
        platform::DestroyWindow(m_hwnd);
    }
}
