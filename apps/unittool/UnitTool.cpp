// unittool: places probe units from a text description on a map of a game folder, runs the
// contact update headless for a number of frames and prints every unit's contacts and flags.
//
//   unittool GAME_FOLDER MAP_FOLDER DESCRIPTION [FRAMES]   (see kUsage)
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "apps/common/DataLoaded.h"
#include "apps/common/ReportOutput.h"
#include "apps/common/ToolInputs.h"
#include "apps/common/ShownText.h"
#include "apps/common/ToolOptions.h"
#include "apps/unittool/UnitScene.h"
#include "platform/dialog/MessageBox.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

namespace {

constexpr const char* kUsage =
    "usage: unittool GAME_FOLDER MAP_FOLDER DESCRIPTION [FRAMES]\n"
    "  places units from the DESCRIPTION file on a map of the game folder (MAP_FOLDER a game path\n"
    "  such as Data\\Map\\Field01), runs the contact update for FRAMES frames (0 to 2147483647;\n"
    "  by default the description's \"frames\", else 1) and prints each unit's contacts and flags\n";

}  // namespace

int main(int argc, char** argv) {
    FailOnLostReport("unittool");
    // The data files' error boxes are said on standard error alone.
    platform::SendMessageBoxesToStandardError();
    // A negative frame count is a number to refuse, not an option.
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage, {}, true)) return *end;
    if (argc < 4 || argc > 5) {
        const std::string problem = argc < 4 ? "GAME_FOLDER, MAP_FOLDER and DESCRIPTION are needed"
                                             : std::string("unexpected argument ") + argv[5];
        std::fprintf(stderr, "unittool: %s\n", ShownText(problem).c_str());
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::optional<int> frames;
    if (argc == 5 && !(frames = ReadToolNumber("unittool", "frame count", argv[4], 0, UnitScene::kMaxFrames))) return 2;
    if (!GameFolderExists("unittool", argv[1])) return 1;
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::path(argv[1]) / "Data", ec)) {
        std::fprintf(stderr, "unittool: the game folder %s has no Data folder\n", ShownText(argv[1]).c_str());
        return 1;
    }
    if (NameTooLong(argv[2])) {
        std::fprintf(stderr, "unittool: the map folder %s cannot be used: the name is too long\n",
                     ShownText(argv[2]).c_str());
        return 1;
    }
    const std::optional<std::string> text = ReadToolFile("unittool", argv[3], "a description", 1 << 20);
    if (!text) return 1;
    platform::SetProgramFolder(argv[1]);
    UnitScene scene;
    std::string error;
    // "unittool: DESCRIPTION: line 3: ..." (the line may be binary, or very long)
    if (!scene.Parse(*text, &error)) {
        std::fprintf(stderr, "unittool: %s: %s\n", ShownText(argv[3]).c_str(), ShownText(error, 120).c_str());
        return 1;
    }
    if (frames) scene.SetFrames(*frames);
    if (!scene.Setup(argv[2], &error) || !GameDataLoaded("unittool", argv[1])) {
        if (error.empty()) return 1;
        std::fprintf(stderr, "unittool: %s\n", ShownText(error).c_str());
        return 1;
    }
    scene.Run();
    if (!GameDataLoaded("unittool", argv[1])) return 1;
    scene.Print(stdout);
    return 0;
}
