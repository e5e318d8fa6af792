// Data lists in their .dat form: a damaged file loads or fails (leaving the list empty), and
// whatever was loaded saves, reloads and saves again to the same bytes.
//
// Input: one byte choosing the list (its number modulo the list count), then the file.
#include "fuzz/support/ListCheck.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    FuzzFolder().Write("list.dat", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    WithList(data[0] % kListKinds, []<class List>() {
        {
            List list;
            if (!list.Load("list.dat")) {
                FUZZ_CHECK(list.GetLoadState() == -1);
                for (int s = 0; s < List::kSectionCount; ++s) {
                    FUZZ_CHECK(list.GetSection(s).empty());
                }
            }
        }
        CheckListRoundTrip<List>("list.dat");
    });
    return 0;
}
