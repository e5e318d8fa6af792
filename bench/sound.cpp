// Sound costs: decoding a WAV image to PCM (frames per second), creating 2000 sound objects
// that share one loaded sample (the linear name walk of CreateSound), and the memory an hour of
// music takes while it plays.
#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioDevice.h"
#include "platform/files/GamePath.h"
#include "tests/platform/audio/TestWav.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// Resident memory of the process in bytes.
double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

// An hour of 44.1 kHz 16-bit stereo WAV music (635 MB, silence: a hole in the file) opened and
// played for a second: the stream reads its file as it plays, so the memory it takes
// (resident_growth, the most of any pass) is its buffers, not the file.
void BM_PlayHourLongMusic(benchmark::State& state)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("gm_bench_music_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    constexpr int kRate = 44100;
    const std::int64_t frames = std::int64_t(kRate) * 3600;
    const std::vector<std::uint8_t> header = MakeWavHeader(kRate, 2, frames);
    WriteFileBytes((folder / "music.wav").string(), header);
    fs::resize_file(folder / "music.wav", header.size() + std::uintmax_t(frames) * 4);
    platform::SetProgramFolder(folder);
    CAudioDevice::SetDefaultOptions({.loopback = true, .deviceName = {}});
    CY3DSoundContext context;
    context.Initialize({1, 0, 2, kRate, 255, 128, 50, 1000, 1.0f, 0});
    CAudioDevice* device = context.GetSoundMgr()->GetDevice();
    StreamDesc desc{};
    std::strcpy(desc.name, "music.wav");
    desc.volume = 255;
    desc.loopCount = -1;
    desc.loopEnd = -1;
    std::vector<std::int16_t> mix(std::size_t(kRate / 100) * 2);
    double growth = 0;
    for (auto _ : state) {
        const double before = ResidentBytes();
        CStreaming* music = context.GetSoundMgr()->CreateStreaming(desc);
        if (!music || !music->Play()) {
            state.SkipWithError("the music did not play");
            break;
        }
        for (int i = 0; i < 100; ++i) {
            device->RenderLoopback(mix.data(), kRate / 100);
            device->ServiceStreams();
        }
        growth = std::max(growth, ResidentBytes() - before);
        music->Release();
    }
    state.counters["resident_growth"] = benchmark::Counter(growth, benchmark::Counter::kDefaults,
                                                           benchmark::Counter::kIs1024);
    context.Release();
    CAudioDevice::SetDefaultOptions({});
    platform::SetProgramFolder({});
    fs::remove_all(folder);
}
BENCHMARK(BM_PlayHourLongMusic)->Unit(benchmark::kMillisecond);

} // namespace
