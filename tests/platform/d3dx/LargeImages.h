/*
 * Builds whole image files in memory as byte strings. The four functions share no state: each
 * prepares one row or block and repeats it, so the uncompressed image is not built. Colour
 * arguments differ in layout between formats, and FlatPng and FlatDxt1Dds lean on the imagefiles
 * helpers for byte order and the DDS header.
 */
#pragma once
// Image files of one colour at the largest sizes the texture loader takes, made quickly and
// small (but for the DXT file, a single block repeated): PNG deflated row by row, JPEG through
// libjpeg, run-length TGA and DXT1 DDS.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "tests/platform/d3dx/ImageFiles.h"

namespace largeimages {

// 8-bit RGBA; colour as 0xAARRGGBB.
inline std::string FlatPng(uint32_t width, uint32_t height, uint32_t argb) {
    // The leading zero is the PNG filter type "none", so the same bytes serve for every row.
    std::string row(1 + size_t(width) * 4, '\0');
    for (uint32_t x = 0; x < width; ++x) {
        row[1 + x * 4] = char(argb >> 16), row[2 + x * 4] = char(argb >> 8);
        row[3 + x * 4] = char(argb), row[4 + x * 4] = char(argb >> 24);
    }
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    std::string idat;
    std::vector<unsigned char> out(1 << 16);
    // One pass more than there are rows: the last feeds no input and ends the stream with
    // Z_FINISH. next_in is set again each time because deflate moves it past what it has read.
    for (uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        int status;
        // A full output buffer may mean more is pending, so the call repeats until space is left
        // over and, when finishing, until the stream end is reported.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    std::string header = imagefiles::BigEndian32(width) + imagefiles::BigEndian32(height);
    header += std::string("\x08\x06\x00\x00\x00", 5);
    auto chunk = [](const std::string& type, const std::string& body) {
        const std::string typed = type + body;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()));
        return imagefiles::BigEndian32(uint32_t(body.size())) + typed + imagefiles::BigEndian32(uint32_t(crc));
    };
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", idat) + chunk("IEND", "");
}

// Colour as 0xRRGGBB.
inline std::string FlatJpeg(uint32_t width, uint32_t height, uint32_t rgb) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = width, c.image_height = height, c.input_components = 3, c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it must be set before this call.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    for (uint32_t x = 0; x < width; ++x)
        row[x * 3] = (rgb >> 16) & 0xFF, row[x * 3 + 1] = (rgb >> 8) & 0xFF, row[x * 3 + 2] = rgb & 0xFF;
    JSAMPROW rows[1] = {row.data()};
    while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, rows, 1);
    jpeg_finish_compress(&c);
    std::string file(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&c);
    // jpeg_mem_dest let libjpeg allocate this buffer, and destroying the compressor does not free
    // it.
    std::free(buffer);
    return file;
}

// 32-bit, run-length coded, top row first; colour as 0xAARRGGBB.
inline std::string FlatTga(uint16_t width, uint16_t height, uint32_t argb) {
    std::string file(18, '\0');
    file[2] = 10;
    file[12] = char(width & 0xFF), file[13] = char(width >> 8);
    file[14] = char(height & 0xFF), file[15] = char(height >> 8);
    file[16] = 32, file[17] = 0x28;
    const std::string pixel{char(argb), char(argb >> 8), char(argb >> 16), char(argb >> 24)};
    // Packets do not cross rows.
    std::string row;
    // A packet holds 1 to 128 pixels, its count stored less one: a width of 300 gives runs of 128,
    // 128 and 44, with headers 0xFF, 0xFF and 0xAB.
    for (uint32_t left = width; left > 0;) {
        const uint32_t n = left < 128 ? left : 128;
        row += char(0x80 | (n - 1));
        row += pixel;
        left -= n;
    }
    file.reserve(file.size() + row.size() * height);
    for (uint32_t y = 0; y < height; ++y) file += row;
    return file;
}

// DXT1 blocks of one 5:6:5 colour.
inline std::string FlatDxt1Dds(uint32_t width, uint32_t height, uint16_t rgb565) {
    imagefiles::DdsSpec dds;
    dds.width = width, dds.height = height, dds.fourCC = 0x31545844;  // "DXT1"
    // Both endpoints are equal and all indices are 0, so each texel takes the first endpoint,
    // opaque: 0xF800 gives solid red.
    const std::string block{char(rgb565 & 0xFF), char(rgb565 >> 8), char(rgb565 & 0xFF), char(rgb565 >> 8), 0, 0, 0, 0};
    // Sides round up to whole 4 x 4 blocks: 5 texels need 2.
    const size_t blocks = size_t((width + 3) / 4) * ((height + 3) / 4);
    dds.data.reserve(blocks * block.size());
    for (size_t i = 0; i < blocks; ++i) dds.data += block;
    return imagefiles::MakeDds(dds);
}

}  // namespace largeimages
