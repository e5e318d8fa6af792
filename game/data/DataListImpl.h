/*
 * Loads a list from tagged text or from binary, keeps its records in a fixed number of sections,
 * hands them out by key and writes them back as binary. ReadText parses text in one pass, while
 * LoadBin runs DecodeBin on a growing start of the file until it succeeds or the data proves
 * damaged. The Traits supply what differs between lists; their field visitors serve both DecodeBin
 * and EncodeBin, which keeps the two byte layouts in step. Loading replaces the contents, so
 * pointers and spans handed out earlier become stale.
 */
#pragma once
// Member definitions of TDataList; included by the source of each list, which instantiates it.
#include "game/data/DataList.h"

#include <algorithm>

#include "game/data/ListTextReader.h"
#include "game/data/RecordFields.h"

template <class Traits>
TDataList<Traits>::TDataList() {
    Clear();
}

template <class Traits>
void TDataList<Traits>::Clear() {
    for (int s = 0; s < kSectionCount; ++s) {
        m_sections[s].clear();
        m_sections[s].shrink_to_fit();
        // The codes return to their defaults, so a list that reads none from its file still has
        // them. m_loadState is not touched here; the loaders set it.
        m_typeCodes[s] = Traits::TypeCodeOf(s);
    }
    m_common = {};
}

template <class Traits>
bool TDataList<Traits>::Load(const char* path) {
    Clear();
    std::optional<ListFileKind> kind = ListKindOf(path);
    if (!kind) {
        return false;
    }
    return *kind == ListFileKind::Text ? LoadText(path) : LoadBin(path);
}

template <class Traits>
bool TDataList<Traits>::LoadText(const char* path) {
    std::string text;
    if (!ReadListFile(Traits::kNames, "LoadText", path, ListFileKind::Text, text)) {
        return false;
    }
    Clear();
    m_loadState = 1;
    CListTextReader in(text.c_str(), Traits::kNames.className, PathForLog(path));
    if (!ReadText(in)) {
        return false;
    }
    LogListLoaded(Traits::kNames);
    return true;
}

template <class Traits>
std::string TDataList<Traits>::GetSectionLabel(int section) {
    // Chosen at compile time: Traits either list fixed headers or compute a label. The section is
    // not range-checked, so it must be 0 to kSectionCount - 1.
    if constexpr (requires { Traits::kHeaders; }) {
        return Traits::kHeaders[section];
    } else {
        return Traits::SectionLabel(section);
    }
}

template <class Traits>
bool TDataList<Traits>::SkipHeader(CListTextReader& in, int section) {
    if constexpr (requires { Traits::kHeaders; }) {
        return in.Header(Traits::kHeaders[section]);
    } else {
        return Traits::SkipHeader(in, section);
    }
}

template <class Traits>
bool TDataList<Traits>::ReadText(CListTextReader& in) {
    if (!Traits::ReadCommon(in, m_common)) {
        return false;
    }
    for (int s = 0; s < kSectionCount; ++s) {
        in.SetSection(s);
        // A missing header leaves the section empty and is no error. The search only runs forward,
        // so sections must stand in the list's order.
        if (!SkipHeader(in, s)) {
            continue;
        }
        m_typeCodes[s] = Traits::TypeCodeOf(s);
        int32_t count = 0;
        if (!in.Count(count)) {
            return false;
        }
        // Records are added as they are read, so a count the text does not hold costs nothing.
        for (int32_t i = 0; i < count; ++i) {
            if (!in.RecordNumber(i + 1)) {
                return false;
            }
            in.SetRecord(i + 1);
            // The record joins its section before it is read, so one that fails halfway stays
            // there as the last.
            if (!Traits::ReadRecord(in, m_sections[s].emplace_back(), s)) {
                return false;
            }
        }
    }
    return true;
}

