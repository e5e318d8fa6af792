#pragma once
// The mission list "ミッションリスト" (Data\Mission): missions of single play, network
// co-operative play and network versus play.
#include "game/data/DataList.h"

struct MissionListRecord {
    char Name[256];
    char MissionFile[260];   // mission data file in Data\Mission
    char MapFile[260];       // map data file in Data\Mission
    char BriefingFile[260];  // not read by the game
    char FoxClear[3][41];    // clear condition lines of the Fox squad (network sections only)
    char HoundClear[3][41];  // and of the Hound squad
};

struct MissionListTraits : TListTraitsDefaults {
    using Record = MissionListRecord;
    static constexpr int kSections = 3;
    static constexpr size_t kRecordBytes = 1282;
    static constexpr ListNames kNames{"ミッションリスト", "CMissionList"};
    static constexpr const char* kHeaders[kSections] = {"＜シングル＞", "＜マルチ 協力＞", "＜マルチ 対戦＞"};

    static bool ReadRecord(CListTextReader& in, MissionListRecord& r, int section);

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v.Text("名称", r.Name);
        v.Text("ミッションデータファイル名", r.MissionFile);
        v.Text("マップデータファイル名", r.MapFile);
        v.Text("ブリーフィングデータファイル名", r.BriefingFile);
        for (auto& line : r.FoxClear) {
            v.Text("フォックス小隊クリア条件", line);
        }
        for (auto& line : r.HoundClear) {
            v.Text("ハウンド小隊クリア条件", line);
        }
    }
};

extern template class TDataList<MissionListTraits>;

class CMissionList : public TDataList<MissionListTraits> {
public:
    ~CMissionList() override;
};
