#pragma once
// The application data a hosted session carries (272 bytes, little-endian): the mission, its
// name and the game mode, which every player who finds the session reads. Written zero-filled;
// read from a found session's first 272 bytes, its name checked; a session is joined only when
// a battle can be built from it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr size_t kSessionAppDataSize = 272;
inline constexpr size_t kMissionNameSize = 256;

struct SessionAppData {
    int32_t mission = 0;               // +0 index within the mission list's section
    char missionName[kMissionNameSize] = {};  // +4 CP932
    int32_t mode = 0;                  // +260 1 co-operative, 2 versus (the mission list's section)
    int32_t value = 0;                 // +264
    uint8_t option = 0;                // +268 respawn
};

std::vector<uint8_t> EncodeSessionAppData(const SessionAppData& data);
// Nothing for a record shorter than 272 bytes; bytes after them are not read. The name is cut
// at its terminator and cleaned of control bytes.
std::optional<SessionAppData> DecodeSessionAppData(const uint8_t* bytes, size_t size);
// Whether a battle can be built from the data: game mode 1 or 2 (the mission list's section)
// and a mission index that is not negative.
bool IsPlayable(const SessionAppData& data);
