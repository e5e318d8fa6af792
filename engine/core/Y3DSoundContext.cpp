/*
 * Owns the SoundMgr from Initialize to Release, which the destructor also calls, and ignores
 * window messages.
 */
#include "engine/core/Y3DSoundContext.h"

#include "engine/core/DebugLog.h"
#include "engine/core/SoundMgr.h"

CY3DSoundContext::~CY3DSoundContext()
{
    Release();
}

LRESULT CY3DSoundContext::OnMessage(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

bool CY3DSoundContext::Initialize(const CSoundSettings& settings)
{
    DebugPrint("\n============================================== Initialize SoundContext");
    // A repeated Initialize keeps the existing manager and only passes it the new settings.
    if (!m_soundMgr)
        m_soundMgr = new SoundMgr(this);
    m_soundMgr->Initialize(settings);
    m_reserved = settings.reserved;
    return true;
}

bool CY3DSoundContext::Release()
{
    DebugPrint("\n============================================== Destroy SoundContext");
    delete m_soundMgr;
    // The null pointer lets the destructor release again without a double delete, and lets
    // Initialize create a new manager.
    m_soundMgr = nullptr;
    DebugPrint("\nCY3DSoundContext::Release サウンドデバイス解放完了\n");
    return true;
}
