/*
 * Reads one cartridge kind from the text list: name, model file, five falling sounds by surface,
 * then the description. It stops at the first tag that fails.
 */
#include "game/data/CartridgeData.h"

#include "game/data/DataListImpl.h"

template class TDataList<CartridgeListTraits>;

CCartridgeData::~CCartridgeData() = default;

bool CartridgeListTraits::ReadRecord(CListTextReader& in, CartridgeRecord& r, int) {
    return in.Name(r.Name) && in.Text("ファイル名 : ", r.FileName) &&
           in.Int("落下音（土） : ", r.FallSoundGround) && in.Int("落下音（水） : ", r.FallSoundWater) &&
           in.Int("落下音（木） : ", r.FallSoundWood) && in.Int("落下音（コンクリート） : ", r.FallSoundConcrete) &&
           in.Int("落下音（金属） : ", r.FallSoundMetal) && in.Text("説明 : ", r.Description);
}
