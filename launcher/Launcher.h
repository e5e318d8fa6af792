#pragma once
// The launcher: runs the game's installer, waits until it has ended, then opens the read-me
// of the installed game with the desktop's opener. It shares no code with the game.
//
// On an X11 desktop the installer counts as ended once no top-level window has its title
// (looked for every watch interval, after a grace period for it to open its window). Without
// one, it has ended when it and every process it started in turn have ended.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {
class DesktopWindows;
}

namespace launcher {

// The title of the installer's window (UTF-8), matched exactly.
inline constexpr const char* kInstallerWindowTitle = "GLENMARROW6体験版";

// How the end of the installer is waited for.
struct Watch {
    platform::DesktopWindows* windows = nullptr;  // null: wait for the installer's processes
    std::chrono::milliseconds grace{30000};       // before the first look for its window
    std::chrono::milliseconds interval{3000};     // between two looks
};

// Everything the launcher touches outside itself; DefaultPaths is the one place that names them.
struct Paths {
    std::string installer;  // absolute path of the installer program
    std::string keyFile;    // absolute path of the key file naming the installed folder
    std::string opener;     // absolute path of the program that opens a file for the user
};

// The installer "gm6setup2" beside the launcher's own executable, the key file
// "brisen/glenmarrow6-trial/AppPath" in the user's configuration folder, and "xdg-open" from
// the absolute folders of PATH (empty when none of them holds it).
Paths DefaultPaths();

// The folder the key file names holds at most this many bytes (white space around it aside).
inline constexpr size_t kKeyFileLimit = 1023;

// The installed folder named by the key file: its text trimmed of white space, at most
// kKeyFileLimit bytes, absolute and an existing folder; nothing otherwise (also for a file of
// more than 64 KiB, which is no key file).
std::optional<std::string> ReadInstallFolder(const std::string& keyFile);

struct Outcome {
    bool installerRan = false;  // the installer started (and has ended, or its window has gone)
    std::string readme;         // the path given to the opener; empty when nothing was opened
    pid_t opener = -1;          // the opener's process, not waited for (-1 once AwaitOpener saw it end)
    bool openerFailed = false;  // a read-me was there but the opener could not be started, or failed

    // The installer could not be started or the read-me could not be opened.
    bool Failed() const { return !installerRan || openerFailed; }
};

// One run: start the installer and wait for it as watch says, then open "<folder>/readme.txt"
// when the key file names a folder that holds it. log, when given, receives one line per step;
// errors, when given, a line for each failure (at once: an installer that could not be started
// is still waited for as the watch says, in case its window shows up all the same).
Outcome Run(const Paths& paths, std::FILE* log, const Watch& watch = {}, std::FILE* errors = nullptr);

// How long the opener of a run is given to say that it could not open the read-me.
inline constexpr std::chrono::milliseconds kOpenerVerdict{10000};

// Waits up to `wait` for the opener of a run: one that ends with a failure status (xdg-open
// ends with 1 to 4 when it cannot open a file) did not open the read-me; errors, when given,
// is told so, and the outcome is marked failed. An opener that is still at work by then (it may
// stay with a viewer it started) or that ended well opened it; log, when given, says so.
void AwaitOpener(Outcome& outcome, std::chrono::milliseconds wait, std::FILE* log, std::FILE* errors);

}  // namespace launcher
