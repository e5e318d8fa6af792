#include "apps/mkdata/ImageSteps.h"

#include <cstdint>
#include <string>
#include <vector>

#include "apps/mkdata/Picture.h"
#include "engine/core/PackWriter.h"
#include "platform/d3dx/BmpWriter.h"

namespace fs = std::filesystem;

namespace {

uint32_t Mix(uint32_t a, uint32_t b, int step, int steps) {
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= uint32_t(ca + (cb - ca) * step / steps) << shift;
    }
    return out;
}

std::string EncodeBmp(const Picture& p) {
    std::vector<uint8_t> bgr;
    bgr.reserve(p.pixels.size() * 3);
    for (uint32_t c : p.pixels) {
        bgr.push_back(uint8_t(c)), bgr.push_back(uint8_t(c >> 8)), bgr.push_back(uint8_t(c >> 16));
    }
    return d3dx::EncodeBmp24(uint32_t(p.width), uint32_t(p.height), bgr.data());
}

// A horizontal band of the picture shaded from one colour to another, top to bottom.
void Gradient(Picture& p, int left, int top, int right, int bottom, uint32_t from, uint32_t to) {
    for (int y = top; y < bottom; ++y) p.Fill(left, y, right, y + 1, Mix(from, to, y - top, bottom - top));
}

// Top image: the common menu backdrop (1,1)-(801,601) and the loading band (1,710)-(801,774).
Picture TopImage() {
    Picture p(1024, 1024);
    Gradient(p, 1, 1, 801, 601, 0xFF0A1420, 0xFF1E3040);
    p.Box(1, 710, 801, 774, 0xFF203850, 0xFF8AB0E0);
    return p;
}

// Cursor: an arrow in the cell (1,1)-(16,21).
Picture CursorImage() {
    Picture p(32, 32);
    for (int row = 0; row < 20; ++row) {
        const int width = row < 14 ? row : 13 - (row - 13) * 2;
        for (int x = 0; x <= width && x < 15; ++x) {
            const bool edge = x == 0 || x == width || row == 13;
            p.pixels[size_t(row + 1) * p.width + x + 1] = edge ? 0xFF000000 : 0xFFFFFFFF;
        }
    }
    return p;
}

// One button's picture: a framed plate with a marker on its left end.
void Button(Picture& p, int left, int top, uint32_t fill, uint32_t border, uint32_t mark) {
    p.Box(left, top, left + 176, top + 50, fill, border);
    p.Fill(left + 12, top + 18, left + 26, top + 32, mark);
    p.Fill(left + 36, top + 23, left + 160, top + 27, border);
}

// Title: the picture (1,1)-(801,601) and two buttons, normal and hover, at rows 602 and 704.
Picture TitleImage() {
    Picture p(1024, 1024);
    Gradient(p, 1, 1, 801, 401, 0xFF101830, 0xFF5A6A7A);
    Gradient(p, 1, 401, 801, 601, 0xFF2A3020, 0xFF101408);
    // A ridge line and a walking machine's outline against the sky.
    for (int x = 1; x < 801; ++x) {
        const int ridge = 380 + ((x * 7) % 41) - ((x * 3) % 23);
        p.Fill(x, ridge, x + 1, 401, 0xFF202818);
    }
    p.Fill(520, 250, 620, 320, 0xFF181C20);
    p.Fill(540, 320, 556, 400, 0xFF181C20);
    p.Fill(584, 320, 600, 400, 0xFF181C20);
    p.Fill(620, 270, 700, 282, 0xFF181C20);
    p.Fill(300, 80, 760, 84, 0xFFC0D0E0);
    p.Fill(300, 150, 760, 154, 0xFFC0D0E0);
    Button(p, 1, 602, 0xFF2A4A7A, 0xFF8AB0E0, 0xFF60C060);
    Button(p, 178, 602, 0xFF3A6AAA, 0xFFFFFFFF, 0xFF90FF90);
    Button(p, 1, 704, 0xFF2A4A7A, 0xFF8AB0E0, 0xFFC06060);
    Button(p, 178, 704, 0xFF3A6AAA, 0xFFFFFFFF, 0xFFFF9090);
    return p;
}

bool BuildSpritePack(const BuildContext& context) {
    CPackWriter pack;
    const bool added = pack.AddEntry("top_kyoutuu01.bmp", EncodeBmp(TopImage())) &&
                       pack.AddEntry("Cursor.tga", EncodeTga32(CursorImage())) &&
                       pack.AddEntry("Title02.tga", EncodeTga32(TitleImage()));
    std::error_code ec;
    fs::create_directories(context.out / "Data", ec);
    return added && !ec && pack.Write(context.out / "Data" / "Sprite.dat");
}

}  // namespace

std::vector<BuildStep> ImageBuildSteps() { return {{"Sprite.dat", BuildSpritePack}}; }
