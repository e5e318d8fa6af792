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
#include "platform/files/GamePath.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

const CSoundSettings kSettings = {1, 0, 2, 44100, 255, 128, 50, 1000, 1.0f, 0};

// Whether a file is a WAV file whose sound data ends before the size its "data" chunk gives
// (a file cut short). The sizes writers put when the length is not yet known (0xFFFFFFFF, and
// 0x7FFFF000 from recorders writing to a pipe) say nothing. Only the chunk headers are read.
bool IsCutShortWav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::error_code error;
    const uint64_t fileSize = std::filesystem::file_size(file, error);
    if (!in || error) return false;
    const auto u32 = [](const char* bytes) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
        return value;
    };
    char header[12];
    if (!in.read(header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    char chunk[8];
    for (uint64_t at = 12; at + 8 <= fileSize;) {
        if (!in.seekg(static_cast<std::streamoff>(at)) || !in.read(chunk, sizeof chunk)) return false;
        const uint32_t size = u32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0)
            return size != 0xFFFFFFFFu && size != 0x7FFFF000u && size > fileSize - at - 8;
        at += 8 + uint64_t{size} + (size & 1);
    }
    return false;
}

// The file's first frames are decoded, read from the file as the game streams it, before any
// device is asked for: a file that is no sound, or a WAV file cut short, is refused with a
// sound device or without one.
bool Decodes(const std::filesystem::path& file)
{
    if (!ToolFileReadable("sounddemo", file.c_str(), "a sound file")) return false;
    CAudioDecoder decoder(file, 0);
    std::int16_t samples[2 * 1024];  // the decoder gives at most two channels
    if (!decoder.IsOpen() || decoder.Read(samples, 1024) <= 0) {
        std::fprintf(stderr, "sounddemo: %s is not a sound file it can play (WAV, MP3 or Ogg Vorbis)\n",
                     ShownName(file).c_str());
        return false;
    }
    if (IsCutShortWav(file)) {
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
