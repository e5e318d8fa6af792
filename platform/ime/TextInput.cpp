/*
 * Switches SDL text input by one flag: HoldTextInput sets it, and EndTextInputFrame tests and then
 * clears it, so a hold lasts for one frame end.
 */
#include "platform/ime/TextInput.h"

#include <SDL.h>

namespace platform {
namespace {

bool heldThisFrame = false;

}  // namespace

void HoldTextInput() {
    heldThisFrame = true;
    if (!SDL_IsTextInputActive()) {
        SDL_StartTextInput();
    }
}

void EndTextInputFrame() {
    if (!heldThisFrame && SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
    heldThisFrame = false;
}

bool IsTextInputOn() { return SDL_IsTextInputActive() == SDL_TRUE; }

void CancelComposition() {
    if (SDL_IsTextInputActive()) {
        // Stopping ends the composition; starting again at once leaves text input on.
        SDL_StopTextInput();
        SDL_StartTextInput();
    }
}

}  // namespace platform
