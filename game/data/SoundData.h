#pragma once
// The sound-effect list "効果音リスト" (Data\SOUND): a common block with the effect volume,
// then nine sound categories. A sound is named by its category and a number from 1.
#include "game/data/DataList.h"

struct SoundRecord {
    char FileName[260];  // file in the sound folder's quality subfolder; "なし" means no sound
    char Name[256];
    int32_t Kind;        // 0 plain, 1 positioned in 3D
    float Volume;        // 1 is full volume
    float MinDistance;   // 3D: full volume up to this distance
    float MaxDistance;   // 3D: least volume from this distance
};

struct SoundCommon {
    float EffectVolume;
};

struct SoundListTraits : TListTraitsDefaults {
    using Record = SoundRecord;
    using Common = SoundCommon;
    static constexpr int kSections = 9;
    static constexpr size_t kRecordBytes = 532;
    static constexpr ListNames kNames{"効果音リスト", "CSoundData"};
    static constexpr const char* kHeaders[kSections] = {
        "＜メニュー用音＞", "＜ユニット用音＞", "＜武器用音＞", "＜エフェクト用音＞", "＜計器、警告用音＞",
        "＜衝突音＞",       "＜環境音＞",       "＜音声＞",     "＜その他＞"};

    static bool ReadCommon(CListTextReader& in, SoundCommon& common);
    static bool ReadRecord(CListTextReader& in, SoundRecord& r, int section);

    template <class V, class C>
    static void CommonFields(V& v, C& common) {
        v.Real("効果音音量", common.EffectVolume);
    }
    template <class V, class R>
    static void Fields(V& v, R& r) {
        v.Text("ファイル名", r.FileName);
        v.Text("名称", r.Name);
        v.Int("種類", r.Kind);
        v.Real("音量", r.Volume);
        v.Real("最短距離", r.MinDistance);
        v.Real("最長距離", r.MaxDistance);
    }
};

extern template class TDataList<SoundListTraits>;

class CSoundData : public TDataList<SoundListTraits> {
public:
    ~CSoundData() override;

    const SoundCommon* GetCommon() const { return &m_common; }
};
