#pragma once
// The game's sound device: creates, starts and at the end destroys the one SoundMgr.
// It is a message hook that consumes nothing and is never registered.
#include "engine/core/MsgHook.h"
#include "engine/core/SoundContext.h"
#include "engine/core/SoundSettings.h"

#include <cstdint>

class SoundMgr;

class CY3DSoundContext : public CMsgHook, public CSoundContext {
public:
    CY3DSoundContext() = default;
    ~CY3DSoundContext() override;
    CY3DSoundContext(const CY3DSoundContext&) = delete;
    CY3DSoundContext& operator=(const CY3DSoundContext&) = delete;

    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsSoundContext() const override { return true; }

    // Creates and starts the manager. True even when no sound device could start.
    bool Initialize(const CSoundSettings& settings);
    // Deletes the manager; safe to call again.
    bool Release();
    SoundMgr* GetSoundMgr() const { return m_soundMgr; }
    int32_t GetReserved() const { return m_reserved; }

private:
    SoundMgr* m_soundMgr = nullptr;
    int32_t m_reserved = 0;
};
