#pragma once
// Writes a movie file image: an MPEG-1 program stream with MPEG-1 video and MPEG audio
// layer II sound. The tools make the sample opening movie with it, the tests their clips.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MovieSpec {
    int width = 320;   // even
    int height = 240;  // even
    int framesPerSecond = 25;
    int frameCount = 0;
    // Paints picture `index` into width x height 0xAARRGGBB pixels, top row first.
    std::function<void(int index, uint32_t* pixels)> paint;
    // Interleaved 16-bit stereo PCM at soundRate (none: a movie without sound).
    std::vector<int16_t> sound;
    int soundRate = 44100;
};

// The file image; false when the MovieSpec settings are unusable or an encoder is missing.
bool EncodeMovie(const MovieSpec& spec, std::string& out);
