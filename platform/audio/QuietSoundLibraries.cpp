#include "platform/audio/QuietSoundLibraries.h"

#include <AL/alc.h>

#include <cstdlib>
#include <mutex>
#include <thread>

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

void Quiet() {
    static std::once_flag once;
    std::call_once(once, [] {
        // OpenAL Soft reads its log level when it first starts.
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        QuietAlsa();
    });
}

// The thread StartSoundLibraries began; joined by the next QuietSoundLibraries call, or when
// the process ends.
struct StartUp {
    std::mutex lock;
    std::thread thread;
    bool started = false;

    void Join() {
        std::lock_guard hold(lock);
        if (thread.joinable()) thread.join();
    }
    ~StartUp() { Join(); }
};

StartUp& SoundStartUp() {
    static StartUp startUp;
    return startUp;
}

}  // namespace

void QuietSoundLibraries() {
    Quiet();
    SoundStartUp().Join();
}

void StartSoundLibraries() {
    Quiet();
    StartUp& startUp = SoundStartUp();
    std::lock_guard hold(startUp.lock);
    if (startUp.started) return;
    startUp.started = true;
    // The first device list makes OpenAL Soft read its configuration and load and probe its
    // backends, once for the process; the list asked for is the one a device lists first.
    startUp.thread = std::thread([] {
        alcGetString(nullptr, alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") ? ALC_ALL_DEVICES_SPECIFIER
                                                                                        : ALC_DEVICE_SPECIFIER);
    });
}

}  // namespace platform
