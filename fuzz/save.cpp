// Save files: damaged bytes decode or fail; a decoded state has its names terminated, and
// encodes, decodes and encodes again to the same bytes.
//
// Input: the file.
#include "fuzz/support/FuzzFolder.h"
#include "game/shell/PlayerData.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void CheckNames(const PlayerState& state) {
    for (const CrewRecord& crew : state.crew) {
        FUZZ_CHECK(strnlen(crew.Name, sizeof crew.Name) < sizeof crew.Name);
    }
    for (const PlayerProfile& profile : state.profiles) {
        FUZZ_CHECK(strnlen(profile.Name, sizeof profile.Name) < sizeof profile.Name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    PlayerState state;
    if (!CPlayerData::DecodeSave(bytes, state)) {
        return 0;
    }
    CheckNames(state);
    const std::string encoded = CPlayerData::EncodeSave(state);
    PlayerState again;
    FUZZ_CHECK(CPlayerData::DecodeSave(encoded, again));
    CheckNames(again);
    FUZZ_CHECK(CPlayerData::EncodeSave(again) == encoded);
    return 0;
}
