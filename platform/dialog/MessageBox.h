#pragma once
// The message box: a box this program draws over the owner window (DrawnBox.h). Its caption
// and text always go to standard error as well. It never blocks when there is no display or
// in a headless run (GM_HEADLESS=1, or SDL's offscreen or dummy video driver): the default
// button is then answered. Text and caption are CP932 and are converted here.
#include "platform/window/WindowMessages.h"

namespace platform {

// Styles (combine one button set, one icon and the flags).
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_TOPMOST = 0x00040000;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the box and returns the button chosen. owner may be null (no owner).
int MessageBox(HWND owner, const char* textCp932, const char* captionCp932, UINT style);

// True when a box would go to standard error instead of the screen.
bool IsMessageBoxHeadless();

// Makes every later box of this process go to standard error only, as in a headless run,
// whatever display there is. A command-line program calls it first thing in main: it has no
// window, and nobody may be at the screen to answer a box.
void SendMessageBoxesToStandardError();

// How many boxes this process has shown (or said on standard error): a tool whose data files
// said a failure in a box fails too.
unsigned MessageBoxesShown();

}  // namespace platform
