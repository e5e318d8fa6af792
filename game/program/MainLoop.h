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

// The game's procedure around the loop, in its fixed order: the render and the sound contexts
// must come up or the procedure ends without the menus; input and text entry may fail; a game
// flow that cannot open its first screen ends the procedure without the loop.
struct GameProcedureSteps {
    std::function<void()> prepare;  // main application, start-up log, math tables, message filter hooked
    std::function<bool()> initRender;
    std::function<bool()> initSound;
    std::function<void()> initInput;
    std::function<void()> initIme;
    std::function<bool()> initFlow;  // the game flow opens the menus
    std::function<void()> loop;
    std::function<void()> finish;  // math tables, message filter unhooked, game flow released
};

enum class GameProcedureEnd {
    NoContexts,     // the render or the sound context did not come up
    NoFirstScreen,  // the game flow could not open its first screen
    Ran,            // the loop ran
};

GameProcedureEnd RunGameProcedure(const GameProcedureSteps& steps);
