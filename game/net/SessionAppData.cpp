/*
 * Converts a session's application data to and from its fixed record one field at a time, so
 * neither struct padding nor the machine's byte order reaches the bytes. Both directions use the
 * same literal offsets and must change together. Decoding checks the size but not the mission or
 * mode, which is left to IsPlayable.
 */
#include "game/net/SessionAppData.h"

#include "game/net/EngineMessages.h"

namespace {

// Shifts an unsigned copy, lowest byte first: -2 becomes FE FF FF FF.
void Put32(uint8_t* p, int32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

int32_t Get32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

std::vector<uint8_t> EncodeSessionAppData(const SessionAppData& data) {
    // The zero fill also covers bytes 269 to 271, which no field writes.
    std::vector<uint8_t> bytes(kSessionAppDataSize, 0);
    Put32(bytes.data(), data.mission);
    CopyNetText(reinterpret_cast<char*>(bytes.data() + 4), kMissionNameSize, data.missionName, kMissionNameSize);
    Put32(bytes.data() + 260, data.mode);
    Put32(bytes.data() + 264, data.value);
    bytes[268] = data.option;
    return bytes;
}

std::optional<SessionAppData> DecodeSessionAppData(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < kSessionAppDataSize) return std::nullopt;
    SessionAppData data;
    data.mission = Get32(bytes);
    CopyNetText(data.missionName, kMissionNameSize, reinterpret_cast<const char*>(bytes + 4), kMissionNameSize);
    data.mode = Get32(bytes + 260);
    data.value = Get32(bytes + 264);
    data.option = bytes[268];
    return data;
}

bool IsPlayable(const SessionAppData& data) { return data.mission >= 0 && (data.mode == 1 || data.mode == 2); }
