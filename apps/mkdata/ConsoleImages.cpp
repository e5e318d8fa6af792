#include "apps/mkdata/ConsoleImages.h"

#include <cstdint>
#include <string>

#include "apps/mkdata/CaptionFont.h"
#include "apps/mkdata/ConsoleGlyphArt.h"
#include "apps/mkdata/HudImages.h"
#include "apps/mkdata/Picture.h"
#include "engine/core/PackWriter.h"
#include "game/interface/ConsoleGlyphFont.h"
#include "platform/d3dx/BmpWriter.h"

namespace fs = std::filesystem;
namespace font = ConsoleGlyphFont;
namespace glyph_art = console_glyph_art;

// A namespace of its own: the image steps are built as one unit.
namespace console_images {

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kMagenta = 0xFFFF00FF;
constexpr uint32_t kPanel = 0xC0102030;
constexpr uint32_t kEdge = 0xFF80C0FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Magenta and black in 2-pixel squares: the parts of an image no rectangle names.
void Checker(Picture& p) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.pixels[size_t(y) * p.width + x] = ((x / 2 + y / 2) % 2) ? kMagenta : 0xFF000000;
}

// Text in the game's Japanese font at (x, y), clipped to the box right x bottom.
void Text(Picture& p, int x, int y, const char* utf8, int height, uint32_t colour, int right = 1 << 20,
          int bottom = 1 << 20) {
    const CCaptionFont font(height);
    Picture scratch(256, height + 8);
    font.Draw(scratch, 0, 0, utf8, colour);
    for (int sy = 0; sy < scratch.height; ++sy)
        for (int sx = 0; sx < scratch.width; ++sx) {
            const uint32_t c = scratch.pixels[size_t(sy) * scratch.width + sx];
            if (c != 0 && x + sx < right && y + sy < bottom && x + sx < p.width && y + sy < p.height)
                p.pixels[size_t(y + sy) * p.width + x + sx] = c;
        }
}

// A seven-segment digit in a cell of w x h at (x, y); d 0-9.
void Digit(Picture& p, int x, int y, int w, int h, int d, uint32_t colour) {
    static const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int t = h >= 16 ? 2 : 1, mid = y + h / 2 - t / 2, l = x + 2, r = x + w - 2, top = y + 1, bot = y + h - 1;
    const uint8_t s = kSegments[d];
    p.Fill(x, y, x + w, y + h, 0xFF081008);
    if (s & 0x01) p.Fill(l, top, r, top + t, colour);
    if (s & 0x02) p.Fill(r - t, top, r, mid, colour);
    if (s & 0x04) p.Fill(r - t, mid, r, bot, colour);
    if (s & 0x08) p.Fill(l, bot - t, r, bot, colour);
    if (s & 0x10) p.Fill(l, mid, l + t, bot, colour);
    if (s & 0x20) p.Fill(l, top, l + t, mid, colour);
    if (s & 0x40) p.Fill(l, mid, r, mid + t, colour);
}

// The 96 glyphs of the console font in the two 9-pixel rows from row `top`, drawn in colour
// on a clear ground; glyph 94 (byte 127) is the bullet, 95 the blank.
void GlyphFont(Picture& p, int top, uint32_t colour) {
    p.Fill(0, top, 256, top + 2 * font::kRowHeight, kClear);
    for (int g = 0; g < font::kBlank; ++g) glyph_art::DrawGlyph(p, font::Left(g), top + font::RowTop(g), g, colour);
}

// A framed plate, with a caption in the console font at its top left.
void Plate(Picture& p, int left, int top, int right, int bottom, uint32_t fill, uint32_t edge, const char* caption = nullptr) {
    p.Box(left, top, right, bottom, fill, edge);
    if (caption) glyph_art::DrawText(p, left + 3, top + 2, caption, edge);
}

// A framed plate with a caption in the console font in its middle.
void Lamp(Picture& p, int left, int top, int right, int bottom, uint32_t fill, uint32_t edge, const char* caption) {
    p.Box(left, top, right, bottom, fill, edge);
    const int x = left + (right - left - glyph_art::TextWidth(caption)) / 2;
    glyph_art::DrawText(p, x, top + (bottom - top - font::kRowHeight) / 2, caption, edge);
}

