// Keeps the OpenGL driver libraries loaded until the process ends, so that the leak checker
// can name the driver's own leftover allocations (see lsan.supp beside this file).
#include <dlfcn.h>

#include <initializer_list>

namespace {

struct KeepGlDriverLoaded {
    KeepGlDriverLoaded() {
        for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0", "libLLVM-15.so.1",
                                    "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
    }
} keepGlDriverLoaded;

}  // namespace
