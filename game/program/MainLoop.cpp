/*
 * Drives the program through callbacks alone: the order of the steps is kept here, their content
 * by the caller.
 */
#include "game/program/MainLoop.h"

#include "engine/core/FrameRate.h"

long RunMainLoop(const MainLoopSteps& steps, CFrameRateInterface& pacer) {
    long frames = 0;
    while (steps.isRunning()) {
        steps.refreshInput();
        steps.update();
        // A late frame keeps its update but leaves out drawing.
        if (!pacer.IsSkip()) steps.render();
        pacer.Wait();
        ++frames;
    }
    return frames;
}

GameProcedureEnd RunGameProcedure(const GameProcedureSteps& steps) {
    steps.prepare();
    GameProcedureEnd end = GameProcedureEnd::NoContexts;
    // Without a render context the sound step is not even tried.
    if (steps.initRender() && steps.initSound()) {
        steps.initInput();
        steps.initIme();
        end = GameProcedureEnd::NoFirstScreen;
        if (steps.initFlow()) {
            steps.loop();
            end = GameProcedureEnd::Ran;
        }
    }
    // Runs on every path, so finish must cope with steps that were not reached.
    steps.finish();
    return end;
}
