// Config.dat: any file loads (damaged values take their defaults), and what was loaded saves,
// loads and saves again to the same bytes; the record codec gives back the bytes it read.
//
// Input: the file.
#include "fuzz/support/FuzzFolder.h"
#include "game/shell/Config.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ConfigBlock block{};
    if (CConfig::Decode(bytes, block)) {
        FUZZ_CHECK(CConfig::Encode(block) == bytes.substr(0, kConfigFileBytes));
    }

    FuzzFolder().Write("Config.dat", bytes);
    CConfig first(".");
    FUZZ_CHECK(first.Load());
    FUZZ_CHECK(first.Save());
    const std::string saved = FuzzFolder().Read("Config.dat");
    FUZZ_CHECK(saved.size() == kConfigFileBytes);
    CConfig second(".");
    FUZZ_CHECK(second.Load());
    FUZZ_CHECK(second.Save());
    FUZZ_CHECK(FuzzFolder().Read("Config.dat") == saved);
    return 0;
}
