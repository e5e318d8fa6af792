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

bool RunGameProcedure(const GameProcedureSteps& steps) {
    steps.prepare();
    const bool started = steps.initRender() && steps.initSound();
    if (started) {
        steps.initInput();
        steps.initIme();
        steps.initFlow();
        steps.loop();
    }
    steps.finish();
    return started;
}
