#pragma once
// A playable piece of music of the music list: a handle over one stream of the sound manager.
// Made by BgmMgr::CreateBgm; a handle whose file could not be opened plays nothing.
#include "engine/core/RefObject.h"

#include <cstdint>

class CStreaming;

class CBgm : public CRefObject {
public:
    CBgm(int32_t section, int32_t index, CStreaming* stream);
    // Releases the stream, which ends the music.
    ~CBgm() override;

    bool Play();
    void Stop();
    void SetVolume(int32_t volume);
    void ChangeLoop(int32_t loopCount, int32_t start, int32_t end);
    void DisableLoop();
    bool IsPlaying();

    int32_t GetSection() const { return m_section; }
    int32_t GetIndex() const { return m_index; }
    // Null when the file could not be opened.
    CStreaming* GetStream() const { return m_stream; }

private:
    int32_t m_section = -1;
    int32_t m_index = -1;
    CStreaming* m_stream;
};
