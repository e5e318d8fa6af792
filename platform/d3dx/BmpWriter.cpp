/*
 * Builds a 24-bit bitmap in memory, headers first and then the rows in reverse order, and hands
 * the finished bytes to the game file writer.
 */
#include "platform/d3dx/BmpWriter.h"

#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

namespace d3dx {

namespace {

void PutU16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void PutU32(std::string& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

}  // namespace

std::string EncodeBmp24(uint32_t width, uint32_t height, const uint8_t* bgrTopDown) {
    uint32_t rowBytes = width * 3;
    // Rounds up to a multiple of four: 5 pixels take 15 bytes and a stride of 16.
    uint32_t stride = (rowBytes + 3) & ~3u;
    uint32_t dataSize = stride * height;
    std::string out;
    out.reserve(54 + dataSize);
    out += "BM";
    PutU32(out, 54 + dataSize);
    PutU32(out, 0);
    PutU32(out, 54);
    PutU32(out, 40);
    PutU32(out, width);
    PutU32(out, height);
    PutU16(out, 1);
    PutU16(out, 24);
    // Compression (none), image size (may be 0 when uncompressed), two resolutions and two colour
    // counts.
    for (int i = 0; i < 6; ++i) PutU32(out, 0);
    // Tests before decrementing, so the unsigned y runs from height - 1 to 0 and a height of 0
    // writes no rows.
    for (uint32_t y = height; y-- > 0;) {
        out.append(reinterpret_cast<const char*>(bgrTopDown) + size_t(y) * rowBytes, rowBytes);
        out.append(stride - rowBytes, '\0');
    }
    return out;
}

bool SaveBmp24(const char* gamePath, uint32_t width, uint32_t height, const uint8_t* bgrTopDown) {
    return gamePath && platform::WriteGameFile(gamePath, EncodeBmp24(width, height, bgrTopDown));
}

}  // namespace d3dx
