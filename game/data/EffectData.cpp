/*
 * Reads one effect record from its tagged text and instantiates the list template that calls this
 * reader for each record.
 */
#include "game/data/EffectData.h"

#include "game/data/DataListImpl.h"

namespace {

constexpr ListWord kDuplicateWords[] = {{"可", 1}, {"不可", 0}};

}  // namespace

template class TDataList<EffectListTraits>;

CEffectData::~CEffectData() = default;

// The chain stops at the first failure; its order must match the text, because tags are searched
// forward.
bool EffectListTraits::ReadRecord(CListTextReader& in, EffectRecord& r, int) {
    return in.Name(r.Name) && in.Text("ファイル名 : ", r.FileName) && in.Word("複製 : ", kDuplicateWords, r.Duplicate) &&
           in.Int("当り判定種類 : ", r.HitTestKind) && in.Int("効果音番号 : ", r.SoundNumber) &&
           in.Real("ライトサイズ : ", r.LightSize) && in.Real("ライト色赤成分 : ", r.LightRed) &&
           in.Real("ライト色緑成分 : ", r.LightGreen) && in.Real("ライト色青成分 : ", r.LightBlue) &&
           in.Text("説明 : ", r.Description);
}
