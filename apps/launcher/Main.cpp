// launcher [--log]: runs the game's installer and opens the installed game's read-me. It prints
// nothing unless --log asks for its steps on standard error, and always exits 0.
#include <cstring>
#include <memory>

#include "launcher/Launcher.h"
#include "platform/desktop/DesktopWindows.h"

int main(int argc, char** argv) {
    const bool log = argc > 1 && std::strcmp(argv[1], "--log") == 0;
    const std::unique_ptr<platform::DesktopWindows> windows = platform::OpenDesktopWindows();
    launcher::Watch watch;
    watch.windows = windows.get();
    launcher::Run(launcher::DefaultPaths(), log ? stderr : nullptr, watch);
    return 0;
}
