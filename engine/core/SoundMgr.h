#pragma once
// The engine's gateway to the sound device: starts and stops it, and makes the samples
// (CSound) and streams (CStreaming) everything else plays. Created and owned by the sound
// context; used on the application thread only.
#include "engine/core/RefList.h"
#include "engine/core/Sound.h"
#include "engine/core/SoundSettings.h"
#include "engine/core/Streaming.h"
#include "engine/core/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>

class CAudioDevice;
class CY3DSoundContext;

class SoundMgr {
public:
    explicit SoundMgr(CY3DSoundContext* owner);
    virtual ~SoundMgr();
    SoundMgr(const SoundMgr&) = delete;
    SoundMgr& operator=(const SoundMgr&) = delete;

    // Starts the device. False (and silence) when it cannot start.
    bool Initialize(const CSoundSettings& settings);
    // Stops every channel, frees every sample and stream, then closes the device. The sound
    // objects still held stay alive but play nothing.
    void Destroy();
    bool Update();
    void SetListener(const CVector3& position, const CVector3& velocity, const CVector3& front,
                     const CVector3& top);
    void StopAll();
    void EnableSE(bool enable);
    void EnableStreaming(bool enable);

    CSound* CreateSound(const SoundDesc& desc);
    CStreaming* CreateStreaming(const StreamDesc& desc);

    bool IsSoundReady() const { return m_soundReady; }
    bool IsEffectsEnabled() const { return m_effectsEnabled; }
    bool IsStreamsEnabled() const { return m_streamsEnabled; }
    CY3DSoundContext* GetOwner() const { return m_owner; }
    const CSoundSettings& GetSettings() const { return m_settings; }
    CRefList& GetSounds() { return m_sounds; }
    CRefList& GetStreams() { return m_streams; }

    // The device, or null before Initialize.
    CAudioDevice* GetDevice() const { return m_device.get(); }
    // Copies a request's file name, terminated; returns it as UTF-8 for the log.
    static std::string CopyName(char (&dst)[260], const char (&src)[260]);
    // Object identity for the log.
    static unsigned LogId(const void* object);

private:
    void LogDrivers();
    CSound* FindShared(const char* name) const;

    CY3DSoundContext* m_owner;
    std::unique_ptr<CAudioDevice> m_device;
    CRefList m_sounds;
    CRefList m_streams;
    CSoundSettings m_settings{};
    bool m_initialized = false;
    bool m_soundReady = false;
    bool m_effectsEnabled = false;
    bool m_streamsEnabled = false;
};
