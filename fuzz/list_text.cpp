// Data lists in their text form, and the map-object list: damaged text loads or fails with
// every text inside its field, and what was read saves, reloads and saves again to the same
// bytes.
//
// Input: one byte choosing the list (its number modulo the list count + 1; the last is the
// map-object list), then the CP932 text.
#include "fuzz/support/ListCheck.h"
#include "game/data/MapObjectList.h"

#include <string_view>

namespace {

void CheckMapObjectList() {
    CMapObjectList list;
    list.LoadMapObjectList("list.txt");
    for (int category = 0; category < CMapObjectList::kCategories; ++category) {
        const int count = list.GetCount(category);
        FUZZ_CHECK(count >= 0);
        for (int i = 0; i < count; ++i) {
            const CMapObjectListItem* item = list.GetAt(category, i);
            FUZZ_CHECK(item != nullptr);
            FUZZ_CHECK(strnlen(item->GetName(), 256) < 256 && strnlen(item->GetFileName(), 260) < 260);
        }
        FUZZ_CHECK(list.GetAt(category, count) == nullptr && list.GetAt(category, -1) == nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    FuzzFolder().Write("list.txt", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const int kind = data[0] % (kListKinds + 1);
    if (kind == kListKinds) {
        CheckMapObjectList();
        return 0;
    }
    WithList(kind, []<class List>() { CheckListRoundTrip<List>("list.txt"); });
    return 0;
}
