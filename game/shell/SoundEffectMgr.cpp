/*
 * Looks up a sound in the loaded list, builds the sample's path and description from the record,
 * and wraps the sample in a handle that it keeps in its own list. The constructor loads the list
 * first, since CreateSoundEffect reads its records from there. The sound context is borrowed, and
 * its manager is fetched anew on each use.
 */
#include "game/shell/SoundEffectMgr.h"

#include "engine/core/DebugLog.h"
#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "game/data/SoundData.h"
#include "game/shell/SoundVolume.h"
#include "platform/encoding/Encoding.h"

#include <cstring>

namespace {

constexpr int32_t kSound3D = 1;

}  // namespace

SoundEffectMgr::SoundEffectMgr(CY3DSoundContext* context, int32_t quality, const char* folder)
    : m_context(context),
      m_quality(quality),
      m_folder(std::string(folder != nullptr ? folder : "") + "\\Data\\SOUND\\"),
      m_list(std::make_unique<CSoundData>()) {
    DebugPrint("\n============================================== %s", "Initialize SoundEffectMgr");
    m_list->Load((m_folder + SJIS("効果音リスト.dat")).c_str());
}

SoundEffectMgr::~SoundEffectMgr() {
    DebugPrint("\n============================================== %s", "Release SoundEffectMgr");
    // The list's own destruction then releases every handle.
}

std::string SoundEffectMgr::SampleFolder() const {
    switch (m_quality) {
        case 0: return m_folder + "44K\\";
        case 1: return m_folder + "22K\\";
        default: return m_folder;
    }
}

CSoundEffect* SoundEffectMgr::CreateSoundEffect(const SoundKey& key) {
    if (key.number <= 0) {
        return nullptr;
    }
    // Numbers count from 1 but the records from 0, so number 1 reads record 0.
    const SoundRecord* record = m_list->GetData(ListKey{key.category, key.number - 1});
    if (record == nullptr || std::strcmp(record->FileName, SJIS("なし")) == 0) {
        return nullptr;
    }
    SoundMgr* sound = m_context != nullptr ? m_context->GetSoundMgr() : nullptr;
    const std::string path = SampleFolder() + record->FileName;
    SoundDesc desc{};
    // The name buffer has to hold the path and its terminator; a path exactly as long as the
    // buffer is refused, which keeps the copy of size + 1 bytes below within bounds.
    if (sound == nullptr || path.size() >= sizeof desc.name) {
        return nullptr;
    }
    std::memcpy(desc.name, path.c_str(), path.size() + 1);
    // Only kind 1 is a 3D sound; any other kind plays in 2D.
    if (record->Kind == kSound3D) {
        desc.kind = kSound3D;
        desc.minDistance = record->MinDistance;
        desc.maxDistance = record->MaxDistance;
    }
    // The list's 0.5 becomes 127, as 127.5 is rounded down.
    desc.volume = ListVolumeTo255(record->Volume);
    desc.loop = key.loop;
    desc.loopStart = 0;
    desc.loopEnd = -1;
    desc.unique = 0;
    CSound* sample = sound->CreateSound(desc);
    if (sample == nullptr) {
        return nullptr;
    }
    auto* effect = new CSoundEffect(key.category, key.number, sample);
    // The list now holds the handle, so a caller must not delete the pointer it gets.
    AddTail(effect);
    return effect;
}

void SoundEffectMgr::SetEnable(bool enable) {
    // Stored even when there is no sound manager, so IsEnabled reports the last request, not what
    // the manager did.
    m_enable = enable ? 1 : 0;
    if (SoundMgr* sound = m_context != nullptr ? m_context->GetSoundMgr() : nullptr; sound != nullptr) {
        sound->EnableSE(enable);
    }
}
