// Sound costs: decoding a WAV image to PCM (frames per second), and creating 2000 sound
// objects that share one loaded sample (the linear name walk of CreateSound).
#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioDevice.h"
#include "platform/files/GamePath.h"
#include "tests/platform/audio/TestWav.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace {

void BM_DecodeWav(benchmark::State& state)
{
    auto wav = MakeToneWav(44100, 2, 44100);
    std::vector<std::int16_t> pcm;
    int rate = 0, channels = 0;
    for (auto _ : state) {
        CAudioDecoder::DecodeAll(wav.data(), wav.size(), 0, 1 << 24, pcm, rate, channels);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetItemsProcessed(state.iterations() * 44100);
}
BENCHMARK(BM_DecodeWav);

void BM_CreateSharedSounds(benchmark::State& state)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("gm_bench_sound_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    WriteFileBytes((folder / "shot.wav").string(), MakeToneWav(22050, 1, 2205));
    platform::SetProgramFolder(folder);
    CAudioDevice::SetDefaultOptions({.loopback = true, .deviceName = {}});
    CY3DSoundContext context;
    context.Initialize({1, 0, 2, 44100, 255, 128, 50, 1000, 1.0f, 0});
    SoundDesc desc{};
    std::strcpy(desc.name, "shot.wav");
    desc.volume = 255;
    desc.loopEnd = -1;
    std::vector<CSound*> sounds;
    for (auto _ : state) {
        for (int i = 0; i < 2000; ++i)
            sounds.push_back(context.GetSoundMgr()->CreateSound(desc));
        state.PauseTiming();
        for (CSound* s : sounds)
            s->Release();
        sounds.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    context.Release();
    CAudioDevice::SetDefaultOptions({});
    platform::SetProgramFolder({});
    fs::remove_all(folder);
}
BENCHMARK(BM_CreateSharedSounds)->Unit(benchmark::kMillisecond);

} // namespace
