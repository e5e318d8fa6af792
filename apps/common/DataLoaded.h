#pragma once
// Whether the game folder's data files a tool read all loaded: a data file that fails says so
// in a message box (on standard error in a tool), and the tool fails after it with
// "TOOL: the data of the game folder FOLDER did not all load (the lines above tell which)".
#include <cstdio>
#include <filesystem>

#include "apps/common/ShownText.h"
#include "platform/dialog/MessageBox.h"

inline bool GameDataLoaded(const char* tool, const std::filesystem::path& folder) {
    if (platform::MessageBoxesShown() == 0) return true;
    std::fprintf(stderr, "%s: the data of the game folder %s did not all load (the lines above tell which)\n", tool,
                 ShownText(folder.native()).c_str());
    return false;
}
