#pragma once
// The projectile list "弾リスト" (Data\Bullet): six projectile kinds.
#include "game/data/DataList.h"

class CListTextReader;

struct BulletRecord {
    char FileName[260];      // model file in the list's folder
    char Name[64];
    char Description[256];
    float LightSize;
    float LightRed;
    float LightGreen;
    float LightBlue;
    unsigned char Unused596[4];
    int32_t Trajectory;      // 0 rifle, 1 shell, 2 grenade, 3 missile (level), 4 missile (vertical), 5 rocket
    int32_t Guidance;
    int32_t FlightEffect;    // index in the effect section "＜弾移動＞"; negative: none
    int32_t FlightSound;
    int32_t ImpactEffect;    // index in the effect section "＜着弾＞"; negative: none
    int32_t ImpactSoundUnit;  // numbers from 1 in the sound section "＜武器用音＞"
    int32_t ImpactSoundGround;
    int32_t ImpactSoundWater;
    int32_t ImpactSoundWood;
    int32_t ImpactSoundConcrete;
    int32_t ImpactSoundMetal;
};

struct BulletListTraits : TListTraitsDefaults {
    using Record = BulletRecord;
    static constexpr int kSections = 6;
    static constexpr size_t kRecordBytes = 644;
    static constexpr ListNames kNames{"弾リスト", "CBulletData"};

    static constexpr const char* kHeaders[kSections] = {"＜ライフル＞", "＜キャノン＞", "＜グレネード＞",
                                                       "＜ミサイル＞", "＜ロケット＞", "＜プローブ＞"};

    static bool ReadRecord(CListTextReader& in, BulletRecord& r, int section);

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v.Text("ファイル名", r.FileName);
        v.Text("名称", r.Name);
        v.Text("説明", r.Description);
        v.Real("ライトサイズ", r.LightSize);
        v.Real("ライト色赤成分", r.LightRed);
        v.Real("ライト色緑成分", r.LightGreen);
        v.Real("ライト色青成分", r.LightBlue);
        v.Raw("未使用", r.Unused596);
        v.Int("軌道", r.Trajectory);
        v.Int("誘導レベル", r.Guidance);
        v.Int("移動エフェクト", r.FlightEffect);
        v.Int("移動音", r.FlightSound);
        v.Int("着弾エフェクト", r.ImpactEffect);
        v.Int("着弾音（機体）", r.ImpactSoundUnit);
        v.Int("着弾音（土）", r.ImpactSoundGround);
        v.Int("着弾音（水）", r.ImpactSoundWater);
        v.Int("着弾音（木）", r.ImpactSoundWood);
        v.Int("着弾音（コンクリート）", r.ImpactSoundConcrete);
        v.Int("着弾音（金属）", r.ImpactSoundMetal);
    }
};

extern template class TDataList<BulletListTraits>;

class CBulletData : public TDataList<BulletListTraits> {
public:
    ~CBulletData() override;
};
