#include "engine/render/Show.h"

#include <cstring>
#include <utility>

#include "engine/core/DebugLog.h"
#include "engine/core/SoundMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/audio/AudioDevice.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/time/Clock.h"
#include "platform/video/MovieDecoder.h"

using namespace gfx;

CShow::CShow(CY3DVisualContext* context, SoundMgr* sound)
    : m_context(context),
      m_soundMgr(sound),
      m_frame(std::make_unique<MovieFrame>()),
      m_next(std::make_unique<MovieFrame>()) {
    DebugPrint("%s", "\n============================================== Initialize CShow");
}

CShow::~CShow() {
    DebugPrint("%s", "\n============================================== Destroy CShow");
    StopSound();
    if (m_context && m_context->GetScreenOverlay() == this) m_context->SetScreenOverlay(nullptr);
    if (m_texture) m_texture->Release();
}

bool CShow::Create() {
    m_created = m_context != nullptr;
    return m_created;
}

bool CShow::Play(const char* path, HWND owner) {
    // The picture is drawn over the render context's whole screen, which covers the owner.
    (void)owner;
    if (!m_created || !path || !OpenMovie(path) || !CreatePicture()) return false;
    StartSound();
    m_startMs = platform::CurrentClock().TimeGetTime();
    m_frameNumber = 1;
    m_playing = m_running = true;
    m_context->SetScreenOverlay(this);
    return true;
}

bool CShow::Stop() {
    if (!m_playing) return false;
    if (m_running) {
        Advance();  // the picture due now stays on screen
        m_running = false;
    }
    StopSound();
    return true;
}

// Opens the file, checks that it decodes and takes its first picture. A movie already playing
// is replaced.
bool CShow::OpenMovie(const char* path) {
    const auto file = platform::ResolveGamePath(path, platform::PathUse::Read);
    if (!file) return false;
    auto decoder = std::make_unique<CMovieDecoder>(*file);
    MovieFrame first;
    if (!decoder->IsOpen() || !decoder->ReadFrame(first)) return false;
    StopSound();
    m_file = *file;
    m_decoder = std::move(decoder);
    *m_frame = std::move(first);
    m_hasNext = false;
    m_pictureDirty = true;
    m_playing = m_running = false;
    return true;
}

bool CShow::CreatePicture() {
    if (m_texture && m_texture->GetImageWidth() == m_frame->width && m_texture->GetImageHeight() == m_frame->height)
        return true;
    if (m_texture) m_texture->Release();
    m_texture = new CTexture(m_context);
    if (m_texture->CreateBlankARGB("CShow", m_frame->width, m_frame->height, true) &&
        m_texture->GetImageWidth() == m_frame->width && m_texture->GetImageHeight() == m_frame->height)
        return true;
    m_texture->Release();
    m_texture = nullptr;
    return false;
}

// The sound track plays as a stream of its own, read from the movie's file and decoded as it
// plays; without a running device, or without a sound track, the movie is silent.
void CShow::StartSound() {
    CAudioDevice* device = m_soundMgr ? m_soundMgr->GetDevice() : nullptr;
    if (!device || !device->IsInitialized()) return;
    m_stream = device->StreamOpenFile(m_file, kAudioNormal | kAudioLoopOff | kAudioMovieSound);
    if (m_stream && device->StreamPlay(kAudioFree, m_stream, false) < 0) StopSound();
}

void CShow::StopSound() {
    CAudioDevice* device = m_soundMgr ? m_soundMgr->GetDevice() : nullptr;
    if (m_stream && device && device->IsInitialized()) {
        device->StreamStop(m_stream);
        device->StreamClose(m_stream);
    }
    m_stream = nullptr;
}

// Moves to the last picture whose time has come; at the end the last picture stays.
void CShow::Advance() {
    if (!m_running || !m_decoder) return;
    const int64_t elapsed = int64_t(uint32_t(platform::CurrentClock().TimeGetTime() - m_startMs));
    for (;;) {
        if (!m_hasNext && !(m_hasNext = m_decoder->ReadFrame(*m_next))) return;
        if (m_next->timeMs > elapsed) return;
        std::swap(m_frame, m_next);
        m_hasNext = false;
        m_pictureDirty = true;
        ++m_frameNumber;
    }
}

void CShow::UploadPicture() {
    void* bits = nullptr;
    int32_t pitch = 0;
    if (!m_pictureDirty || !m_texture->Lock(&bits, &pitch)) return;
    // A picture larger than the device's largest texture was given a smaller texture: it is
    // shrunk into it, each texel the picture's pixel under it.
    const int32_t width = m_texture->GetWidth(), height = m_texture->GetHeight();
    const MovieFrame& frame = *m_frame;
    for (int32_t y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + size_t(y) * size_t(pitch));
        const uint32_t* in = frame.pixels.data() + size_t(int64_t(y) * frame.height / height) * size_t(frame.width);
        if (width == frame.width)
            std::memcpy(out, in, size_t(width) * 4);
        else
            for (int32_t x = 0; x < width; ++x) out[x] = in[int64_t(x) * frame.width / width];
    }
    m_texture->Unlock();
    m_texture->UpdateFromBackup();
    m_pictureDirty = false;
}

void CShow::DrawOverlay() {
    if (!m_playing || !m_texture) return;
    Advance();
    UploadPicture();
    m_context->Begin2D(1);
    m_context->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    m_context->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_context->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_context->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_context->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_context->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_context->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_context->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    const RECT screen{0, 0, int32_t(m_context->GetWidth()), int32_t(m_context->GetHeight())};
    const RECT source{0, 0, m_frame->width, m_frame->height};
    m_texture->DrawQuad(&screen, 0.0f, &source, 0xFFFFFFFF, 1);
    m_context->End2D();
}
