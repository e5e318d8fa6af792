/*
 * Runs the audio device and makes the sounds and streams played on it. Initialize sets up the
 * device and raises four state flags; Destroy lowers them, frees the handles and closes the
 * device. CreateSound and CreateStreaming put each new object in a list, which Destroy walks to
 * silence them all. An object leaves its list by itself when its last reference goes.
 */
#include "engine/core/SoundMgr.h"

#include "engine/core/DebugLog.h"
#include "engine/core/SoundErrorText.h"
#include "engine/core/SoundVector.h"
#include "platform/audio/AudioDevice.h"
#include "platform/encoding/Encoding.h"

#include <cstring>

namespace {

// A kind outside 0 to 3 is passed on to the device as -1.
int MapOutput(int32_t kind)
{
    switch (kind) {
    case 0: return kAudioOutputNoSound;
    case 1: return kAudioOutputDSound;
    case 2: return kAudioOutputWinMM;
    case 3: return kAudioOutputA3D;
    default: return -1;
    }
}

const char* OutputLine(int output)
{
    switch (output) {
    case kAudioOutputNoSound: return "FSOUND_SetOutput (No Sound) Complete.";
    case kAudioOutputWinMM: return "FSOUND_SetOutput (Windows Multimedia Waveout) Complete.";
    case kAudioOutputDSound: return "FSOUND_SetOutput (Direct Sound) Complete.";
    default: return "FSOUND_SetOutput (A3D) Complete.";
    }
}

} // namespace

SoundMgr::SoundMgr(CY3DSoundContext* owner) : m_owner(owner) {}

// The lists then release the sounds and streams left in them.
SoundMgr::~SoundMgr()
{
    // The device is declared before the lists, so it is destroyed after them and is still there
    // while they release their objects.
    Destroy();
}

unsigned SoundMgr::LogId(const void* object)
{
    // Keeps the low 32 bits to fit %08X, so on a 64-bit build it is a label, not a pointer.
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(object));
}

std::string SoundMgr::CopyName(char (&dst)[260], const char (&src)[260])
{
    std::memcpy(dst, src, sizeof dst);
    // A name that fills all 260 bytes loses its last one to the terminator.
    dst[sizeof dst - 1] = '\0';
    return platform::Cp932ToUtf8(dst);
}

void SoundMgr::LogDrivers()
{
    DebugPrint("＜＜ Driver リスト ＞＞");
    int count = m_device->GetNumDrivers();
    for (int i = 0; i < count; ++i)
        DebugPrint("  (%d) %s", i + 1, m_device->GetDriverName(i).c_str());
    int32_t driver = m_settings.driver;
    // With 2 drivers a setting of 5 becomes index 1, logged as 2 since the log counts from 1.
    if (driver >= count)
        driver = count - 1;
    m_device->SetDriver(driver);
    DebugPrint(" 選択ドライバ : %d (%s)", driver + 1, m_device->GetDriverName(driver).c_str());
}

bool SoundMgr::Initialize(const CSoundSettings& settings)
{
    DebugPrint("\n============================================== Initialize SoundMgr");
    // Lowered first, so that each early return leaves the manager silent.
    m_initialized = m_soundReady = m_effectsEnabled = m_streamsEnabled = false;
    m_settings = settings;
    DebugPrint("  ■ fmod初期化 開始");
    // A device from an earlier run or failed start is reused.
    if (!m_device)
        m_device = std::make_unique<CAudioDevice>();

    m_device->SetBufferSize(m_settings.mixBufferMs);
    m_device->StreamSetBufferSize(m_settings.streamBufferMs);
    if (!m_device->SetOutput(MapOutput(m_settings.output))) {
        DebugPrint("FSOUND_SetOutput Failed. Error!! (%s)\n",
                   SOUND_GetErrorText(m_device->GetError()));
        return false;
    }
    DebugPrint("%s", OutputLine(m_device->GetOutput()));
    LogDrivers();
    if (!m_device->Init(m_settings.mixRate, m_settings.maxChannels, 2)) {
        DebugPrint("FSOUND_Init Failed. Error!! (%s)\n", SOUND_GetErrorText(m_device->GetError()));
        return false;
    }
    m_device->SetSpeakerMode(m_settings.speakerMode == 1 ? kAudioSpeakerMono : kAudioSpeakerStereo);
    m_device->SetSFXMasterVolume(m_settings.sfxVolume);
    m_device->Set3DRolloffFactor(m_settings.rolloff);
    m_device->Set3DDistanceFactor(1.0f);
    // A factor of 0 turns the Doppler effect off, so velocities do not bend the pitch.
    m_device->Set3DDopplerFactor(0.0f);

    DebugPrint("  ■ fmod初期化 正常完了");
    m_initialized = m_soundReady = m_effectsEnabled = m_streamsEnabled = true;
    return true;
}

