/*
 * Defines the effect record and describes it to TDataList, which does the loading, saving and
 * lookup. Text goes through ReadRecord and binary through Fields, so a new field has to be added
 * to both.
 */
#pragma once
// The effect list "エフェクトリスト" (Data\Effect): seven effect kinds.
#include "game/data/DataList.h"

struct EffectRecord {
    char FileName[260];
    char Name[64];
    char Description[256];
    int32_t Duplicate;  // 1 "可", 0 "不可"
    int32_t HitTestKind;
    int32_t SoundNumber;
    float LightSize;
    float LightRed;
    float LightGreen;
    float LightBlue;
    // Carried through binary load and save unchanged.
    unsigned char Unused608[4];
};

struct EffectListTraits : TListTraitsDefaults {
    using Record = EffectRecord;
    static constexpr int kSections = 7;
    // Must equal the bytes Fields visits: 260 + 64 + 256 for the texts, 7 * 4 for the numbers, 4
    // unused.
    static constexpr size_t kRecordBytes = 612;
    static constexpr ListNames kNames{"エフェクトリスト", "CEffectData"};
    static constexpr const char* kHeaders[kSections] = {"＜武器発射＞", "＜着弾＞",          "＜弾移動＞", "＜爆発＞",
                                                       "＜煙＞",       "＜ユニット移動＞", "＜その他＞"};

    static bool ReadRecord(CListTextReader& in, EffectRecord& r, int section);

    // The visiting order is the .dat byte order, so changing it breaks existing files. The text
    // form differs: there the name comes first.
    template <class V, class R>
    static void Fields(V& v, R& r) {
        v.Text("ファイル名", r.FileName);
        v.Text("名称", r.Name);
        v.Text("説明", r.Description);
        v.Int("複製", r.Duplicate);
        v.Int("当り判定種類", r.HitTestKind);
        v.Int("効果音番号", r.SoundNumber);
        v.Real("ライトサイズ", r.LightSize);
        v.Real("ライト色赤成分", r.LightRed);
        v.Real("ライト色緑成分", r.LightGreen);
        v.Real("ライト色青成分", r.LightBlue);
        v.Raw("未使用", r.Unused608);
    }
};

extern template class TDataList<EffectListTraits>;

class CEffectData : public TDataList<EffectListTraits> {
public:
    ~CEffectData() override;
};
