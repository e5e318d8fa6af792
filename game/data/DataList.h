#pragma once
// The scheme every definition list follows: a load state, then sections of fixed-size records
// in a fixed order, read from tagged text or from the .dat form and written to the .dat form.
//
// Traits describe one list:
//   Record                      the record type (zero-initialised on creation)
//   kSections                   number of sections
//   kRecordBytes                the record's size in the .dat (the least size for a record
//                               with a variable tail)
//   kNames                      ListNames of the list (file name and class name)
//   kHeaders                    the section header keywords (UTF-8), or for lists whose
//   SkipHeader(reader, s),      headers nest, a function that finds section s's headers
//   SectionLabel(s)             and one that names them
//   ReadRecord(reader, r, s)    reads a record's name and tags (after its number)
//   Fields(visitor, r)          the record's fields in file order
// and optionally:
//   Common, ReadCommon, CommonFields   a block between the load state and the sections
//   kTypeCodes, TypeCodeOf(s)          an i32 type code before each section's count
#include "game/data/ListFile.h"
#include "game/data/ListKey.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

class CListTextReader;

struct NoCommonBlock {};

template <class Traits>
class TDataList {
public:
    using ListTraits = Traits;
    using Record = typename Traits::Record;
    static constexpr int kSectionCount = Traits::kSections;

    TDataList();
    virtual ~TDataList() = default;

    // Empties the list, then loads by the path's extension ("txt" or "dat").
    bool Load(const char* path);
    bool LoadText(const char* path);
    // A .dat whose counts or records do not fit its bytes fails and leaves the list empty.
    bool LoadBin(const char* path);
    bool Save(const char* path) const;
    // The .dat form of the list, as Save writes it.
    std::string EncodeBin() const;

    // The record, or null for a section or index outside the list.
    const Record* GetData(const ListKey& key) const;
    // The record count of a section (0 outside the list).
    int32_t GetCount(int section) const;
    std::span<const Record> GetSection(int section) const;
    int32_t GetLoadState() const { return m_loadState; }
    // The section's header words (UTF-8), for listings.
    static std::string GetSectionLabel(int section);

protected:
    static constexpr bool kHasCommon = !std::is_same_v<typename Traits::Common, NoCommonBlock>;

    void Clear();
    static bool SkipHeader(CListTextReader& in, int section);
    bool ReadText(CListTextReader& in);
    // False for bytes that do not hold what their counts announce: section is where, and
    // wanted the bytes from the start that would hold what was read so far (0: more would not).
    bool DecodeBin(const std::string& bytes, int& section, uint64_t& wanted);

    int32_t m_loadState = -1;
    typename Traits::Common m_common{};
    std::array<int32_t, kSectionCount> m_typeCodes{};
    std::array<std::vector<Record>, kSectionCount> m_sections;
};

// Defaults for traits without a common block or type codes.
struct TListTraitsDefaults {
    using Common = NoCommonBlock;
    static constexpr bool kTypeCodes = false;
    static int32_t TypeCodeOf(int section) { return section; }
    template <class V, class C>
    static void CommonFields(V&, C&) {}
    template <class R, class C>
    static bool ReadCommon(R&, C&) { return true; }
};
