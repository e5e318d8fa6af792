#pragma once
// A sample played on channels (sound effects, 2D or 3D). Samples of the same file are
// loaded once and shared by every CSound made from that load; each CSound keeps its own
// settings. Made by SoundMgr::CreateSound and given back with Release.
#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"

#include <cstdint>

class SoundMgr;
struct AudioSample;

// Request record of SoundMgr::CreateSound.
struct SoundDesc {
    char name[260];     // file path
    int32_t kind;       // 1 = 3D, any other value = 2D
    int32_t volume;     // 0 to 255
    float minDistance;  // 3D only
    float maxDistance;
    int32_t loop;       // non-zero = loop
    int32_t loopStart;  // in samples
    int32_t loopEnd;    // in samples; negative = to the end
    int32_t reserved;
    uint8_t unique;     // non-zero = always load a private copy
};

// One loaded sample and the number of CSound objects sharing it.
struct SoundSample {
    AudioSample* handle = nullptr;
    int32_t shareCount = 0;
};

class CSound : public CRefObject {
public:
    int32_t Release() override;
    ~CSound() override;

    // Channel arguments are channel handles; -1 asks for any free channel. The Play forms
    // return the channel used, or a negative value when nothing plays.
    int32_t Play(int32_t channel);
    int32_t PlayVolume(int32_t channel, int32_t volume);
    int32_t Play3D(int32_t channel, const CVector3& position);
    int32_t Play3DVelocity(int32_t channel, const CVector3& position, const CVector3& velocity);
    int32_t Stop(int32_t channel);
    void SetVolumeScale(int32_t channel, float factor);
    void SetVolume(int32_t channel, int32_t volume);
    void ChangeLoop(int32_t loop, int32_t start, int32_t end);
    void SetFrequency(int32_t channel, int32_t hz);
    void SetPosition(int32_t channel, const CVector3& position);
    void SetPositionVelocity(int32_t channel, const CVector3& position, const CVector3& velocity);
    bool IsPlaying(int32_t channel);

    const char* GetName() const { return m_name; }
    bool IsUnique() const { return m_unique != 0; }
    int32_t GetVolume() const { return m_volume; }
    int32_t GetLoop() const { return m_loop; }
    int32_t GetLoopStart() const { return m_loopStart; }
    int32_t GetLoopEnd() const { return m_loopEnd; }
    // The shared sample record; null once the sound is dead (load failed or shut down).
    const SoundSample* GetSample() const { return m_sample; }

private:
    friend class SoundMgr;
    explicit CSound(SoundMgr* mgr);

    bool Load(const SoundDesc& desc);
    void ShareFrom(const CSound& other);
    // Drops this object's share of the sample; the last share frees it.
    void FreeSample();
    int32_t Start(int32_t channel, int32_t volume, const CVector3* position,
                  const CVector3* velocity, const char* failLine);
    bool LoadFailed(const char* line, int32_t error);

    SoundMgr* m_mgr;
    char m_name[260] = {};
    uint8_t m_unique = 0;
    int32_t m_kind = 0;
    int32_t m_volume = 0;
    int32_t m_loop = 0;
    int32_t m_loopStart = 0;
    int32_t m_loopEnd = 0;
    int32_t m_reserved = 0;
    float m_minDistance = 0.0f;
    float m_maxDistance = 0.0f;
    SoundSample* m_sample = nullptr;
};
