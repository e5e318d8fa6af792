#pragma once
// One pass of the game's main loop per frame: pump (IsRunning), input refresh, update, a
// render unless the pacer asks to skip the frame, then the pacing wait.
#include <functional>

class CFrameRateInterface;

struct MainLoopSteps {
    std::function<bool()> isRunning;  // pumps the messages; false once the thread is to stop
    std::function<void()> refreshInput;
    std::function<void()> update;
    std::function<void()> render;
};

// Runs until isRunning reports false; returns the number of frames run.
long RunMainLoop(const MainLoopSteps& steps, CFrameRateInterface& pacer);
