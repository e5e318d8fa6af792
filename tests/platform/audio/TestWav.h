#pragma once
// Sound files for the sound tests: 16-bit PCM WAV images of a sine tone built in memory, and
// the same tone encoded by the ffmpeg tool.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// WAV sample formats.
constexpr int kWavPcm = 1;
constexpr int kWavFloat = 3;

// The 44-byte header of a WAV image of `frames` frames of `bits`-bit samples.
inline std::vector<std::uint8_t> MakeWavHeader(int rate, int channels, std::int64_t frames, int bits = 16,
                                               int format = kWavPcm)
{
    const int sampleBytes = bits / 8;
    std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * sampleBytes);
    std::vector<std::uint8_t> wav;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    PutLe(wav, 36 + dataBytes, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(wav, 16, 4);
    PutLe(wav, format, 2);
    PutLe(wav, channels, 2);
    PutLe(wav, rate, 4);
    PutLe(wav, std::uint32_t(rate) * std::uint32_t(channels * sampleBytes), 4);
    PutLe(wav, channels * sampleBytes, 2);
    PutLe(wav, bits, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    PutLe(wav, dataBytes, 4);
    return wav;
}

// Silence lasting `frames` frames at `rate`, on `channels` channels.
inline std::vector<std::uint8_t> MakeSilentWav(int rate, int channels, std::int64_t frames)
{
    std::vector<std::uint8_t> wav = MakeWavHeader(rate, channels, frames);
    wav.resize(wav.size() + static_cast<std::size_t>(frames * channels * 2));
    return wav;
}

// A tone of `hz` lasting `frames` frames at `rate`, on `channels` channels.
inline std::vector<std::uint8_t> MakeToneWav(int rate, int channels, int frames, double hz = 440.0,
                                             double amplitude = 0.5)
{
    std::vector<std::uint8_t> wav = MakeWavHeader(rate, channels, frames);
    for (int i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2.0 * M_PI * hz * i / rate);
        auto s = static_cast<std::int16_t>(std::lround(v * 32767.0));
        for (int c = 0; c < channels; ++c)
            PutLe(wav, static_cast<std::uint16_t>(s), 2);
    }
    return wav;
}

inline bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A WAV image encoded by the ffmpeg tool into the format of `extension` (mp3, ogg); empty when
// the tool is not installed or fails.
inline std::vector<std::uint8_t> EncodeWithFfmpeg(const std::vector<std::uint8_t>& wav,
                                                  const std::string& extension)
{
    if (std::system("ffmpeg -version > /dev/null 2>&1") != 0)
        return {};
    auto dir = std::filesystem::temp_directory_path() /
               ("gm_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string in = (dir / "tone.wav").string();
    std::string out = (dir / ("tone." + extension)).string();
    std::vector<std::uint8_t> bytes;
    std::string cmd = "ffmpeg -loglevel error -y -i " + in + " " + out;
    if (WriteFileBytes(in, wav) && std::system(cmd.c_str()) == 0) {
        std::ifstream file(out, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    std::filesystem::remove_all(dir);
    return bytes;
}

// Sets the granule position of the last page of an Ogg image, with the page checksum: the
// length in frames the file claims.
inline void SetLastOggGranule(std::vector<std::uint8_t>& ogg, std::uint64_t granule)
{
    static const std::string kCapture = "OggS";
    auto at = std::find_end(ogg.begin(), ogg.end(), kCapture.begin(), kCapture.end());
    if (at == ogg.end() || ogg.end() - at < 27)
        return;
    std::size_t page = static_cast<std::size_t>(at - ogg.begin());
    std::size_t segments = ogg[page + 26];
    std::size_t end = page + 27 + segments;
    for (std::size_t i = 0; i < segments && page + 27 + i < ogg.size(); ++i)
        end += ogg[page + 27 + i];
    end = std::min(end, ogg.size());
    for (int i = 0; i < 8; ++i)
        ogg[page + 6 + i] = static_cast<std::uint8_t>(granule >> (8 * i));
    for (int i = 0; i < 4; ++i)
        ogg[page + 22 + i] = 0;
    std::uint32_t crc = 0;
    for (std::size_t i = page; i < end; ++i) {
        crc ^= static_cast<std::uint32_t>(ogg[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        ogg[page + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}
