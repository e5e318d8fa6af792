#include "game/menus/ProfileFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/shell/GameFile.h"
#include "game/shell/PlayerData.h"

namespace profile_file {

namespace {

constexpr size_t kRecordBytes = 36, kHeaderBytes = 8;

void PutI32(std::string& out, int32_t value) {
    for (int i = 0; i < 4; ++i) out += char(uint32_t(value) >> (8 * i));
}

int32_t GetI32(const std::string& in, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t(uint8_t(in[at + size_t(i)])) << (8 * i);
    return int32_t(value);
}

}  // namespace

bool Load(const std::string& folder, CPlayerData& player) {
    // The records are read as far as the count reaches, so a damaged count costs no more
    // memory than the file itself holds.
    std::string bytes;
    if (!ReadGameFileStart(folder + kFileName, kHeaderBytes, bytes) || bytes.size() < kHeaderBytes) return false;
    const int32_t count = GetI32(bytes, 0), selected = GetI32(bytes, 4);
    if (count < 0) return false;
    const size_t length = kHeaderBytes + kRecordBytes * size_t(count);
    if (!ReadGameFileStart(folder + kFileName, length, bytes) || bytes.size() < length) return false;
    if (selected < -1 || selected >= count) return false;
    std::vector<PlayerProfile> profiles(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = kHeaderBytes + kRecordBytes * size_t(i);
        PlayerProfile& p = profiles[size_t(i)];
        std::memcpy(p.Name, bytes.data() + at, sizeof p.Name);
        for (int v = 0; v < 4; ++v) p.Values[v] = GetI32(bytes, at + sizeof p.Name + 4 * size_t(v));
    }
    while (player.GetProfileCount() > 0) player.DeleteProfile(0);
    for (const PlayerProfile& p : profiles) player.AddProfile(p);
    player.SelectProfile(selected);
    return true;
}

bool Save(const std::string& folder, CPlayerData& player) {
    const int32_t count = int32_t(player.GetProfileCount());
    int32_t selected = -1;
    for (int32_t i = 0; i < count; ++i)
        if (player.GetProfile(uint32_t(i)) == player.GetCurrentProfile()) selected = i;
    std::string bytes;
    PutI32(bytes, count);
    PutI32(bytes, selected);
    for (int32_t i = 0; i < count; ++i) {
        const PlayerProfile* p = player.GetProfile(uint32_t(i));
        bytes.append(p->Name, sizeof p->Name);
        for (int32_t value : p->Values) PutI32(bytes, value);
    }
    return WriteGameFile(folder + kFileName, bytes);
}

}  // namespace profile_file