// Keiki01: the weapon list's four font variants and frames, the clock and readout digits, the
// bars, the objective marks, the compass tape and the pause sign.
Picture Keiki01() {
    Picture p(256, 256);
    Checker(p);
    GlyphFont(p, 0, 0xFFFFF080);   // bright, raised
    GlyphFont(p, 18, 0xFF60E060);  // bright
    GlyphFont(p, 36, 0xFFC0C0C0);  // dim, raised
    GlyphFont(p, 54, 0xFF607060);  // dim
    for (int row = 0; row < 2; ++row) {
        const uint32_t edge = row == 0 ? 0xFF60E060 : 0xFF506050;
        Plate(p, 0, 72 + 30 * row, 87, 102 + 30 * row, 0xB0102010, edge);
        Plate(p, 88, 72 + 30 * row, 175, 102 + 30 * row, 0xB0102010, edge);
    }
    for (int d = 0; d < 10; ++d) {
        Digit(p, d < 5 ? 230 : 242, 72 + 21 * (d % 5), 12, 21, d, 0xFF60FF60);  // clock
        Digit(p, d < 5 ? 175 : 199, 72 + 10 * (d % 5), 12, 10, d, 0xFF60FF60);   // readout
    }
    p.Fill(175, 122, 187, 132, kClear);  // readout blank
    Digit(p, 187, 72, 12, 10, 0, 0xFFFFC040);
    Digit(p, 187, 82, 12, 10, 1, 0xFFFFC040);
    p.Fill(211, 122, 222, 132, kClear);
    glyph_art::DrawGlyph(p, 213, 123, font::GlyphOf('%'), 0xFF60FF60);
    Plate(p, 0, 132, 128, 161, kPanel, kEdge);
    p.Fill(62, 145, 64, 147, kEdge), p.Fill(62, 150, 64, 152, kEdge);    // hh:mm
    p.Fill(98, 145, 100, 147, kEdge), p.Fill(98, 150, 100, 152, kEdge);  // mm:ss
    p.Fill(128, 132, 228, 136, 0xFF40E040);  // durability bars: high, middle, low
    p.Fill(128, 136, 228, 140, 0xFFE0E040);
    p.Fill(128, 140, 228, 144, 0xFFE04040);
    p.Fill(0, 162, 11, 173, kClear);
    p.Fill(3, 165, 8, 170, kEdge);  // bullet
    p.Fill(11, 162, 21, 173, kClear);
    for (int i = 0; i < 6; ++i) p.Fill(12 + i, 167 + (i < 3 ? i : 4 - i), 14 + i, 169 + (i < 3 ? i : 4 - i), 0xFFFF6060);
    Plate(p, 0, 177, 235, 193, kPanel, kEdge);
    p.Fill(178, 193, 245, 203, kClear);
    Text(p, 180, 193, "耐久度", 10, kEdge, 245, 203);
    // Compass tape, 178 pixels a half turn: the upper strip runs from heading 5/16 turn to
    // 13/16, the lower from -3/16 to 5/16; a tick every 1/16 turn with the eight points of the
    // compass over theirs, and the scale line below.
    static const char* kMarks[2][4] = {{"SE", "S", "SW", "W"}, {"NW", "N", "NE", "E"}};
    for (int strip = 0; strip < 2; ++strip) {
        const int top = 193 + 20 * strip;
        p.Fill(0, top, 178, top + 20, 0xA0102030);
        for (int k = 0; k < 8; ++k) {
            const int x = (k * 178 + 4) / 8;
            p.Fill(x, top + 14, x + 1, top + 20, kWhite);
            const char* mark = kMarks[strip][k / 2];
            if (k % 2 == 1) glyph_art::DrawText(p, x - glyph_art::TextWidth(mark) / 2, top + 2, mark, kWhite);
        }
    }
    p.Fill(178, 203, 256, 233, 0xFF000000);
    p.Fill(0, 233, 178, 239, kClear);
    p.Fill(0, 238, 178, 239, kEdge);
    p.Fill(88, 233, 90, 239, kEdge);
    p.Fill(0, 251, 15, 256, 0xFFFF4040);  // pause sign
    return p;
}

