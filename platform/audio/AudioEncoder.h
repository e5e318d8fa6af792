#pragma once
// Sound files made from interleaved 16-bit PCM: WAV, and Ogg Vorbis through FFmpeg. The tools
// use them to make sample sounds.
#include <cstdint>
#include <string>
#include <vector>

// A 16-bit PCM WAV file image.
std::string EncodeWav(const std::vector<int16_t>& pcm, int rate, int channels);

// An Ogg Vorbis file image; false when no Vorbis encoder is available or encoding fails.
bool EncodeOggVorbis(const std::vector<int16_t>& pcm, int rate, int channels, std::string& out);
