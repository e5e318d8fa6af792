/*
 * Runs one input through a given image decoder twice, header only and in full, then through the
 * general info and decode calls, and aborts through FUZZ_CHECK when two answers disagree. The
 * macro at the end makes a decoder into a complete libFuzzer entry point that applies both checks
 * to the same bytes. The checks share no state: each starts from fresh image objects.
 */
#pragma once
// The checks every image decoder passes: damaged files fail, files that decode give levels of
// the sizes they claim, and the header alone says what the full decode says.
#include "fuzz/support/FuzzFolder.h"
#include "platform/d3dx/Dxt.h"
#include "platform/d3dx/Image.h"
#include "platform/d3dx/ImageDecoders.h"

#include <cstddef>
#include <cstdint>

using ImageDecoder = bool (*)(const uint8_t* data, size_t size, d3dx::Image* image, bool headerOnly);

inline void CheckImageDecoder(ImageDecoder decode, const uint8_t* data, size_t size) {
    d3dx::Image header;
    const bool headerRead = decode(data, size, &header, true);
    // Tested before the result is looked at: a header-only call leaves no pixel levels, whether it
    // succeeds or fails.
    FUZZ_CHECK(header.levels.empty());
    d3dx::Image image;
    if (!decode(data, size, &image, false)) {
        return;
    }
    // The reverse is allowed: a header may read although the data behind it is damaged.
    FUZZ_CHECK(headerRead);
    const d3dx::D3DXIMAGE_INFO& info = image.info;
    FUZZ_CHECK(info.Width == header.info.Width && info.Height == header.info.Height);
    FUZZ_CHECK(info.Format == header.info.Format && info.MipLevels == header.info.MipLevels);
    FUZZ_CHECK(d3dx::ImageSizeAllowed(info.Width, info.Height));
    // Fewer levels than MipLevels pass, more do not. The list must be known not to be empty before
    // levels[0] is read below.
    FUZZ_CHECK(!image.levels.empty() && image.levels.size() <= info.MipLevels);
    FUZZ_CHECK(image.levels[0].width == info.Width && image.levels[0].height == info.Height);
    const bool dxt = d3dx::IsDxtFormat(image.storage);
    FUZZ_CHECK(dxt || image.storage == gfx::D3DFMT_A8R8G8B8);
    for (const d3dx::ImageLevel& level : image.levels) {
        // Plain levels take four bytes a pixel without row padding: 5 x 3 gives 60 bytes.
        const size_t expected = dxt ? d3dx::DxtLevelBytes(image.storage, level.width, level.height)
                                    : size_t(level.width) * level.height * 4;
        FUZZ_CHECK(level.bytes.size() == expected);
    }
}

// The same bytes through the file-kind dispatch, which must agree with itself.
inline void CheckImageDispatch(const uint8_t* data, size_t size) {
    d3dx::D3DXIMAGE_INFO info;
    const bool infoRead = d3dx::ReadImageInfo(data, size, &info);
    d3dx::Image image;
    if (d3dx::DecodeImage(data, size, &image)) {
        FUZZ_CHECK(infoRead && info.Width == image.info.Width && info.Height == image.info.Height);
    } else {
        FUZZ_CHECK(image.levels.empty());
    }
}

#define GM_IMAGE_FUZZ_TARGET(decoder)                                          \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        CheckImageDecoder(decoder, data, size);                                \
        CheckImageDispatch(data, size);                                        \
        return 0;                                                              \
    }
