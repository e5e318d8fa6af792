#pragma once
// The program's windows on SDL2, shaped after the window calls the engine makes. Every
// message of a window goes through its window procedure: SDL events are translated into the
// messages of WindowMessages.h when the owning thread pumps, messages can be sent (called at
// once on the window's thread) or posted (queued; safe from any thread).
//
// Threads: windows are created, pumped and destroyed on one thread, the window thread (the
// application thread); the first window starts SDL video there and the last one stops it.
// PostMessage, PostRaiseRequest, WakeMessageWait and IsWindow may be called from any thread;
// SendMessage from another thread waits until the window thread has dispatched the message.
//
// SDL events become these messages (in this order when one event gives several):
//   window close button            WM_SYSCOMMAND(SC_CLOSE); the default procedure sends WM_CLOSE
//   SDL_QUIT (SIGINT / SIGTERM)    WM_SYSCOMMAND(SC_CLOSE) to every window of the thread
//   focus gained                   WM_ACTIVATEAPP(1), WM_ACTIVATE(WA_ACTIVE)
//   focus lost                     WM_ACTIVATE(WA_INACTIVE), WM_ACTIVATEAPP(0)
//   minimised / maximised          WM_SIZE(SIZE_MINIMIZED / SIZE_MAXIMIZED, client size)
//   restored, resized              WM_SIZE(SIZE_RESTORED, client size)
//   key down / up                  WM_KEYDOWN / WM_KEYUP (virtual key, lParam bits: repeat,
//                                  extended, Alt, up); with Alt held, for Alt itself and for
//                                  F10: WM_SYSKEYDOWN / WM_SYSKEYUP
//   key down Enter, Backspace,     WM_CHAR 13, 8, 9, 27 after the key message
//   Tab, Escape
//   text input (only while SDL     one WM_CHAR per CP932 byte of the text
//   text input is on; it is off
//   unless an edit field asks)
// The default procedure (DefWindowProc) acts like the system's: WM_SYSCOMMAND SC_CLOSE sends
// WM_CLOSE, SC_MINIMIZE / SC_MAXIMIZE / SC_RESTORE change the window (SC_RESTORE also raises
// it), WM_CLOSE destroys the window, Alt+F4 as WM_SYSKEYDOWN becomes SC_CLOSE.
#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <string>

namespace platform {

struct NativeWindowDesc {
    std::string captionUtf8;
    std::int32_t x = CW_USEDEFAULT;  // client-area position; CW_USEDEFAULT lets the system choose
    std::int32_t y = CW_USEDEFAULT;
    std::int32_t width = 0;  // client-area size (0 becomes 1: SDL has no empty windows)
    std::int32_t height = 0;
    std::uint32_t style = 0;  // WS_VISIBLE shows the window at once; WS_POPUP has no frame
};

// Creates a window whose messages go to proc, GL-capable (double buffer, 24-bit depth, 8-bit
// stencil) when the video driver has GL, and a plain window otherwise. Sends WM_CREATE; a
// result of -1 destroys the window again. Null on failure, or when called on another thread
// than the current window thread.
HWND CreateNativeWindow(const NativeWindowDesc& desc, WNDPROC proc);

// Sends WM_DESTROY and WM_NCDESTROY, then closes the window. Window thread only.
bool DestroyWindow(HWND hwnd);

bool IsWindow(HWND hwnd);
bool IsGlCapable(HWND hwnd);

// Why the last window or GL context that could not be made was refused, in SDL's words after
// what was asked for ("no OpenGL window: GLX is not supported"); empty while none was. Any
// thread.
std::string VideoFailure();

// A pointer the window keeps for its owner (the engine's CWindow).
void SetWindowUserData(HWND hwnd, void* data);
void* GetWindowUserData(HWND hwnd);

// SW_* command; returns whether the window was visible before.
bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool SetForegroundWindow(HWND hwnd);

// Positions and sizes are those of the client area.
bool SetWindowPosition(HWND hwnd, std::int32_t x, std::int32_t y);
bool GetWindowPosition(HWND hwnd, std::int32_t& x, std::int32_t& y);
bool SetClientSize(HWND hwnd, std::int32_t width, std::int32_t height);
bool GetClientSize(HWND hwnd, std::int32_t& width, std::int32_t& height);
// The outer rectangle: client area plus the frame the window manager reports (none offscreen).
bool GetWindowRect(HWND hwnd, RECT& rect);

// WS_* bits; WS_POPUP or a missing WS_CAPTION removes the frame. WS_VISIBLE, WS_MINIMIZE and
// WS_MAXIMIZE in the result follow the window's state.
std::uint32_t GetWindowStyle(HWND hwnd);
bool SetWindowStyle(HWND hwnd, std::uint32_t style);

bool SetWindowCaption(HWND hwnd, const std::string& captionUtf8);
std::string GetWindowCaption(HWND hwnd);

// Size of the desktop of the first display; false while no window exists.
bool GetScreenSize(std::int32_t& width, std::int32_t& height);
// The part of the display the window is on that windows may use (the desktop less panels the
// window system keeps for itself), in desktop coordinates. Window thread only.
bool GetScreenWorkArea(HWND hwnd, RECT& rect);

// Shows or hides the mouse cursor over the program's windows.
void ShowSystemCursor(bool show);

// Messages.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message for the window's thread; HWND_BROADCAST reaches every live window. False
// when the window does not exist.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the running program to bring its windows to the front: posts WM_SYSCOMMAND(SC_RESTORE)
// to every live window (the default procedure restores and raises every window the program
// has not hidden itself, a minimised one included). False when
// there is no window yet.
bool PostRaiseRequest();
// Makes the calling thread's next pump or wait report WM_QUIT.
void PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Takes every waiting message of the calling thread (SDL events and posted messages) and
// dispatches it. False when WM_QUIT was among them.
bool PumpMessages();

enum class WaitResult { Dispatched, Quit, TimedOut, Failed };
// Waits up to timeoutMs for the next message of the calling thread and dispatches it (one SDL
// event, or the posted messages). Failed when the calling thread is not the window thread.
WaitResult WaitMessage(int timeoutMs);
// Ends a WaitMessage in progress (any thread).
void WakeMessageWait();

}  // namespace platform
