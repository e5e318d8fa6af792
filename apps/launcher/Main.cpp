// launcher [--log]: runs the game's installer and opens the installed game's read-me. It prints
// nothing unless --log asks for its steps on standard error, and always exits 0.
#include "launcher/Launcher.h"

#include <cstring>

int main(int argc, char** argv) {
    const bool log = argc > 1 && std::strcmp(argv[1], "--log") == 0;
    launcher::Run(launcher::DefaultPaths(), log ? stderr : nullptr);
    return 0;
}
