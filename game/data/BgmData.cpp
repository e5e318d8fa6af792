/*
 * Reads one music entry from text, name before file name, the reverse of the order in which Fields
 * visits them.
 */
#include "game/data/BgmData.h"

#include "game/data/DataListImpl.h"

template class TDataList<BgmListTraits>;

CBgmData::~CBgmData() = default;

bool BgmListTraits::ReadRecord(CListTextReader& in, BgmRecord& r, int) {
    return in.Name(r.Name) && in.Text("ファイル名 : ", r.FileName) && in.Real("音量 : ", r.Volume);
}
