/*
 * Describes the spent-cartridge list to the shared list template. The record is plain fixed-size
 * data, the traits give its sections and both of its forms, and the class adds only a destructor
 * to the template.
 */
#pragma once
// The spent-cartridge list "薬莢リスト" (Data\Cartridge): three cartridge kinds.
#include "game/data/DataList.h"

struct CartridgeRecord {
    char FileName[260];
    char Name[64];
    char Description[256];
    // Falling sounds: numbers from 1 in the sound section "＜エフェクト用音＞".
    int32_t FallSoundGround;
    int32_t FallSoundWater;
    int32_t FallSoundWood;
    int32_t FallSoundConcrete;
    int32_t FallSoundMetal;
};

struct CartridgeListTraits : TListTraitsDefaults {
    using Record = CartridgeRecord;
    static constexpr int kSections = 3;
    // 260 + 64 + 256 for the texts and 5 * 4 for the sounds make 600.
    static constexpr size_t kRecordBytes = 600;
    static constexpr ListNames kNames{"薬莢リスト", "CCartridgeData"};
    static constexpr const char* kHeaders[kSections] = {"＜ライフル＞", "＜キャノン＞", "＜グレネード＞"};

    static bool ReadRecord(CListTextReader& in, CartridgeRecord& r, int section);

    // The visiting order is the .dat order, file name first, while ReadRecord takes the name
    // first. R is deduced, so a const record can be visited too.
    template <class V, class R>
    static void Fields(V& v, R& r) {
        v.Text("ファイル名", r.FileName);
        v.Text("名称", r.Name);
        v.Text("説明", r.Description);
        v.Int("落下音（土）", r.FallSoundGround);
        v.Int("落下音（水）", r.FallSoundWater);
        v.Int("落下音（木）", r.FallSoundWood);
        v.Int("落下音（コンクリート）", r.FallSoundConcrete);
        v.Int("落下音（金属）", r.FallSoundMetal);
    }
};

extern template class TDataList<CartridgeListTraits>;

class CCartridgeData : public TDataList<CartridgeListTraits> {
public:
    ~CCartridgeData() override;
};
