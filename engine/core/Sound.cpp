/*
 * Loads a sample for the sound manager, plays it on device channels and frees it with its last
 * user. Load reads and configures a new sample, while ShareFrom joins one already loaded; the
 * shareCount of their SoundSample decides in FreeSample when the handle goes back. The four Play
 * forms meet in Start, and the other channel methods go to the device directly. A null m_sample
 * marks a dead sound, for which these methods do nothing.
 */
#include "engine/core/Sound.h"

#include "engine/core/DebugLog.h"
#include "engine/core/SoundErrorText.h"
#include "engine/core/SoundVector.h"
#include "engine/core/SoundMgr.h"
#include "platform/audio/AudioDevice.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

#include <cstring>
#include <string>

namespace {

std::string LogName(const char* name)
{
    return platform::Cp932ToUtf8(name);
}

} // namespace

CSound::CSound(SoundMgr* mgr) : m_mgr(mgr) {}

CSound::~CSound()
{
    FreeSample();
}

int32_t CSound::Release()
{
    // Name and count are taken before the base Release, which may delete this object. A count of 2
    // logs 1; a count of 1 logs 0 and the extra line.
    std::string name = LogName(m_name);
    int32_t count = GetRefCount() - 1;
    DebugPrint("● ReleaseSound / ID [0x%08X] (%s) (%d)", SoundMgr::LogId(this), name.c_str(),
               count);
    if (count == 0)
        DebugPrint("  ● ReleaseSound / ID [0x%08X] (%s)", SoundMgr::LogId(this), name.c_str());
    return CRefObject::Release();
}

// line must hold two %s, for the name and then the error text. The constant false lets Load return
// this call directly.
bool CSound::LoadFailed(const char* line, int32_t error)
{
    DebugPrint(line, LogName(m_name).c_str(), SOUND_GetErrorText(error));
    return false;
}

bool CSound::Load(const SoundDesc& desc)
{
    SoundMgr::CopyName(m_name, desc.name);
    m_unique = desc.unique;
    m_kind = desc.kind;
    m_volume = desc.volume;
    m_loop = desc.loop;
    m_loopStart = desc.loopStart;
    m_loopEnd = desc.loopEnd;
    m_reserved = desc.reserved;
    m_minDistance = desc.minDistance;
    m_maxDistance = desc.maxDistance;
    // The record exists before the first check that can fail. A failed load leaves it with no
    // handle and a shareCount of 0; the destructor then counts to -1 and deletes just the record.
    m_sample = new SoundSample;

    CAudioDevice* device = m_mgr->GetDevice();
    const char* loadLine = "LoadSoundData FSOUND_Sample_Load エラー(%s)(%s)";
    if (!device || !device->IsInitialized())
        return LoadFailed(loadLine, kAudioErrUninitialized);
    // The sample is decoded as its file is read: only the decoded sound is held.
    const auto path = platform::ResolveGamePath(m_name, platform::PathUse::Read);
    if (!path)
        return LoadFailed(loadLine, kAudioErrFileNotFound);
    unsigned mode = m_kind == 1 ? kAudioHw3D : kAudioHw2D;
    AudioSample* handle = device->SampleLoadFile(kAudioFree, *path, mode);
    if (!handle)
        return LoadFailed(loadLine, device->GetError());
    m_sample->handle = handle;

    if (m_kind == 1)
        device->SampleSetMinMaxDistance(handle, m_minDistance, m_maxDistance);
    if (m_loop) {
        if (m_loopStart < 0)
            m_loopStart = 0;
        // A negative end becomes the last sample: a length of 1000 gives 999.
        if (m_loopEnd < 0)
            m_loopEnd = static_cast<int32_t>(device->SampleGetLength(handle)) - 1;
        const char* failLine = nullptr;
        if (!device->SampleSetLoopPoints(handle, m_loopStart, m_loopEnd))
            failLine = "LoadSoundData FSOUND_Sample_SetLoopPoints エラー(%s)(%s)";
        else if (!device->SampleSetMode(handle, kAudioLoopNormal))
            failLine = "LoadSoundData FSOUND_Sample_SetLoopMode エラー(%s)(%s)";
        if (failLine) {
            // The error is read before SampleFree, a further device call that could replace it.
            int32_t error = device->GetError();
            device->SampleFree(handle);
            // Cleared so that FreeSample does not free the handle again.
            m_sample->handle = nullptr;
            return LoadFailed(failLine, error);
        }
    }
    m_sample->shareCount = 1;
    return true;
}

// Takes the loaded sound's current settings, including its volume, in place of those in the new
// request. other must still have its sample, which SoundMgr::FindShared checks.
void CSound::ShareFrom(const CSound& other)
{
    std::memcpy(m_name, other.m_name, sizeof m_name);
    m_unique = other.m_unique;
    m_kind = other.m_kind;
    m_volume = other.m_volume;
    m_loop = other.m_loop;
    m_loopStart = other.m_loopStart;
    m_loopEnd = other.m_loopEnd;
    m_reserved = other.m_reserved;
    m_minDistance = other.m_minDistance;
    m_maxDistance = other.m_maxDistance;
    m_sample = other.m_sample;
    ++m_sample->shareCount;
}

