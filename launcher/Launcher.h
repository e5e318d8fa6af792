#pragma once
// The launcher: runs the game's installer, waits until it has ended, then opens the read-me
// of the installed game with the desktop's opener. It shares no code with the game.
#include <cstdio>
#include <optional>
#include <string>
#include <sys/types.h>

namespace launcher {

// Everything the launcher touches outside itself; DefaultPaths is the one place that names them.
struct Paths {
    std::string installer;  // absolute path of the installer program
    std::string keyFile;    // absolute path of the key file naming the installed folder
    std::string opener;     // absolute path of the program that opens a file for the user
};

// The installer "gm6setup2" beside the launcher's own executable, the key file
// "brisen/glenmarrow6-trial/AppPath" in the user's configuration folder, and "xdg-open" from
// the absolute folders of PATH.
Paths DefaultPaths();

// The key file holds at most this many bytes.
inline constexpr size_t kKeyFileLimit = 1023;

// The installed folder named by the key file: read to at most kKeyFileLimit bytes, trimmed of
// white space, absolute and an existing folder; nothing otherwise.
std::optional<std::string> ReadInstallFolder(const std::string& keyFile);

struct Outcome {
    bool installerRan = false;  // the installer started (and has ended)
    std::string readme;         // the path given to the opener; empty when nothing was opened
    pid_t opener = -1;          // the opener's process, not waited for
};

// One run: start the installer and wait for it, then open "<folder>/readme.txt" when the key
// file names a folder that holds it. log, when given, receives one line per step.
Outcome Run(const Paths& paths, std::FILE* log);

}  // namespace launcher
