/*
 * Guards against a second running copy by taking a named lock at start-up. CheckDoubleStart tries
 * for the lock through Create, then either serves raise requests from later copies or turns to the
 * running one. A lock once taken stays held until Close, which Create and the destructor also
 * call.
 */
#include "engine/core/Mutex.h"

#include <algorithm>

#include "engine/core/RunningCopyFinder.h"
#include "platform/instance/InstanceLock.h"
#include "platform/instance/ModulePath.h"
#include "platform/window/NativeWindow.h"

CMutex::CMutex() = default;

CMutex::~CMutex() { Close(); }

int32_t CMutex::Create(const std::string& name) {
    Close();
    m_handle = std::make_unique<platform::InstanceLock>();
    switch (m_handle->Acquire(name)) {
    case platform::InstanceLock::Result::Acquired:
        return 0;
    case platform::InstanceLock::Result::HeldByOther:
        // The handle is kept here, since Wait needs it to block on the same lock.
        return 1;
    case platform::InstanceLock::Result::NotAFile:
        m_handle.reset();
        return 2;
    default:
        m_handle.reset();
        return 0;
    }
}

void CMutex::Wait() {
    if (m_handle) {
        m_handle->WaitAcquire();
    }
}

void CMutex::Close() {
    if (m_handle) {
        m_handle->Release();
        m_handle.reset();
    }
}

std::string CMutex::NameFromModulePath(const std::string& modulePath) {
    std::string name = modulePath;
    std::replace(name.begin(), name.end(), '\\', '?');
    return name;
}

bool CMutex::CheckDoubleStart(const std::string& name) {
    const std::string lockName = name.empty() ? NameFromModulePath(platform::GetModulePath()) : name;
    m_raised = false;
    if (Create(lockName) == 0) {
        // Create also returns 0 without a handle when no lock could be made; the program then
        // starts with no server.
        if (m_handle) {
            m_handle->StartRaiseServer([] { return platform::PostRaiseRequest(); });
        }
        return true;
    }
    CRunningCopyFinder finder;
    m_raised = !finder.Activate(lockName);
    return false;
}
