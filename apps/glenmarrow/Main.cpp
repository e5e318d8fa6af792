// glenmarrow: the game. It reads its data from the Data folder beside the program.
#include <string>

#include "game/program/GameApplication.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return GameEntry(commandLine.c_str());
}
