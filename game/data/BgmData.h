#pragma once
// The music list "ＢＧＭリスト" (Data\BGM): menu music and mission music.
#include "game/data/DataList.h"

struct BgmRecord {
    char FileName[260];  // file in the music folder; "なし" means no music
    char Name[64];
    float Volume;        // 1 is full volume
};

struct BgmListTraits : TListTraitsDefaults {
    using Record = BgmRecord;
    static constexpr int kSections = 2;
    static constexpr size_t kRecordBytes = 328;
    static constexpr ListNames kNames{"ＢＧＭリスト", "CBgmData"};
    static constexpr const char* kHeaders[kSections] = {"＜メニュー＞", "＜ミッション＞"};

    static bool ReadRecord(CListTextReader& in, BgmRecord& r, int section);

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v.Text("ファイル名", r.FileName);
        v.Text("名称", r.Name);
        v.Real("音量", r.Volume);
    }
};

extern template class TDataList<BgmListTraits>;

class CBgmData : public TDataList<BgmListTraits> {
public:
    ~CBgmData() override;
};
