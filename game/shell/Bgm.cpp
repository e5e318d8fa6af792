/*
 * Passes each call on to its stream; with a null stream the calls do nothing, and Play and
 * IsPlaying answer false.
 */
#include "game/shell/Bgm.h"

#include "engine/core/Streaming.h"

// Adds no reference of its own although the destructor releases one, so the caller hands its
// reference over.
CBgm::CBgm(int32_t section, int32_t index, CStreaming* stream) : m_section(section), m_index(index), m_stream(stream) {}

CBgm::~CBgm() {
    if (m_stream != nullptr) {
        m_stream->Release();
    }
}

bool CBgm::Play() {
    return m_stream != nullptr && m_stream->Play();
}

void CBgm::Stop() {
    if (m_stream != nullptr) {
        m_stream->Stop();
    }
}

void CBgm::SetVolume(int32_t volume) {
    if (m_stream != nullptr) {
        m_stream->SetVolume(volume);
    }
}

void CBgm::ChangeLoop(int32_t loopCount, int32_t start, int32_t end) {
    if (m_stream != nullptr) {
        m_stream->ChangeLoop(loopCount, start, end);
    }
}

void CBgm::DisableLoop() {
    if (m_stream != nullptr) {
        m_stream->DisableLoop();
    }
}

bool CBgm::IsPlaying() {
    return m_stream != nullptr && m_stream->IsPlaying();
}
