/*
 * Reads one projectile from the text list and turns its trajectory word into a number. The tags
 * are read in the text's own order, with the name first and the description last, which differs
 * from the order of the record's fields.
 */
#include "game/data/BulletData.h"

#include "game/data/DataListImpl.h"

namespace {

// The numbers are what the record stores, so they must stay in step with the values listed at
// BulletRecord::Trajectory.
constexpr ListWord kTrajectories[] = {{"ライフル弾", 0}, {"砲弾", 1},           {"グレネード", 2},
                                      {"ミサイル（水平）", 3}, {"ミサイル（垂直）", 4}, {"ロケット弾", 5}};

}  // namespace

template class TDataList<BulletListTraits>;

CBulletData::~CBulletData() = default;

bool BulletListTraits::ReadRecord(CListTextReader& in, BulletRecord& r, int) {
    // The && chain stops at the first tag that fails, leaving the later fields as they were.
    // Unused596 has no tag and is not touched here.
    return in.Name(r.Name) && in.Text("ファイル名 : ", r.FileName) && in.Real("ライトサイズ : ", r.LightSize) &&
           in.Real("ライト色赤成分 : ", r.LightRed) && in.Real("ライト色緑成分 : ", r.LightGreen) &&
           in.Real("ライト色青成分 : ", r.LightBlue) && in.Word("軌道 : ", kTrajectories, r.Trajectory) &&
           in.Int("誘導レベル : ", r.Guidance) && in.Int("移動エフェクト : ", r.FlightEffect) &&
           in.Int("移動音 : ", r.FlightSound) && in.Int("着弾エフェクト : ", r.ImpactEffect) &&
           in.Int("着弾音（機体） : ", r.ImpactSoundUnit) && in.Int("着弾音（土） : ", r.ImpactSoundGround) &&
           in.Int("着弾音（水） : ", r.ImpactSoundWater) && in.Int("着弾音（木） : ", r.ImpactSoundWood) &&
           in.Int("着弾音（コンクリート） : ", r.ImpactSoundConcrete) &&
           in.Int("着弾音（金属） : ", r.ImpactSoundMetal) && in.Text("説明 : ", r.Description);
}
