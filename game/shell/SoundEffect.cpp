/*
 * Forwards playing, volume, loop and position calls to one CSound, adding no state of its own
 * beyond the category and number it was made from. Channel numbers pass through unchanged in both
 * directions, so the handle does not remember which channels it started; the caller has to keep
 * them.
 */
#include "game/shell/SoundEffect.h"

#include "engine/core/Sound.h"

// The sample must not be null, as no method tests it. The handle takes over one reference from the
// caller.
CSoundEffect::CSoundEffect(int32_t category, int32_t number, CSound* sample)
    : m_category(category), m_number(number), m_sample(sample) {}

CSoundEffect::~CSoundEffect() {
    // Gives back the reference taken in the constructor; pointers from GetSample should not be
    // relied on after this.
    m_sample->Release();
}

int32_t CSoundEffect::Play(int32_t channel) {
    return m_sample->Play(channel);
}

int32_t CSoundEffect::PlayVolume(int32_t channel, int32_t volume) {
    return m_sample->PlayVolume(channel, volume);
}

int32_t CSoundEffect::Play3D(int32_t channel, const CVector3& position) {
    return m_sample->Play3D(channel, position);
}

int32_t CSoundEffect::Play3DVelocity(int32_t channel, const CVector3& position, const CVector3& velocity) {
    return m_sample->Play3DVelocity(channel, position, velocity);
}

void CSoundEffect::Stop(int32_t channel) {
    m_sample->Stop(channel);
}

void CSoundEffect::SetVolumeScale(int32_t channel, float factor) {
    m_sample->SetVolumeScale(channel, factor);
}

void CSoundEffect::SetVolume(int32_t channel, int32_t volume) {
    m_sample->SetVolume(channel, volume);
}

// Takes no channel, unlike the other setters: the change is asked of the sample as a whole.
void CSoundEffect::ChangeLoop(int32_t loop, int32_t start, int32_t end) {
    m_sample->ChangeLoop(loop, start, end);
}

void CSoundEffect::SetFrequency(int32_t channel, int32_t hz) {
    m_sample->SetFrequency(channel, hz);
}

void CSoundEffect::SetPosition(int32_t channel, const CVector3& position) {
    m_sample->SetPosition(channel, position);
}

void CSoundEffect::SetPositionVelocity(int32_t channel, const CVector3& position, const CVector3& velocity) {
    m_sample->SetPositionVelocity(channel, position, velocity);
}

bool CSoundEffect::IsPlaying(int32_t channel) {
    return m_sample->IsPlaying(channel);
}