// The file is read as far as its counts reach: its start, then again as far as the counts read
// want (at least twice as far), up to kMaxListDatBytes. Bytes after the last section are never
// read.
template <class Traits>
bool TDataList<Traits>::LoadBin(const char* path) {
    std::string bytes;
    if (!ReadListFile(Traits::kNames, "LoadBin", path, ListFileKind::Binary, bytes)) {
        return false;
    }
    size_t most = kFirstDatBytes;
    while (true) {
        // A failed try leaves common fields and records behind, so each try starts empty.
        Clear();
        int section = -1;
        uint64_t wanted = 0;
        if (DecodeBin(bytes, section, wanted)) {
            break;
        }
        // A buffer filled to the limit means the file may go on; a shorter one already holds the
        // whole file, and reading again cannot help.
        const bool fileGoesOn = bytes.size() == most && most < kMaxListDatBytes;
        if (!fileGoesOn || wanted <= bytes.size() || wanted > kMaxListDatBytes) {
            Clear();
            m_loadState = -1;
            ReportDamagedList(Traits::kNames, path, section);
            return false;
        }
        // At least doubling keeps the rereads few: after 1 MiB, a want of 1.5 MiB reads 2 MiB and
        // a want of 10 MiB reads 10 MiB.
        most = static_cast<size_t>(std::min<uint64_t>(kMaxListDatBytes, std::max<uint64_t>(wanted, 2 * uint64_t{most})));
        if (!ReadListDatStart(Traits::kNames, path, most, bytes)) {
            Clear();
            return false;
        }
    }
    LogListLoaded(Traits::kNames);
    return true;
}

template <class Traits>
bool TDataList<Traits>::DecodeBin(const std::string& bytes, int& section, uint64_t& wanted) {
    CByteReader in(bytes);
    CFieldReader fields(in);
    int32_t state = 0;
    in.I32(state);
    Traits::CommonFields(fields, m_common);
    for (section = 0; section < kSectionCount && in.Ok(); ++section) {
        if constexpr (Traits::kTypeCodes) {
            in.I32(m_typeCodes[section]);
        }
        int32_t count = 0;
        if (!in.I32(count) || count < 1) {
            continue;
        }
        // Checked before resize, so a damaged count cannot cause a huge allocation. Dividing
        // avoids overflow: with 612-byte records and 6000 bytes left, 9 fit, so a count of 10 is
        // refused and 6120 bytes are asked for.
        if (static_cast<size_t>(count) > in.Remaining() / Traits::kRecordBytes) {
            in.FailWanting(uint64_t(count) * Traits::kRecordBytes);
            wanted = in.Wanted();
            return false;
        }
        std::vector<Record>& records = m_sections[section];
        records.resize(static_cast<size_t>(count));
        for (size_t i = 0; i < records.size() && in.Ok(); ++i) {
            Traits::Fields(fields, records[i]);
        }
    }
    if (!in.Ok()) {
        // The loop has already stepped past the section that failed: a failure in section 3 leaves
        // 4 here, and 3 is reported. If the fields before the sections fail, 0 becomes -1.
        --section;
        wanted = in.Wanted();
        return false;
    }
    m_loadState = state;
    return true;
}

template <class Traits>
std::string TDataList<Traits>::EncodeBin() const {
    CByteWriter out;
    CFieldWriter fields(out);
    out.I32(m_loadState);
    Traits::CommonFields(fields, m_common);
    for (int s = 0; s < kSectionCount; ++s) {
        // Must mirror DecodeBin: a code written under a different condition would shift everything
        // after it.
        if constexpr (Traits::kTypeCodes) {
            out.I32(m_typeCodes[s]);
        }
        out.I32(static_cast<int32_t>(m_sections[s].size()));
        for (const Record& record : m_sections[s]) {
            Traits::Fields(fields, record);
        }
    }
    return out.Data();
}

template <class Traits>
bool TDataList<Traits>::Save(const char* path) const {
    // A null path skips the encoding but still goes to WriteListFile, which logs and refuses it.
    if (!WriteListFile(Traits::kNames, path, path != nullptr ? EncodeBin() : std::string())) {
        return false;
    }
    LogListSaved(Traits::kNames);
    return true;
}

template <class Traits>
const typename Traits::Record* TDataList<Traits>::GetData(const ListKey& key) const {
    // Negative indexes are ruled out before the cast, which would turn them into huge unsigned
    // values.
    if (key.section < 0 || key.section >= kSectionCount || key.index < 0 ||
        static_cast<size_t>(key.index) >= m_sections[key.section].size()) {
        return nullptr;
    }
    return &m_sections[key.section][key.index];
}

template <class Traits>
int32_t TDataList<Traits>::GetCount(int section) const {
    return section >= 0 && section < kSectionCount ? static_cast<int32_t>(m_sections[section].size()) : 0;
}

template <class Traits>
std::span<const typename Traits::Record> TDataList<Traits>::GetSection(int section) const {
    if (section < 0 || section >= kSectionCount) {
        return {};
    }
    return m_sections[section];
}