void SoundMgr::Destroy()
{
    // Makes a repeated call do nothing, as when the destructor follows an explicit Destroy.
    if (!m_initialized)
        return;
    DebugPrint("\n============================================== Destroy SoundMgr");
    m_initialized = m_soundReady = m_effectsEnabled = m_streamsEnabled = false;
    m_device->StopSound(kAudioAll);
    // Every handle goes back before the device closes; the objects stay, silent.
    for (CRefObject* o = m_sounds.GetHead(); o; o = o->GetNext())
        static_cast<CSound*>(o)->FreeSample();
    for (CRefObject* o = m_streams.GetHead(); o; o = o->GetNext())
        static_cast<CStreaming*>(o)->FreeStream();
    m_device->Close();
}

bool SoundMgr::Update()
{
    if (m_initialized)
        m_device->Update();
    return true;
}

void SoundMgr::SetListener(const CVector3& position, const CVector3& velocity,
                           const CVector3& front, const CVector3& top)
{
    if (!m_initialized)
        return;
    AudioVector p = ToAudio(position);
    AudioVector v = ToAudio(velocity);
    m_device->Set3DListenerAttributes(&p, &v, front.x, front.y, front.z, top.x, top.y, top.z);
}

void SoundMgr::StopAll()
{
    if (m_initialized)
        m_device->StopSound(kAudioAll);
}

void SoundMgr::EnableSE(bool enable)
{
    // Only new starts are refused; effects already playing run on, unlike streams in
    // EnableStreaming.
    m_effectsEnabled = enable;
}

void SoundMgr::EnableStreaming(bool enable)
{
    m_streamsEnabled = enable;
    if (enable)
        return;
    for (CRefObject* o = m_streams.GetHead(); o; o = o->GetNext())
        static_cast<CStreaming*>(o)->Stop();
}

CSound* SoundMgr::FindShared(const char* name) const
{
    for (CRefObject* o = m_sounds.GetHead(); o; o = o->GetNext()) {
        auto* sound = static_cast<CSound*>(o);
        // A sound silenced by Destroy has no sample and is skipped, so its file is loaded anew
        // after a restart. Names match byte for byte: "a.wav" and "A.wav" load separately.
        if (!sound->IsUnique() && sound->GetSample() && std::strcmp(sound->GetName(), name) == 0)
            return sound;
    }
    return nullptr;
}

CSound* SoundMgr::CreateSound(const SoundDesc& desc)
{
    char name[sizeof desc.name];
    std::string logName = CopyName(name, desc.name);
    DebugPrint("\n○ CreateSound / (%s) Start", logName.c_str());

    // A unique request loads its own copy, and FindShared passes over that copy later too.
    CSound* shared = desc.unique ? nullptr : FindShared(name);
    auto* sound = new CSound(this);
    if (shared) {
        sound->ShareFrom(*shared);
    } else if (!sound->Load(desc)) {
        // Deleted directly, as it is in no list yet; its destructor frees what Load left.
        delete sound;
        DebugPrint("○ CreateSound(%s) エラー\n", logName.c_str());
        return nullptr;
    }
    // The list adds no reference: the count stays 1, and a caller's Release deletes the sound,
    // which then unlinks itself.
    m_sounds.AddTail(sound);
    DebugPrint("○ CreateSound / ID [0x%08X] (%s) (%d) Finish\n", LogId(sound), logName.c_str(),
               sound->GetRefCount());
    return sound;
}

// Every request opens the file anew with a decoder of its own: two requests for one piece of
// music both play.
CStreaming* SoundMgr::CreateStreaming(const StreamDesc& desc)
{
    char name[sizeof desc.name];
    std::string logName = CopyName(name, desc.name);
    DebugPrint("\n○ CreateStreaming / (%s) Start", logName.c_str());

    auto* stream = new CStreaming(this);
    if (!stream->Load(desc)) {
        delete stream;
        DebugPrint("○ CreateStreaming(%s) エラー\n", logName.c_str());
        return nullptr;
    }
    // Reached only after a successful load, so the list never receives a stream that failed.
    m_streams.AddTail(stream);
    DebugPrint("○ CreateStreaming / ID [0x%08X] (%s) (%d) Finish\n", LogId(stream),
               logName.c_str(), stream->GetRefCount());
    return stream;
}
