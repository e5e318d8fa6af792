/*
 * Opens FFmpeg's shared libraries with dlopen and fills a table of function pointers from them, at
 * most once per process through Ffmpeg(). The file list, the table, the result and the error text
 * share one static record, guarded by a once-flag. FfmpegError and AllowFfmpegBlocksOf call
 * Ffmpeg() themselves, so either can trigger the load. Replacing the file list has an effect only
 * before that first load.
 */
#include "platform/ffmpeg/Ffmpeg.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
}

namespace platform {
namespace {

// The major number comes from the headers compiled against, so the struct layouts match the
// library opened: avcodec with major 60 gives libavcodec.so.60.
#define GM_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)
// Each library after those it needs.
const char* const kFiles[] = {
    GM_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),         GM_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
    GM_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),       GM_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    GM_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
};
#undef GM_SONAME

struct Loaded {
    std::vector<const char*> files{std::begin(kFiles), std::end(kFiles)};
    std::once_flag once;
    FfmpegApi api;
    bool ok = false;
    std::string error;
};

Loaded& State() {
    static Loaded state;
    return state;
}

}  // namespace

bool LoadFfmpeg(const char* const* files, int count, FfmpegApi& api, std::string& error) {
    // Cleared first, so that a failed load leaves no pointers from an earlier one.
    api = FfmpegApi();
    std::vector<void*> handles;
    for (int i = 0; i < count; ++i) {
        // Kept for the life of the process: the functions are called from anywhere.
        void* handle = dlopen(files[i], RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = std::string("cannot open FFmpeg's library ") + files[i] + (why ? std::string(": ") + why : "");
            return false;
        }
        handles.push_back(handle);
    }
    auto find = [&](const char* name) -> void* {
        // RTLD_LOCAL keeps the symbols out of the global scope, so each handle is asked in turn.
        for (void* handle : handles)
            if (void* symbol = dlsym(handle, name)) return symbol;
        return nullptr;
    };
    bool found = true;
// Once a name is missing, found turns the remaining expansions into no-ops, so error keeps the
// first missing function.
#define GM_FFMPEG_FIND(name)                                                                      \
    if (found) {                                                                                  \
        api.name = reinterpret_cast<decltype(api.name)>(find(#name));                             \
        if (!api.name) {                                                                          \
            error = "FFmpeg's libraries lack the function " #name;                                \
            found = false;                                                                        \
        }                                                                                         \
    }
    GM_FFMPEG_FUNCTIONS(GM_FFMPEG_FIND)
#undef GM_FFMPEG_FIND
    if (!found) api = FfmpegApi();
    return found;
}

const FfmpegApi* Ffmpeg() {
    Loaded& state = State();
    // Other threads wait here while the first one loads. A failure is kept as well: later calls
    // return null without trying or printing again.
    std::call_once(state.once, [&state] {
        state.ok = LoadFfmpeg(state.files.data(), int(state.files.size()), state.api, state.error);
        if (!state.ok) {
            std::fprintf(stderr, "%s; sounds and movies cannot be decoded.\n", state.error.c_str());
            return;
        }
        // Warnings about damaged frames would flood standard error; errors still show.
        state.api.av_log_set_level(AV_LOG_ERROR);
    });
    return state.ok ? &state.api : nullptr;
}

void AllowFfmpegBlocksOf(std::size_t bytes) {
    static std::mutex lock;
    static std::size_t allowed = 0;
    const FfmpegApi* api = Ffmpeg();
    // Comparing and setting are one step under the lock; otherwise, of two threads asking for 10
    // and 20 bytes, the 10 could be set last.
    std::lock_guard guard(lock);
    if (!api || bytes <= allowed) return;
    allowed = bytes;
    api->av_max_alloc(bytes);
}

std::string FfmpegError() {
    Ffmpeg();
    return State().error;
}

// Takes no lock and keeps only the pointers, so the strings must live until the load.
void SetFfmpegFilesForTest(const char* const* files, int count) { State().files.assign(files, files + count); }

}  // namespace platform
