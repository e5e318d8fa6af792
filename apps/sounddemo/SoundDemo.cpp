// sounddemo FILE: plays a sound file (WAV, MP3, Ogg Vorbis) on the default sound device
// through the engine's sound manager, and returns when it has finished. A file that is no
// sound and a missing sound device are failures.
#include "apps/common/ReportOutput.h"
#include "apps/common/ToolInputs.h"
#include "apps/common/ToolOptions.h"
#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

const CSoundSettings kSettings = {1, 0, 2, 44100, 255, 128, 50, 1000, 1.0f, 0};

// Far above any sound the game plays; a larger file is refused rather than read.
constexpr size_t kMaxFileBytes = 256u << 20;

// Whether bytes are a WAV file whose sound data ends before the size its "data" chunk gives
// (a file cut short); the size 0xFFFFFFFF of a recording still being written says nothing.
bool IsCutShortWav(const std::string& bytes) {
    const auto u32 = [&](size_t at) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
        return value;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = u32(at + 4);
        if (bytes.compare(at, 4, "data") == 0) return size != 0xFFFFFFFFu && size > bytes.size() - at - 8;
        at += 8 + size_t(size) + (size & 1);
    }
    return false;
}

// The file is read and its first frames decoded before any device is asked for: a file that
// is no sound, or a WAV file cut short, is refused with a sound device or without one.
bool Decodes(const std::filesystem::path& file)
{
    const std::optional<std::string> read = ReadToolFile("sounddemo", file.c_str(), "a sound file", kMaxFileBytes);
    if (!read) return false;
    const std::string& bytes = *read;
    CAudioDecoder decoder(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0);
    std::int16_t samples[2 * 1024];  // the decoder gives at most two channels
    if (!decoder.IsOpen() || decoder.Read(samples, 1024) <= 0) {
        std::fprintf(stderr, "sounddemo: %s is not a sound file it can play (WAV, MP3 or Ogg Vorbis)\n",
                     ShownName(file).c_str());
        return false;
    }
    if (IsCutShortWav(bytes)) {
        std::fprintf(stderr, "sounddemo: %s is cut short: its sound data ends before the size it gives\n",
                     ShownName(file).c_str());
        return false;
    }
    return true;
}

int Play(const std::filesystem::path& file)
{
    if (!Decodes(file)) return 1;
    // Game paths live inside the program folder: the file's folder stands in for it.
    std::filesystem::path absolute = std::filesystem::absolute(file);
    platform::SetProgramFolder(absolute.parent_path());
    std::string name;
    StreamDesc desc{};
    if (!platform::TryUtf8ToCp932(absolute.filename().string(), name) || name.size() >= sizeof desc.name) {
        std::fprintf(stderr, "sounddemo: cannot use the name %s (the game's code page cannot hold it in %zu bytes)\n",
                     ShownName(file).c_str(), sizeof desc.name - 1);
        return 1;
    }

    CY3DSoundContext context;
    context.Initialize(kSettings);
    SoundMgr* mgr = context.GetSoundMgr();
    if (!mgr->IsSoundReady()) {
        std::fprintf(stderr, "sounddemo: no sound device could be opened; %s was not played\n", ShownName(file).c_str());
        return 1;
    }
    std::strncpy(desc.name, name.c_str(), sizeof desc.name - 1);
    desc.volume = 255;
    desc.loopEnd = -1;
    CStreaming* stream = mgr->CreateStreaming(desc);
    if (!stream) {
        std::fprintf(stderr, "sounddemo: cannot play %s\n", ShownName(file).c_str());
        return 1;
    }
    if (!stream->Play()) {
        std::fprintf(stderr, "sounddemo: the device refused to play %s\n", ShownName(file).c_str());
        stream->Release();
        return 1;
    }
    std::printf("playing %s\n", ShownName(file).c_str());
    while (stream->IsPlaying())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stream->Release();
    return 0;
}

} // namespace

constexpr const char* kUsage = "usage: sounddemo FILE\n  plays a WAV, MP3 or Ogg Vorbis file on the default sound device\n";

int main(int argc, char** argv)
{
    FailOnLostReport("sounddemo");
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage)) return *end;
    if (argc != 2) {
        std::fprintf(stderr, "sounddemo: %s\n",
                     argc < 2 ? "no FILE given" : ("unexpected argument " + ShownName(argv[2])).c_str());
        std::fputs(kUsage, stderr);
        return 2;
    }
    return Play(argv[1]);
}
