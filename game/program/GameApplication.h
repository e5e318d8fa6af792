#pragma once
// The game's application: describes the game window and runs the game main object as its
// main procedure on the application thread.
#include "engine/core/Application.h"
#include "engine/core/CountedPtr.h"

class CGameMain;

class CGameApplication : public CApplication {
public:
    CGameApplication();
    ~CGameApplication() override;
    void Main() override;
    bool SetupWindow(CWindowDesc& desc) override;
    bool OnCreate() override;
    bool OnExit() override;
    bool CanClose() override { return true; }

private:
    CCountedPtr<CGameMain> m_main;
};

// The program entry: single-instance check, the application thread, and the wait for it.
// Always 0.
int GameEntry(const char* commandLine);
