#pragma once
// A stream played from its file (music), read and decoded as it plays by the sound device's
// stream thread. Made by SoundMgr::CreateStreaming and given back with Release. Every
// object has a decoder of its own, so two objects of one file play independently.
#include "engine/core/RefObject.h"

#include <cstdint>

class SoundMgr;
struct AudioStream;

// Request record of SoundMgr::CreateStreaming.
struct StreamDesc {
    char name[260];
    int32_t volume;     // 0 to 255
    int32_t loopCount;  // 0 = play once, -1 = endless
    int32_t loopStart;  // in samples
    int32_t loopEnd;    // in samples; negative = to the end
    uint8_t unique;
};

class CStreaming : public CRefObject {
public:
    int32_t Release() override;
    ~CStreaming() override;

    bool Play();
    void Stop();
    void SetVolume(int32_t volume);
    void ChangeLoop(int32_t loopCount, int32_t start, int32_t end);
    void DisableLoop();
    bool IsPlaying();

    const char* GetName() const { return m_name; }
    int32_t GetLoopCount() const { return m_loopCount; }
    int32_t GetLoopStart() const { return m_loopStart; }
    int32_t GetLoopEnd() const { return m_loopEnd; }
    int32_t GetChannel() const { return m_channel; }
    bool HasStream() const { return m_stream != nullptr; }

private:
    friend class SoundMgr;
    explicit CStreaming(SoundMgr* mgr);

    bool Load(const StreamDesc& desc);
    // Stops and closes the stream.
    void FreeStream();

    SoundMgr* m_mgr;
    char m_name[260] = {};
    uint8_t m_unique = 0;
    int32_t m_volume = 0;
    int32_t m_loopCount = 0;
    int32_t m_loopStart = 0;
    int32_t m_loopEnd = 0;
    int32_t m_channel = -1;
    AudioStream* m_stream = nullptr;
};
