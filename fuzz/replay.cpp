// Replay files: a damaged file loads or fails, plays back without reading outside what it
// holds, and what it decodes to encodes, decodes and encodes again to the same bytes.
//
// Input: the file.
#include "fuzz/support/FuzzFolder.h"
#include "game/shell/Config.h"
#include "game/shell/InputRecorder.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Frames played at most (frame numbers in a file may be anything).
constexpr uint32_t kMaxPlayedFrames = 512;

void Play(std::string_view bytes) {
    FuzzFolder().Write("replay.dat", bytes);
    CInputRecorder recorder(nullptr);
    recorder.SetKeyConfig(CConfig::Defaults().keys);
    if (!recorder.LoadReplay("replay.dat")) {
        return;
    }
    for (uint32_t i = 0; i < kMaxPlayedFrames; ++i) {
        recorder.Update();
        ActionState actions;
        recorder.GetActionState(actions);
        for (float axis : {actions.mouseX, actions.mouseY, actions.wheel}) {
            FUZZ_CHECK(axis >= -1.0f && axis <= 1.0f);
        }
    }
}

void RoundTrip(std::string_view bytes) {
    std::vector<InputFrame> frames;
    if (!CInputRecorder::DecodeReplay(bytes, frames)) {
        FUZZ_CHECK(frames.empty());
        return;
    }
    const std::string encoded = CInputRecorder::EncodeReplay(frames);
    std::vector<InputFrame> again;
    FUZZ_CHECK(CInputRecorder::DecodeReplay(encoded, again));
    FUZZ_CHECK(again.size() == frames.size());
    FUZZ_CHECK(CInputRecorder::EncodeReplay(again) == encoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RoundTrip(bytes);
    Play(bytes);
    return 0;
}
