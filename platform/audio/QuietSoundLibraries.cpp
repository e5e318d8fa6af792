#include "platform/audio/QuietSoundLibraries.h"

#include <cstdlib>
#include <mutex>

#include <dlfcn.h>

namespace platform {
namespace {

// ALSA's error handler type (snd_lib_error_handler_t).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The handler lives in the one libasound of the process, which OpenAL's ALSA backend uses; the
// library is kept loaded so that the handler stays in place.
void QuietAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (alsa == nullptr) {
        return;
    }
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&IgnoreAlsaError);
    }
}

}  // namespace

void QuietSoundLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        // OpenAL Soft reads its log level when it first starts.
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        QuietAlsa();
    });
}

}  // namespace platform
