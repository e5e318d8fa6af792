/*
 * Turns the player data's profiles into a flat byte file and back, with Read as the one parser
 * used in both directions. Load touches the player data only after the whole file has parsed. Save
 * parses the file already on disk first, purely for the verdict: a missing file is no obstacle, an
 * unreadable one stops the write.
 */
#include "game/menus/ProfileFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/shell/GameFile.h"
#include "platform/files/GamePath.h"
#include "game/shell/PlayerData.h"

namespace profile_file {

namespace {

constexpr size_t kRecordBytes = 36, kHeaderBytes = 8;

// Writes the lowest byte first, whatever the host's own order: 258 becomes 02 01 00 00. The
// unsigned cast gives -1 four FF bytes.
void PutI32(std::string& out, int32_t value) {
    for (int i = 0; i < 4; ++i) out += char(uint32_t(value) >> (8 * i));
}

int32_t GetI32(const std::string& in, size_t at) {
    uint32_t value = 0;
    // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended where char is
    // signed, which would set all the higher bits.
    for (int i = 0; i < 4; ++i) value |= uint32_t(uint8_t(in[at + size_t(i)])) << (8 * i);
    return int32_t(value);
}

struct Contents {
    std::vector<PlayerProfile> profiles;
    int32_t selected = -1;
};

// The file's profiles and selection as stored. The records are read as far as the count
// reaches, so a damaged count costs no more memory than the file itself holds.
LoadResult Read(const std::string& path, Contents& out) {
    if (!GameFileExists(path)) return kNoFile;
    std::string bytes;
    if (!ReadGameFileStart(path, kHeaderBytes, bytes) || bytes.size() < kHeaderBytes) return kUnreadable;
    const int32_t count = GetI32(bytes, 0);
    // Refused before the conversion to size_t below, where a negative count would turn into a huge
    // length. A count of 2 asks for 8 + 36 * 2 = 80 bytes.
    if (count < 0) return kUnreadable;
    const size_t length = kHeaderBytes + kRecordBytes * size_t(count);
    if (!ReadGameFileStart(path, length, bytes) || bytes.size() < length) return kUnreadable;
    out.selected = GetI32(bytes, 4);
    out.profiles.assign(size_t(count), PlayerProfile{});
    for (size_t i = 0; i < out.profiles.size(); ++i) {
        const size_t at = kHeaderBytes + kRecordBytes * i;
        PlayerProfile& p = out.profiles[i];
        std::memcpy(p.Name, bytes.data() + at, sizeof p.Name);
        // The four values follow the 20-byte name, at offsets 20, 24, 28 and 32 of the record.
        for (int v = 0; v < 4; ++v) p.Values[v] = GetI32(bytes, at + sizeof p.Name + 4 * size_t(v));
    }
    return kLoaded;
}

// A file that could not be read is never written over: it goes aside, and the player is told
// where it went.
void KeepAside(const std::string& path) {
    const std::string kept = KeepGameFileAside(path, ".damaged");
    if (!kept.empty())
        std::fprintf(stderr, "glenmarrow: the profile file %s could not be read; it is kept as %s and a new one is begun\n",
                     kFileName + 1, kept.c_str());
    else
        std::fprintf(stderr, "glenmarrow: the profile file %s could not be read nor moved aside; it is left as it is\n",
                     kFileName + 1);
}

}  // namespace

LoadResult Load(const std::string& folder, CPlayerData& player) {
    const std::string path = folder + kFileName;
    Contents contents;
    const LoadResult result = Read(path, contents);
    if (result == kUnreadable) KeepAside(path);
    // Past this line the old profiles are dropped, so a missing or unreadable file has to return
    // here.
    if (result != kLoaded) return result;
    while (player.GetProfileCount() > 0) player.DeleteProfile(0);
    for (const PlayerProfile& p : contents.profiles) player.AddProfile(p);
    player.SelectProfile(contents.selected);  // refused for one that names no profile
    return kLoaded;
}

bool Save(const std::string& folder, CPlayerData& player) {
    const std::string path = folder + kFileName;
    Contents unused;
    if (Read(path, unused) == kUnreadable) return false;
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
    return platform::WriteGameFile(path, bytes);
}

}  // namespace profile_file
