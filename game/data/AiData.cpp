/*
 * Reads one crew from the text list: name, rank, the skills in AiSkill order, then attack style.
 * The first tag that fails ends the record.
 */
#include "game/data/AiData.h"

#include "game/data/DataListImpl.h"

namespace {

constexpr ListWord kAttackStyles[] = {{"ノーマル", 0}};

}  // namespace

// The one instantiation that the header's extern declaration refers to.
template class TDataList<AiListTraits>;

CAiData::~CAiData() = default;

bool AiListTraits::ReadRecord(CListTextReader& in, AiRecord& r, int) {
    if (!in.Name(r.Name) || !in.Text("階級名 : ", r.Rank)) {
        return false;
    }
    for (int i = 0; i < kSkillCount; ++i) {
        if (!in.Int(kSkillTags[i], r.Skills[i])) {
            return false;
        }
    }
    return in.Word("攻撃スタイル : ", kAttackStyles, r.AttackStyle);
}
