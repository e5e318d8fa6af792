/*
 * Builds the adapter tables from SDL's display 0, dropping the standard modes whose size the
 * screen does not list.
 */
#include "platform/gfx/SdlDisplay.h"

#include <SDL.h>

#include <algorithm>

namespace gfx {

AdapterConfig DisplayAdapterConfig() {
    SDL_DisplayMode desktop = {};
    // Without the video subsystem no display is queried, and the 800x600 desktop keeps all
    // standard modes.
    bool haveDisplay = SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &desktop) == 0;
    AdapterConfig config = StandardAdapterConfig(haveDisplay ? desktop.w : 800, haveDisplay ? desktop.h : 600);
    if (!haveDisplay) return config;
    // Only the sizes the screen lists can be shown full screen.
    auto offered = [](uint32_t w, uint32_t h) {
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) == 0 && uint32_t(mode.w) == w && uint32_t(mode.h) == h) return true;
        }
        return false;
    };
    // Only sizes are compared, so a listed 1024x768 keeps its entry in every pixel format.
    config.modes.erase(std::remove_if(config.modes.begin(), config.modes.end(),
                                      [&](const D3DDISPLAYMODE& m) { return !offered(m.Width, m.Height); }),
                       config.modes.end());
    return config;
}

}  // namespace gfx
