#include "game/data/SoundData.h"

#include "game/data/DataListImpl.h"

template class TDataList<SoundListTraits>;

CSoundData::~CSoundData() = default;

bool SoundListTraits::ReadCommon(CListTextReader& in, SoundCommon& common) {
    // Without the block the sections are not found either; the load still succeeds.
    if (!in.Header("＜共通情報＞")) {
        return true;
    }
    return in.Real("効果音音量 : ", common.EffectVolume);
}

// Only kinds 0 and 1 have values after the kind; a record of any other kind ends there and
// keeps its kind, volume and distances at zero.
bool SoundListTraits::ReadRecord(CListTextReader& in, SoundRecord& r, int) {
    int32_t kind = 0;
    if (!in.Name(r.Name) || !in.Text("ファイル名 : ", r.FileName) || !in.Int("種類 : ", kind)) {
        return false;
    }
    if (kind == 0) {
        return in.Real("音量 : ", r.Volume);
    }
    if (kind == 1) {
        r.Kind = 1;
        return in.Real("音量 : ", r.Volume) && in.Real("最短距離(音量が最大になる距離) : ", r.MinDistance) &&
               in.Real("最長距離(音量が最小になる距離) : ", r.MaxDistance);
    }
    return true;
}
