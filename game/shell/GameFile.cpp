/*
 * Resolves each game path for reading before it touches the file, so a path that does not resolve
 * ends the call with false or an empty string.
 */
#include "game/shell/GameFile.h"

#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

bool ReadGameFile(const std::string& cp932Path, size_t maxBytes, std::string& out) {
    // Emptied before the path is resolved, so a refused path leaves none of the caller's earlier
    // contents.
    out.clear();
    const auto path = platform::ResolveGamePath(cp932Path, platform::PathUse::Read);
    return path && platform::ReadWholeFile(*path, maxBytes, out);
}

bool ReadGameFileStart(const std::string& cp932Path, size_t maxBytes, std::string& out) {
    out.clear();
    const auto path = platform::ResolveGamePath(cp932Path, platform::PathUse::Read);
    return path && platform::ReadFileStart(*path, maxBytes, out);
}

bool GameFileExists(const std::string& cp932Path) {
    return platform::ResolveGamePath(cp932Path, platform::PathUse::Read).has_value();
}

std::string KeepGameFileAside(const std::string& cp932Path, std::string_view suffix) {
    const auto path = platform::ResolveGamePath(cp932Path, platform::PathUse::Read);
    const auto aside = path ? platform::MoveAside(*path, suffix) : std::nullopt;
    // Only the new file name is returned, without its folder.
    return aside ? aside->filename().string() : std::string();
}
