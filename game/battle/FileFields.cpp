/*
 * Reads and writes whole game files, resolving the game path for that use first; an unresolved
 * path gives false before any read or write is tried.
 */
#include "game/battle/FileFields.h"

#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

bool ReadGameFile(const std::string& path, size_t maxBytes, std::string& image) {
    const auto file = platform::ResolveGamePath(path, platform::PathUse::Read);
    return file && platform::ReadWholeFile(*file, maxBytes, image);
}

bool WriteGameFile(const std::string& path, std::string_view image) {
    const auto file = platform::ResolveGamePath(path, platform::PathUse::Write);
    return file && platform::WriteFileReplacing(*file, image);
}
