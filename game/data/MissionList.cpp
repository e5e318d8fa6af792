/*
 * Reads one mission record from the list's text: four text fields in every section, then two
 * blocks of three clear-condition lines outside section 0. The first field that fails ends the
 * record with false.
 */
#include "game/data/MissionList.h"

#include "game/data/DataListImpl.h"

namespace {

// A keyword, then three lines numbered (1) to (3), each the rest of its line.
bool ReadClearCondition(CListTextReader& in, const char* keyword, char (&lines)[3][41]) {
    if (!in.Keyword(keyword)) {
        return false;
    }
    for (int32_t k = 0; k < 3; ++k) {
        if (!in.RecordNumber(k + 1) || !in.Name(lines[k])) {
            return false;
        }
    }
    return true;
}

}  // namespace

template class TDataList<MissionListTraits>;

CMissionList::~CMissionList() = default;

bool MissionListTraits::ReadRecord(CListTextReader& in, MissionListRecord& r, int section) {
    if (!in.Name(r.Name) || !in.Text("ミッションデータファイル名 : ", r.MissionFile) ||
        !in.Text("マップデータファイル名 : ", r.MapFile) ||
        !in.Text("ブリーフィングデータファイル名 : ", r.BriefingFile)) {
        return false;
    }
    // Section 0 is single play, whose text has no squad conditions, so FoxClear and HoundClear
    // stay untouched.
    if (section == 0) {
        return true;
    }
    return ReadClearCondition(in, "フォックス小隊クリア条件", r.FoxClear) &&
           ReadClearCondition(in, "ハウンド小隊クリア条件", r.HoundClear);
}
