/*
 * Reads smoke and decoy charges through one shared function, since both lists have the same record
 * layout and their text differs just in the tag before the level. Each ReadRecord supplies that
 * tag.
 */
#include "game/data/SmokeData.h"

#include "game/data/DataListImpl.h"

template class TDataList<SmokeListTraits>;
template class TDataList<AmsListTraits>;

CSmokeData::~CSmokeData() = default;
CAmsData::~CAmsData() = default;

// Text order, not file order: the name comes first here, while Fields puts FileName first.
bool ChargeListTraits::ReadCharge(CListTextReader& in, ChargeRecord& r, const char* levelTag) {
    return in.Name(r.Name) && in.Text("ファイル名 : ", r.FileName) && in.Real("ライトサイズ : ", r.LightSize) &&
           in.Real("ライト色赤成分 : ", r.LightRed) && in.Real("ライト色緑成分 : ", r.LightGreen) &&
           in.Real("ライト色青成分 : ", r.LightBlue) && in.Int(levelTag, r.Level) &&
           in.Int("発射エフェクト : ", r.LaunchEffect) && in.Int("発射音 : ", r.LaunchSound) &&
           in.Int("移動エフェクト : ", r.FlightEffect) && in.Int("移動音 : ", r.FlightSound) &&
           in.Int("着弾エフェクト : ", r.ImpactEffect) && in.Int("着弾音 : ", r.ImpactSound);
}

bool SmokeListTraits::ReadRecord(CListTextReader& in, ChargeRecord& r, int) {
    return ReadCharge(in, r, "遮断レベル : ");
}

bool AmsListTraits::ReadRecord(CListTextReader& in, ChargeRecord& r, int) {
    return ReadCharge(in, r, "偽装レベル : ");
}