void CSound::FreeSample()
{
    SoundSample* sample = m_sample;
    if (!sample)
        return;
    // Cleared first, so a second call, such as the destructor's after SoundMgr::Destroy, returns
    // early and the share is dropped once.
    m_sample = nullptr;
    // With two sharers the first call goes from 2 to 1 and keeps the handle; the second reaches 0
    // and frees it.
    if (--sample->shareCount > 0)
        return;
    if (sample->handle) {
        m_mgr->GetDevice()->SampleFree(sample->handle);
        DebugPrint("WAVEデータ解放(%s)", LogName(m_name).c_str());
    }
    delete sample;
}

// ---- playing ----

int32_t CSound::Start(int32_t channel, int32_t volume, const CVector3* position,
                      const CVector3* velocity, const char* failLine)
{
    // m_sample is tested first: a sound silenced by SoundMgr::Destroy returns here without
    // touching m_mgr.
    if (!m_sample || !m_mgr->IsSoundReady() || !m_mgr->IsEffectsEnabled())
        return -1;
    CAudioDevice* device = m_mgr->GetDevice();
    // Starts paused, so that position and volume are set before anything is heard.
    int32_t played = device->PlaySoundEx(channel, m_sample->handle, true);
    if (played < 0) {
        DebugPrint(failLine, LogName(m_name).c_str());
        return played;
    }
    if (position) {
        AudioVector p = ToAudio(*position);
        AudioVector v = velocity ? ToAudio(*velocity) : AudioVector{0, 0, 0};
        device->Set3DAttributes(played, &p, &v);
    }
    device->SetVolume(played, volume);
    device->SetPaused(played, false);
    return played;
}

int32_t CSound::Play(int32_t channel)
{
    return Start(channel, m_volume, nullptr, nullptr, "Play 空きチャンネルがない(%s)");
}

int32_t CSound::PlayVolume(int32_t channel, int32_t volume)
{
    return Start(channel, volume, nullptr, nullptr, "Play 空きチャンネルがない(%s)");
}

int32_t CSound::Play3D(int32_t channel, const CVector3& position)
{
    return Start(channel, m_volume, &position, nullptr, "Play3D 空きチャンネルがない(%s)");
}

int32_t CSound::Play3DVelocity(int32_t channel, const CVector3& position,
                               const CVector3& velocity)
{
    return Start(channel, m_volume, &position, &velocity, "Play3D 空きチャンネルがない(%s)");
}

// Gives 0 when the device did not stop the channel or the sound is dead. The channel is not
// checked against this sound, so the caller must pass one that a Play form returned.
int32_t CSound::Stop(int32_t channel)
{
    if (!m_sample)
        return 0;
    return m_mgr->GetDevice()->StopSound(channel) ? 1 : 0;
}

// Scales the sound's own volume and drops the fraction: 75 with 0.5 gives 37. m_volume stays as it
// is, so repeated calls do not add up.
void CSound::SetVolumeScale(int32_t channel, float factor)
{
    if (m_sample)
        m_mgr->GetDevice()->SetVolume(channel, static_cast<int32_t>(m_volume * factor));
}

void CSound::SetVolume(int32_t channel, int32_t volume)
{
    if (m_sample)
        m_mgr->GetDevice()->SetVolume(channel, volume);
}

void CSound::SetFrequency(int32_t channel, int32_t hz)
{
    if (m_sample)
        m_mgr->GetDevice()->SetFrequency(channel, hz);
}

void CSound::SetPosition(int32_t channel, const CVector3& position)
{
    if (!m_sample)
        return;
    AudioVector p = ToAudio(position);
    // The zero velocity replaces whatever was set on the channel before.
    AudioVector v{0, 0, 0};
    m_mgr->GetDevice()->Set3DAttributes(channel, &p, &v);
}

void CSound::SetPositionVelocity(int32_t channel, const CVector3& position,
                                 const CVector3& velocity)
{
    if (!m_sample)
        return;
    AudioVector p = ToAudio(position);
    AudioVector v = ToAudio(velocity);
    m_mgr->GetDevice()->Set3DAttributes(channel, &p, &v);
}

bool CSound::IsPlaying(int32_t channel)
{
    return m_sample && m_mgr->GetDevice()->IsPlaying(channel);
}

// The change applies to the shared sample, so every copy of it loops alike.
void CSound::ChangeLoop(int32_t loop, int32_t start, int32_t end)
{
    if (!m_sample)
        return;
    CAudioDevice* device = m_mgr->GetDevice();
    AudioSample* handle = m_sample->handle;
    // Only this object's fields follow the change; other sharers keep their old values. The fields
    // stay changed even when the device refuses.
    m_loop = loop;
    m_loopStart = start < 0 ? 0 : start;
    m_loopEnd = end < 0 ? static_cast<int32_t>(device->SampleGetLength(handle)) : end;
    if (loop > 0) {
        // Points go first: if they are refused, the mode is left as it was.
        if (!device->SampleSetLoopPoints(handle, m_loopStart, m_loopEnd)) {
            DebugPrint("ChangeLoop FSOUND_Sample_SetLoopPoints エラー(%s)",
                       SOUND_GetErrorText(device->GetError()));
            return;
        }
        if (!device->SampleSetMode(handle, kAudioLoopNormal))
            DebugPrint("ChangeLoop FSOUND_Sample_SetMode エラー(%s)",
                       SOUND_GetErrorText(device->GetError()));
    } else if (!device->SampleSetMode(handle, kAudioLoopOff)) {
        DebugPrint("ChangeLoop FSOUND_Sample_SetMode エラー(%s)",
                   SOUND_GetErrorText(device->GetError()));
    }
}
