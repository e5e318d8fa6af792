#pragma once
// Turns entries of the sound-effect list (Data\SOUND\効果音リスト.dat) into sound-effect
// handles over samples of the sound context's manager, from the "44K" or "22K" sample folder
// by the quality setting. The manager is the list of the handles it made and releases them all
// when it goes.
#include "engine/core/RefList.h"
#include "game/shell/SoundEffect.h"

#include <cstdint>
#include <memory>
#include <string>

class CSoundData;
class CY3DSoundContext;

// A sound of the list: category (its section), number from 1 (0 or below: no sound), and the
// loop value handed to the sample.
struct SoundKey {
    int32_t category;
    int32_t number;
    int32_t loop;
};

class SoundEffectMgr : public CRefList {
public:
    // quality: 0 the "44K" folder, 1 the "22K" folder, other values the sound folder itself.
    SoundEffectMgr(CY3DSoundContext* context, int32_t quality, const char* folder);
    ~SoundEffectMgr();

    // Null for a number below 1, a sound the list does not have or marks "なし", or a sample
    // file that cannot be loaded.
    CSoundEffect* CreateSoundEffect(const SoundKey& key);
    // Sound effects on or off for the whole sound manager.
    void SetEnable(bool enable);
    bool IsEnabled() const { return m_enable != 0; }

private:
    std::string SampleFolder() const;

    CY3DSoundContext* m_context;
    int32_t m_quality;
    std::string m_folder;  // the program folder followed by "\Data\SOUND\"
    std::unique_ptr<CSoundData> m_list;
    uint8_t m_enable = 0;
};
