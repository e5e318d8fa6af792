/*
 * Ties a program's main loop to the application of the thread it runs on. Start fetches that
 * application and keeps it in m_application; the other calls forward to it unchecked, so they need
 * Start to have found one first.
 */
#include "engine/core/AppMain.h"

#include "engine/core/AppInterface.h"
#include "engine/core/AppManager.h"
#include "engine/core/StopWatch.h"
#include "engine/core/Thread.h"

namespace {

constexpr int32_t kWaitStepMs = 10;

}  // namespace

CAppMain::CAppMain() { CAppManager::GetInstance()->SetTask(this); }

CAppMain::~CAppMain() { CAppManager::GetInstance()->RemoveTask(this); }

void CAppMain::Start() {
    m_application = CAppManager::GetInstance()->GetApplication();
    Run();
}

void CAppMain::Wait(uint32_t milliseconds) {
    CStopWatch watch;
    watch.Start();
    if (!IsRunning()) {
        return;
    }
    // The clock is read only between sleeps, so the wait overshoots: Wait(25) sleeps at about 0,
    // 10 and 20 ms and returns near 30.
    while (watch.GetTime() < milliseconds) {
        GetApplication()->GetThread()->Sleep(kWaitStepMs);
        if (!IsRunning()) {
            return;
        }
    }
}

void CAppMain::Interrupt() { m_application->Interrupt(); }

CAppInterface* CAppMain::GetApplication() { return m_application; }

bool CAppMain::IsRunning() { return m_application->Pump(); }

bool CAppMain::IsMain() { return m_application->IsMain(); }

void CAppMain::SetMain(bool isMain) { m_application->SetMain(isMain); }