// Keiki02: the target panel's font and frame, the lamps, the radar's marks and lamps, the
// member blocks' frames and bars, the scan label and bar, and the waypoint marker.
Picture Keiki02() {
    Picture p(256, 256);
    Checker(p);
    GlyphFont(p, 0, 0xFF80FF80);
    // The name's row, the distance's and the durability's digits and the picture lie at 23, 38,
    // 53 and (91, 8) of the frame: the labels stand right of the digits, the picture's slot
    // is outlined.
    Plate(p, 0, 18, 175, 129, kPanel, kEdge, "TARGET");
    glyph_art::DrawText(p, 64, 56, "DIST", kEdge), glyph_art::DrawText(p, 64, 71, "DUR", kEdge);
    p.Box(90, 25, 172, 123, kPanel, 0xFF406080);
    p.Fill(1, 130, 81, 134, 0xFF40C0FF);  // scan bar
    static const struct {
        int top, bottom;
        const char* caption;
        uint32_t colour;
    } kLamps[] = {{18, 41, "AREA", 0xFFE0A020}, {41, 64, "MISSILE", 0xFFFF3030}, {64, 78, "SIGHT", 0xFFE0E040},
                  {78, 92, "DAMAGE", 0xFFFF6020}, {106, 120, "WARN 5", 0xFF40A0FF}};
    for (const auto& lamp : kLamps) Lamp(p, 175, lamp.top, 249, lamp.bottom, 0xE0301010, lamp.colour, lamp.caption);
    p.Fill(175, 127, 177, 129, 0xFFFF4040);  // enemy dot
    p.Fill(177, 127, 178, 128, 0xFFFFFF00);  // missile dot
    p.Fill(183, 127, 185, 129, 0xFF40FF40);  // friend dot
    p.Fill(185, 124, 190, 129, kClear);
    p.Box(185, 124, 190, 129, kClear, 0xFFFFFF00);  // target mark
    p.Fill(127, 160, 229, 165, kClear);
    p.Box(127, 160, 229, 165, kClear, kEdge);
    p.Fill(127, 166, 227, 169, 0xFF40E040);
    p.Fill(127, 170, 227, 173, 0xFFE0E040);
    p.Fill(127, 174, 227, 177, 0xFFE04040);
    p.Fill(179, 178, 219, 226, kClear);
    p.Box(179, 178, 219, 226, kClear, 0xFFFFFF00);
    p.Box(180, 179, 218, 225, kClear, 0xFFFFFF00);  // selection frame
    Lamp(p, 230, 160, 253, 177, 0xFF301010, 0xFF804040, "R");  // radar off
    Lamp(p, 230, 178, 253, 195, 0xFF103010, 0xFF40FF40, "R");  // radar on
    Plate(p, 232, 196, 241, 203, 0xFF103010, 0xFF40FF40);     // range lamps
    Plate(p, 241, 196, 250, 203, 0xFF303010, 0xFFE0E040);
    Plate(p, 232, 203, 241, 210, 0xFF301010, 0xFFFF6040);
    p.Fill(77, 228, 111, 238, kClear);
    p.Box(77, 228, 111, 238, kClear, 0xFFFFFF00);  // waypoint marker
    p.Fill(77, 239, 106, 249, kClear);
    glyph_art::DrawText(p, 78, 240, "SCAN", 0xFF40C0FF);
    return p;
}

// Keiki03: the radar scope's frame, a ring and cross hairs over a clear middle.
Picture Keiki03() {
    Picture p(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const int dx = x - 64, dy = y - 64, r2 = dx * dx + dy * dy;
            uint32_t c = kClear;
            if (r2 >= 62 * 62) c = r2 >= 64 * 64 ? 0xFF102030 : kEdge;
            else if ((r2 >= 31 * 31 && r2 < 32 * 32) || ((dx == 0 || dy == 0) && (x + y) % 4 < 2)) c = 0x8080C0FF;
            p.pixels[size_t(y) * 128 + x] = c;
        }
    p.Fill(62, 60, 66, 68, kWhite);  // the own unit
    return p;
}

