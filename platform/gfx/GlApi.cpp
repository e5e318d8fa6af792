/*
 * Fills the function table through SDL, judging the required, framebuffer and fence groups by one
 * running flag.
 */
#include "platform/gfx/GlApi.h"

#include <SDL.h>

namespace gfx {

bool GlApi::Load() {
    bool complete = true;
#define GM_GL_LOAD(ret, name, args)                                                      \
    name = reinterpret_cast<ret(APIENTRY*) args>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) complete = false;
    GM_GL_FUNCTIONS(GM_GL_LOAD)
    bool required = complete;
    // The flag is not reset here, so a missing required function clears hasFramebuffers too.
    GM_GL_FRAMEBUFFER_FUNCTIONS(GM_GL_LOAD)
    hasFramebuffers = complete;
    complete = true;
    GM_GL_SYNC_FUNCTIONS(GM_GL_LOAD)
#undef GM_GL_LOAD
    hasSync = complete;
    return required;
}

}  // namespace gfx
