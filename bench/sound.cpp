// Sound costs: decoding a WAV image to PCM (frames per second), creating 2000 sound objects
// that share one loaded sample (the linear name walk of CreateSound), the memory an hour of
// music takes while it plays, and the time and memory of the longest sound effect a sample
// holds.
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

#include <sys/resource.h>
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

// A folder of its own holding a silent 16-bit WAV of `frames` frames (a hole in the file), the
// program folder pointed at it and a sound context on the loopback device; all undone at the end.
class SparseSoundFolder {
public:
    SparseSoundFolder(const char* tag, const char* name, int rate, int channels, std::int64_t frames)
        : m_folder(std::filesystem::temp_directory_path() / (std::string(tag) + std::to_string(::getpid())))
    {
        setenv("ALSOFT_DRIVERS", "null", 0);
        std::filesystem::create_directories(m_folder);
        const std::vector<std::uint8_t> header = MakeWavHeader(rate, channels, frames);
        WriteFileBytes((m_folder / name).string(), header);
        std::filesystem::resize_file(m_folder / name, header.size() + std::uintmax_t(frames) * channels * 2);
        platform::SetProgramFolder(m_folder);
        CAudioDevice::SetDefaultOptions({.loopback = true, .deviceName = {}});
        m_context.Initialize({1, 0, 2, 44100, 255, 128, 50, 1000, 1.0f, 0});
    }
    ~SparseSoundFolder()
    {
        m_context.Release();
        CAudioDevice::SetDefaultOptions({});
        platform::SetProgramFolder({});
        std::filesystem::remove_all(m_folder);
    }
    SoundMgr* Manager() { return m_context.GetSoundMgr(); }

private:
    std::filesystem::path m_folder;
    CY3DSoundContext m_context;
};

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
    constexpr int kRate = 44100;
    SparseSoundFolder folder("gm_bench_music_", "music.wav", kRate, 2, std::int64_t(kRate) * 3600);
    CAudioDevice* device = folder.Manager()->GetDevice();
    StreamDesc desc{};
    std::strcpy(desc.name, "music.wav");
    desc.volume = 255;
    desc.loopCount = -1;
    desc.loopEnd = -1;
    std::vector<std::int16_t> mix(std::size_t(kRate / 100) * 2);
    double growth = 0;
    for (auto _ : state) {
        const double before = ResidentBytes();
        CStreaming* music = folder.Manager()->CreateStreaming(desc);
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
}
BENCHMARK(BM_PlayHourLongMusic)->Unit(benchmark::kMillisecond);

// The longest sound effect of 16-bit stereo at 192 kHz a sample holds (46 minutes 36 seconds,
// every byte the limit allows; silence, a hole in the file), loaded as the game loads its
// effects (argument 0), and the same a frame longer (argument 1), which is refused as it is
// decoded. "loaded" is 1 when the sample was made; "peak_MB" is the process's largest resident
// size: run one argument a process (--benchmark_filter) to read each alone.
void BM_LoadLongestSoundEffect(benchmark::State& state)
{
    const std::int64_t frames = std::int64_t(CAudioDevice::kMaxSampleBytes / 4) + state.range(0);
    SparseSoundFolder folder("gm_bench_effect_", "effect.wav", 192000, 2, frames);
    SoundDesc desc{};
    std::strcpy(desc.name, "effect.wav");
    desc.kind = 2;
    desc.volume = 255;
    desc.loopEnd = -1;
    bool loaded = false;
    for (auto _ : state) {
        CSound* sound = folder.Manager()->CreateSound(desc);
        loaded = sound != nullptr;
        if (sound)
            sound->Release();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["loaded"] = loaded ? 1 : 0;
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LoadLongestSoundEffect)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
