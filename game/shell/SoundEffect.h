#pragma once
// A sound effect of the sound-effect list: a handle over one sample of the sound manager.
// Every playing operation works on a channel that Play or Play3D returned, so one handle can
// sound several times at once. Made by SoundEffectMgr::CreateSoundEffect.
#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"

#include <cstdint>

class CSound;

class CSoundEffect : public CRefObject {
public:
    CSoundEffect(int32_t category, int32_t number, CSound* sample);
    // Releases the sample.
    ~CSoundEffect() override;

    // The channel used, or -1 when nothing plays (sound effects off, no free channel).
    int32_t Play(int32_t channel);
    int32_t PlayVolume(int32_t channel, int32_t volume);
    int32_t Play3D(int32_t channel, const CVector3& position);
    int32_t Play3DVelocity(int32_t channel, const CVector3& position, const CVector3& velocity);
    void Stop(int32_t channel);
    // The channel's volume becomes the sample's volume times factor.
    void SetVolumeScale(int32_t channel, float factor);
    void SetVolume(int32_t channel, int32_t volume);
    void ChangeLoop(int32_t loop, int32_t start, int32_t end);
    void SetFrequency(int32_t channel, int32_t hz);
    void SetPosition(int32_t channel, const CVector3& position);
    void SetPositionVelocity(int32_t channel, const CVector3& position, const CVector3& velocity);
    bool IsPlaying(int32_t channel);

    int32_t GetCategory() const { return m_category; }
    int32_t GetNumber() const { return m_number; }
    CSound* GetSample() const { return m_sample; }

private:
    int32_t m_category = -1;
    int32_t m_number = 0;
    CSound* m_sample;
};
