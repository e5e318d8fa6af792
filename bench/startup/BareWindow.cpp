// bare_window: the least a game of ours does before its first frame, to time the game's start
// against (bench_startup). It starts SDL's video, audio and joystick parts, opens an 800x600
// OpenGL window with the game's frame buffer (8-bit colour, 24-bit depth, 8-bit stencil, double
// buffered), clears it, presents that one frame and quits. Exit status 0 once the frame was shown.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <string>

#include "apps/common/ReportOutput.h"
#include "apps/common/ShownText.h"
#include "apps/common/ToolOptions.h"
#include "platform/window/DisplayCheck.h"

namespace {

constexpr const char* kUsage =
    "usage: bare_window\n"
    "  opens an 800x600 OpenGL window, presents one cleared frame and quits (exit status 0 once\n"
    "  the frame was shown); the game's start is timed against it\n";

}  // namespace

int main(int argc, char** argv) {
    FailOnLostReport("bare_window");
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage)) return *end;
    if (argc > 1) {
        std::fprintf(stderr, "bare_window: unexpected argument %s\n", ShownText(argv[1]).c_str());
        std::fputs(kUsage, stderr);
        return 2;
    }
    // As the game: a window is shown on a screen a person sees, or refused in one line (no
    // display, or none that answers), unless SDL_VIDEODRIVER asks for a driver that draws nowhere.
    platform::RequireVisibleScreen();
    if (!platform::StartVideo()) {
        const std::string missing = platform::MissingDisplay();
        std::fprintf(stderr, "bare_window: %s\n", missing.empty() ? SDL_GetError() : missing.c_str());
        return 1;
    }
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // A machine without a sound device still opens its window, as the game does.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("bare_window", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 600,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // The GL library is SDL's to load, as in the game.
    auto clearColor = reinterpret_cast<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<void (*)(GLbitfield)>(SDL_GL_GetProcAddress("glClear"));
    auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    if (!clearColor || !clear || !finish) {
        std::fprintf(stderr, "bare_window: no OpenGL entry points\n");
        return 1;
    }
    clearColor(0, 0, 0, 1);
    clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    finish();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
