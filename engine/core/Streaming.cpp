/*
 * Wraps one device stream opened from a game file. Load resolves the path, opens the stream and
 * applies the loop; Play starts it on a free channel and keeps the channel number for SetVolume
 * and IsPlaying, while Stop and the loop calls work on the stream itself. The stream pointer
 * decides what happens: while it is null, the playback methods return without touching the device.
 */
#include "engine/core/Streaming.h"

#include "engine/core/DebugLog.h"
#include "engine/core/SoundErrorText.h"
#include "engine/core/SoundMgr.h"
#include "platform/audio/AudioDevice.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

CStreaming::CStreaming(SoundMgr* mgr) : m_mgr(mgr) {}

CStreaming::~CStreaming()
{
    FreeStream();
}

int32_t CStreaming::Release()
{
    std::string name = platform::Cp932ToUtf8(m_name);
    // The count that will remain after this call, worked out before the base Release: a count of 1
    // logs 0 and the second line too.
    int32_t count = GetRefCount() - 1;
    DebugPrint("● ReleaseStreaming / ID [0x%08X] (%s) (%d)", SoundMgr::LogId(this), name.c_str(),
               count);
    if (count == 0)
        DebugPrint("  ● ReleaseStreaming / ID [0x%08X] (%s)", SoundMgr::LogId(this),
                   name.c_str());
    return CRefObject::Release();
}

bool CStreaming::Load(const StreamDesc& desc)
{
    SoundMgr::CopyName(m_name, desc.name);
    m_unique = desc.unique;
    m_volume = desc.volume;
    m_loopCount = desc.loopCount;
    m_loopStart = desc.loopStart;
    m_loopEnd = desc.loopEnd;

    // A file that cannot be opened fails without a log line.
    const auto path = platform::ResolveGamePath(m_name, platform::PathUse::Read);
    // The error_code overload returns false on a failed lookup instead of throwing.
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec))
        return false;
    CAudioDevice* device = m_mgr->GetDevice();
    // Any nonzero count, -1 included, opens the stream looping.
    unsigned mode = kAudioNormal | kAudioMpegAccurate |
                    (m_loopCount != 0 ? kAudioLoopNormal : kAudioLoopOff);
    // Reported when there is no initialised device to ask for its own error.
    int32_t error = kAudioErrUninitialized;
    if (device && device->IsInitialized()) {
        m_stream = device->StreamOpenFile(*path, mode);
        error = device->GetError();
    }
    if (!m_stream) {
        DebugPrint("CStreaming::Create FSOUND_Stream_OpenFile エラー(%s)(%s)",
                   platform::Cp932ToUtf8(m_name).c_str(), SOUND_GetErrorText(error));
        return false;
    }
    // A loop the device refuses is only logged; Load still succeeds.
    ChangeLoop(m_loopCount, m_loopStart, m_loopEnd);
    return true;
}

void CStreaming::FreeStream()
{
    if (m_stream) {
        CAudioDevice* device = m_mgr->GetDevice();
        device->StreamStop(m_stream);
        device->StreamClose(m_stream);
        m_stream = nullptr;
        DebugPrint("ストリーミングデータ解放(%s)", platform::Cp932ToUtf8(m_name).c_str());
    }
}

bool CStreaming::Play()
{
    if (!m_stream || !m_mgr->IsSoundReady() || !m_mgr->IsStreamsEnabled())
        return false;
    CAudioDevice* device = m_mgr->GetDevice();
    // Started paused, so that volume and pan are in place before anything is heard; the last call
    // lets it run.
    int32_t channel = device->StreamPlay(kAudioFree, m_stream, true);
    if (channel < 0) {
        DebugPrint("CStreaming::Play FSOUND_Stream_PlayEx エラー(%s)",
                   SOUND_GetErrorText(device->GetError()));
        return false;
    }
    m_channel = channel;
    device->SetVolume(channel, m_volume);
    device->SetPan(channel, kAudioStereoPan);
    device->SetPaused(channel, false);
    return true;
}

void CStreaming::Stop()
{
    if (m_stream)
        m_mgr->GetDevice()->StreamStop(m_stream);
}

void CStreaming::SetVolume(int32_t volume)
{
    if (m_stream)
        m_mgr->GetDevice()->SetVolume(m_channel, volume);
}

void CStreaming::ChangeLoop(int32_t loopCount, int32_t start, int32_t end)
{
    if (!m_stream)
        return;
    CAudioDevice* device = m_mgr->GetDevice();
    // Stored before the device is asked, so the getters give this loop even when the device
    // refuses it.
    m_loopCount = loopCount;
    m_loopStart = start < 0 ? 0 : start;
    // A negative end becomes the last sample: 44100 Hz and 2000 ms give 44100 * 2000 / 1000 - 1 =
    // 88199. The product is 64-bit because at 44100 Hz it passes the signed 32-bit limit after
    // about 48 seconds.
    if (end < 0) {
        int64_t rate = device->StreamGetFrequency(m_stream);
        int64_t lengthMs = device->StreamGetLengthMs(m_stream);
        end = static_cast<int32_t>(std::min<int64_t>(rate * lengthMs / 1000 - 1, INT32_MAX));
    }
    m_loopEnd = end;
    if (!device->StreamSetLoopPoints(m_stream, m_loopStart, m_loopEnd)) {
        DebugPrint("ChangeLoop FSOUND_Stream_SetLoopPoints エラー(%s)",
                   SOUND_GetErrorText(device->GetError()));
        return;
    }
    if (!device->StreamSetLoopCount(m_stream, loopCount)) {
        DebugPrint("ChangeLoop FSOUND_Stream_SetLoopCount エラー(%s)",
                   SOUND_GetErrorText(device->GetError()));
        return;
    }
    if (!device->StreamSetMode(m_stream, loopCount == 0 ? kAudioLoopOff : kAudioLoopNormal))
        DebugPrint("ChangeLoop FSOUND_Stream_SetMode エラー(%s)",
                   SOUND_GetErrorText(device->GetError()));
}

void CStreaming::DisableLoop()
{
    // Changes only the device mode; the stored loop count and points keep their values.
    if (m_stream && !m_mgr->GetDevice()->StreamSetMode(m_stream, kAudioLoopOff))
        DebugPrint("DisableLoop FSOUND_Stream_SetMode エラー(%s)",
                   SOUND_GetErrorText(m_mgr->GetDevice()->GetError()));
}

bool CStreaming::IsPlaying()
{
    return m_stream && m_mgr->GetDevice()->IsPlaying(m_channel);
}
