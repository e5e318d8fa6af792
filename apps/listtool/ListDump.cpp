/*
 * Writes a loaded list to a stream as indented UTF-8 text, leaving the list as it is. DumpList
 * goes through the sections and hands each record to the list's traits together with one
 * CDumpVisitor, whose methods turn a field into a line according to its type. Which fields a
 * record shows, and in what order, is therefore settled by the traits, and only the formatting is
 * done here. Map object lists go by category instead and are printed without the visitor.
 */
#include "apps/listtool/ListDump.h"

#include "game/data/AiData.h"
#include "game/data/BgmData.h"
#include "game/data/BulletData.h"
#include "game/data/CartridgeData.h"
#include "game/data/EffectData.h"
#include "game/data/ListTextReader.h"
#include "game/data/MapObjectList.h"
#include "game/data/MissionList.h"
#include "game/data/SmokeData.h"
#include "game/data/SoundData.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"
#include "platform/encoding/Encoding.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The length stops at the first zero byte or at size, so a field filled to its last byte needs no
// terminator: of 4 bytes, "ab\0x" gives 2 and "abcd" gives 4.
std::string Utf8Text(const char* cp932, size_t size) {
    return platform::Cp932ToUtf8(std::string_view(cp932, strnlen(cp932, size)));
}

// Field visitor that prints one line per field; bytes the text never sets are skipped.
class CDumpVisitor {
public:
    explicit CDumpVisitor(FILE* out) : m_out(out) {}

    template <size_t N>
    void Text(const char* label, const char (&field)[N]) {
        std::fprintf(m_out, "    %s : %s\n", ListTagWord(label).c_str(), Utf8Text(field, N).c_str());
    }
    template <size_t N>
    void Raw(const char*, const unsigned char (&)[N]) {}
    void Int(const char* label, int32_t value) { std::fprintf(m_out, "    %s : %d\n", ListTagWord(label).c_str(), value); }
    void Real(const char* label, float value) {
        // Nine significant digits are enough to read the same float back; 0.1f shows as
        // 0.100000001.
        std::fprintf(m_out, "    %s : %.9g\n", ListTagWord(label).c_str(), static_cast<double>(value));
    }
    template <class K>
    void Key(const char* label, const K& key) {
        std::fprintf(m_out, "    %s : {%d, %d, %d}\n", ListTagWord(label).c_str(), key.Country, key.Type, key.Reg);
    }
    // The count comes first, so an empty vector still leaves a line, with 0; each key then goes
    // through Key.
    void Keys(const char* label, const std::vector<UnitKey>& keys) {
        std::fprintf(m_out, "    %s 総数 : %zu\n", ListTagWord(label).c_str(), keys.size());
        for (const UnitKey& key : keys) {
            Key("  ユニット", key);
        }
    }

private:
    FILE* m_out;
};

}  // namespace

template <class List>
void DumpList(const List& list, FILE* out) {
    using Traits = typename List::ListTraits;
    CDumpVisitor visitor(out);
    std::fprintf(out, "%s (%s)\n読込状態 : %d\n", Traits::kNames.list, Traits::kNames.className, list.GetLoadState());
    // Decided at compile time: a list type without GetCommon still compiles and just has no common
    // block.
    if constexpr (requires { list.GetCommon(); }) {
        std::fprintf(out, "＜共通情報＞\n");
        Traits::CommonFields(visitor, *list.GetCommon());
    }
    for (int s = 0; s < List::kSectionCount; ++s) {
        const auto records = list.GetSection(s);
        std::fprintf(out, "%s 総数 : %zu", List::GetSectionLabel(s).c_str(), records.size());
        if constexpr (Traits::kTypeCodes) {
            std::fprintf(out, " 種類コード : %d", list.GetTypeCode(s));
        }
        std::fprintf(out, "\n");
        for (size_t i = 0; i < records.size(); ++i) {
            // Numbers shown start at 1, so records[0] is "(1)"; they restart in each section.
            std::fprintf(out, "  (%zu)\n", i + 1);
            Traits::Fields(visitor, records[i]);
        }
    }
}

void DumpMapObjectList(const CMapObjectList& list, FILE* out) {
    std::fprintf(out, "マップオブジェクトリスト (CMapObjectList)\n");
    for (int c = 0; c < CMapObjectList::kCategories; ++c) {
        std::fprintf(out, "%s 総数 : %d\n", CMapObjectList::kHeaders[c], list.GetCount(c));
        for (int i = 0; i < list.GetCount(c); ++i) {
            const CMapObjectListItem* item = list.GetAt(c, i);
            std::fprintf(out, "  (%d)\n    名称 : %s\n    ファイル名 : %s\n", i + 1,
                         platform::Cp932ToUtf8(item->GetName()).c_str(),
                         platform::Cp932ToUtf8(item->GetFileName()).c_str());
        }
    }
}

// The template's body is in this file and the header only declares it, so a list type used
// elsewhere needs its line here, or the program does not link.
template void DumpList(const CUnitData&, FILE*);
template void DumpList(const CWeaponData&, FILE*);
template void DumpList(const CMissionList&, FILE*);
template void DumpList(const CAiData&, FILE*);
template void DumpList(const CBulletData&, FILE*);
template void DumpList(const CCartridgeData&, FILE*);
template void DumpList(const CEffectData&, FILE*);
template void DumpList(const CSoundData&, FILE*);
template void DumpList(const CBgmData&, FILE*);
template void DumpList(const CSmokeData&, FILE*);
template void DumpList(const CAmsData&, FILE*);
