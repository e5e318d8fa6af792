#pragma once
// The entries of a data list (game/data/DataList.h), all its sections together.
#include <cstddef>

template <class List>
size_t ListEntryCount(const List& list) {
    size_t entries = 0;
    for (int section = 0; section < List::kSectionCount; ++section) entries += list.GetSection(section).size();
    return entries;
}
