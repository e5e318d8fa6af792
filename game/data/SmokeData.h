#pragma once
// The smoke list "スモークリスト" and the decoy list "ＡＭＳリスト": smoke and decoy charges,
// one section each, sharing one record layout. Nothing in the game loads them.
#include "game/data/DataList.h"

struct ChargeRecord {
    char FileName[260];  // model file
    char Name[64];
    unsigned char Unused324[256];
    float LightSize;
    float LightRed;
    float LightGreen;
    float LightBlue;
    unsigned char Unused596[4];
    int32_t Level;  // smoke: blocking level; decoy: camouflage level
    int32_t LaunchEffect;
    int32_t LaunchSound;
    int32_t FlightEffect;
    int32_t FlightSound;
    int32_t ImpactEffect;
    int32_t ImpactSound;
};

struct ChargeListTraits : TListTraitsDefaults {
    using Record = ChargeRecord;
    static constexpr int kSections = 1;
    static constexpr size_t kRecordBytes = 628;

    // The record after its number; levelTag is the list's own tag at offset 600.
    static bool ReadCharge(CListTextReader& in, ChargeRecord& r, const char* levelTag);

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v.Text("ファイル名", r.FileName);
        v.Text("名称", r.Name);
        v.Raw("未使用", r.Unused324);
        v.Real("ライトサイズ", r.LightSize);
        v.Real("ライト色赤成分", r.LightRed);
        v.Real("ライト色緑成分", r.LightGreen);
        v.Real("ライト色青成分", r.LightBlue);
        v.Raw("未使用", r.Unused596);
        v.Int("レベル", r.Level);
        v.Int("発射エフェクト", r.LaunchEffect);
        v.Int("発射音", r.LaunchSound);
        v.Int("移動エフェクト", r.FlightEffect);
        v.Int("移動音", r.FlightSound);
        v.Int("着弾エフェクト", r.ImpactEffect);
        v.Int("着弾音", r.ImpactSound);
    }
};

struct SmokeListTraits : ChargeListTraits {
    static constexpr ListNames kNames{"スモークリスト", "CSmokeData"};
    static constexpr const char* kHeaders[kSections] = {"＜ノーマル＞"};
    static bool ReadRecord(CListTextReader& in, ChargeRecord& r, int section);
};

struct AmsListTraits : ChargeListTraits {
    static constexpr ListNames kNames{"ＡＭＳリスト", "CAmsData"};
    static constexpr const char* kHeaders[kSections] = {"＜デコイ＞"};
    static bool ReadRecord(CListTextReader& in, ChargeRecord& r, int section);
};

extern template class TDataList<SmokeListTraits>;
extern template class TDataList<AmsListTraits>;

class CSmokeData : public TDataList<SmokeListTraits> {
public:
    ~CSmokeData() override;
};

class CAmsData : public TDataList<AmsListTraits> {
public:
    ~CAmsData() override;
};
