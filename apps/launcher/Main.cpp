// launcher [--log]: runs the game's installer and opens the installed game's read-me. It prints
// nothing unless --log asks for its steps on standard error, it was given another word (named
// there and ignored, whatever it starts with), or it could not start the installer or the read-me's opener: then it says
// so there and exits 1.
#include <cstdio>
#include <cstring>
#include <memory>

#include "apps/common/ReportOutput.h"
#include "apps/common/ShownText.h"
#include "launcher/Launcher.h"
#include "platform/desktop/DesktopWindows.h"

namespace {

constexpr const char* kUsage =
    "usage: launcher [--log]\n"
    "  runs the installer gm6setup2 beside the launcher, waits for it to end and opens the\n"
    "  installed game's readme.txt with xdg-open; --log prints its steps on standard error.\n"
    "  Any other argument is named on standard error and ignored. Exits 1, naming the program,\n"
    "  when the installer or xdg-open could not be started, or\n"
    "  xdg-open ended with a failure within 10 seconds.\n";

}  // namespace

int main(int argc, char** argv) {
    FailOnLostReport("launcher");
    // --help is answered as by every program of the project; the launcher takes no other
    // argument besides --log: any other word, one starting with a dash too, is named and left
    // aside, and the installer runs all the same.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log") != 0)
            std::fprintf(stderr, "launcher: ignoring the argument %s\n", ShownText(argv[i]).c_str());
    }
    bool log = false;
    for (int i = 1; i < argc; ++i) log = log || std::strcmp(argv[i], "--log") == 0;
    const std::unique_ptr<platform::DesktopWindows> windows = platform::OpenDesktopWindows();
    launcher::Watch watch;
    watch.windows = windows.get();
    launcher::Outcome outcome = launcher::Run(launcher::DefaultPaths(), log ? stderr : nullptr, watch, stderr);
    launcher::AwaitOpener(outcome, launcher::kOpenerVerdict, log ? stderr : nullptr, stderr);
    return outcome.Failed() ? 1 : 0;
}
