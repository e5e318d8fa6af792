/*
 * Looks up a section and index in the music list, asks the sound manager for a stream of the file
 * named there, and appends a handle for it to the manager's own list. The constructor loads the
 * music list, so creating music later is a lookup followed by a stream request. The sound manager
 * is fetched from the context at each use.
 */
#include "game/shell/BgmMgr.h"

#include "engine/core/DebugLog.h"
#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "game/data/BgmData.h"
#include "game/shell/SoundVolume.h"
#include "platform/encoding/Encoding.h"

#include <cstring>

namespace {

SoundMgr* SoundManagerOf(CY3DSoundContext* context) {
    return context != nullptr ? context->GetSoundMgr() : nullptr;
}

}  // namespace

BgmMgr::BgmMgr(CY3DSoundContext* context, const char* folder)
    : m_context(context),
      m_folder(std::string(folder != nullptr ? folder : "") + "\\Data\\BGM\\"),
      m_list(std::make_unique<CBgmData>()) {
    DebugPrint("\n============================================== %s", "Initialize BgmMgr");
    m_list->Load((m_folder + SJIS("ＢＧＭリスト.dat")).c_str());
}

BgmMgr::~BgmMgr() {
    DebugPrint("\n============================================== %s", "Release BgmMgr");
    // The list's own destruction then releases every handle.
}

CBgm* BgmMgr::CreateBgm(const BgmKey& key) {
    if (key.index < 0) {
        return nullptr;
    }
    const BgmRecord* record = m_list->GetData(ListKey{key.section, key.index});
    if (record == nullptr || std::strcmp(record->FileName, SJIS("なし")) == 0) {
        return nullptr;
    }
    CStreaming* stream = nullptr;
    const std::string path = m_folder + record->FileName;
    SoundMgr* sound = SoundManagerOf(m_context);
    StreamDesc desc{};
    // The copy below takes size() + 1 bytes, so the path must be strictly shorter than the name
    // buffer to leave room for its ending zero. If it is too long, or there is no sound manager,
    // the handle is still made, with a null stream.
    if (sound != nullptr && path.size() < sizeof desc.name) {
        std::memcpy(desc.name, path.c_str(), path.size() + 1);
        desc.volume = ListVolumeTo255(record->Volume);
        desc.loopCount = key.loop;
        desc.loopStart = 0;
        desc.loopEnd = -1;
        desc.unique = 0;
        stream = sound->CreateStreaming(desc);
    }
    auto* bgm = new CBgm(key.section, key.index, stream);
    AddTail(bgm);
    return bgm;
}

void BgmMgr::SetEnable(bool enable) {
    if (SoundMgr* sound = SoundManagerOf(m_context); sound != nullptr) {
        sound->EnableStreaming(enable);
    }
}