// A text canvas: clear, the text surfaces draw into it.
Picture Canvas(int width, int height) { return Picture(width, height); }

// Pilot: eleven 36 x 44 faces, six in the upper row and five in the lower, each numbered.
Picture Pilots() {
    Picture p(256, 128);
    Checker(p);
    for (int f = 0; f < 11; ++f) {
        const int left = 37 * (f % 6) + 1, top = f < 6 ? 1 : 46;
        p.Box(left, top, left + 36, top + 44, 0xFF000000 | (0x203040 + 0x0B0805 * uint32_t(f)), kEdge);
        p.Fill(left + 10, top + 8, left + 26, top + 26, 0xFFD0A080);  // face
        p.Fill(left + 6, top + 28, left + 30, top + 43, 0xFF304050);  // shoulders
        glyph_art::DrawText(p, left + 3, top + 1, std::to_string(f), kWhite);
    }
    return p;
}

// Unit: the units' pictures, each 80 x 96 (the target panel's picture slot) at the top left of
// a 128 x 128 cell, four cells by four, each numbered.
Picture Units() {
    Picture p(512, 512);
    for (int cell = 0; cell < 16; ++cell) {
        const int left = 128 * (cell % 4), top = 128 * (cell / 4);
        p.Box(left, top, left + 80, top + 96, 0xFF102818, 0xFF60E060);
        p.Fill(left + 26, top + 22, left + 54, top + 60, 0xFF506050);  // body
        p.Fill(left + 29, top + 60, left + 37, top + 88, 0xFF405040);  // legs
        p.Fill(left + 43, top + 60, left + 51, top + 88, 0xFF405040);
        p.Fill(left + 54, top + 30, left + 72, top + 36, 0xFF405040);  // gun
        glyph_art::DrawText(p, left + 4, top + 3, std::to_string(cell), kWhite);
    }
    return p;
}

std::string Bmp(const Picture& p) {
    std::vector<uint8_t> bgr;
    bgr.reserve(p.pixels.size() * 3);
    for (uint32_t c : p.pixels) bgr.push_back(uint8_t(c)), bgr.push_back(uint8_t(c >> 8)), bgr.push_back(uint8_t(c >> 16));
    return d3dx::EncodeBmp24(uint32_t(p.width), uint32_t(p.height), bgr.data());
}

bool BuildConsolePack(const BuildContext& context) {
    std::error_code ec;
    fs::create_directories(context.out / "Data", ec);
    return !ec && WriteConsolePack(context.out / "Data" / "Console.dat");
}

}  // namespace console_images

using namespace console_images;

bool WriteConsolePack(const fs::path& file) {
    CPackWriter pack;
    Picture keiki02 = Keiki02();
    DrawHudMarks(keiki02);
    const bool added = AddHudEntries(pack) && pack.AddEntry("Keiki01.tga", EncodeTga32(Keiki01())) &&
                       pack.AddEntry("Keiki02.tga", EncodeTga32(keiki02)) &&
                       pack.AddEntry("Keiki03.tga", EncodeTga32(Keiki03())) &&
                       pack.AddEntry("Keiki05.tga", EncodeTga32(Canvas(512, 128))) &&
                       pack.AddEntry("Keiki07.tga", EncodeTga32(Canvas(128, 256))) &&
                       pack.AddEntry("Keiki14.tga", EncodeTga32(Canvas(512, 128))) &&
                       pack.AddEntry("Pilot.bmp", Bmp(Pilots())) && pack.AddEntry("Unit.bmp", Bmp(Units()));
    return added && pack.Write(file);
}

std::vector<BuildStep> ConsoleBuildSteps() { return {{"Console.dat", BuildConsolePack}}; }
