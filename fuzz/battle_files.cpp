// Map and mission files: damaged bytes decode or fail, and what decodes encodes, decodes and
// encodes again to the same bytes.
//
// Input: one byte choosing the kind (even: map, odd: mission), then the file.
#include "fuzz/support/FuzzFolder.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

template <class File>
void RoundTrip(std::string_view bytes) {
    File file;
    if (!file.Decode(bytes)) {
        return;
    }
    const std::string image = file.Encode();
    File again;
    FUZZ_CHECK(again.Decode(image));
    FUZZ_CHECK(again.Encode() == image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        RoundTrip<CMapData>(bytes);
    } else {
        RoundTrip<CMissionData>(bytes);
    }
    return 0;
}
