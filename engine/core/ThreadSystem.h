#pragma once
// The process frame of the engine. The program builds one AppInitializer at its start: it
// publishes the start-up parameters, switches the engine into multithreaded mode and runs the
// start hooks. Its destruction waits until every registered thread has ended, leaves
// multithreaded mode and runs the exit hooks.
#include <cstdint>

#include "engine/core/Hook.h"

class AppInitializer {
public:
    // instance and previousInstance are opaque program handles (null where there are none).
    AppInitializer(void* instance, void* previousInstance, const char* commandLine, int32_t showCommand);
    AppInitializer(const AppInitializer&) = delete;
    AppInitializer& operator=(const AppInitializer&) = delete;
    ~AppInitializer();

    // The living AppInitializer, or null.
    static AppInitializer* GetInstance();

    void* GetProgramInstance() const { return m_instance; }
    void* GetPreviousInstance() const { return m_previousInstance; }
    const char* GetCommandLine() const { return m_commandLine; }
    int32_t GetShowCommand() const { return m_showCommand; }

private:
    void* m_instance;
    void* m_previousInstance;
    const char* m_commandLine;
    int32_t m_showCommand;
};

// Set while an AppInitializer exists.
bool IsMultiThreaded();

// Hooks run in registration order; the thread system owns them from then on.
void AddStartHook(CHook* hook);
void AddExitHook(CHook* hook);
