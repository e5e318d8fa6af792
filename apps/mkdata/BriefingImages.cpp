#include "apps/mkdata/BriefingImages.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "engine/core/PackWriter.h"
#include "platform/encoding/Encoding.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kGap = 0xFFFF00FF;  // between cells: shows at once when a cut is wrong

// Segments a-g of the digits 0-9, bit 0 = a (top), clockwise, g in the middle.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Cell i's fill, one of twelve distinct dark tones.
constexpr uint32_t kCellTones[12] = {0xFF203860, 0xFF284E30, 0xFF5A3020, 0xFF483060, 0xFF205858, 0xFF585020,
                                     0xFF602838, 0xFF304060, 0xFF406020, 0xFF603C10, 0xFF303030, 0xFF1E2E4E};

// One cell on the grid: a tactical map (tone and grid lines), borders white on the left and
// top and yellow on the right and bottom, coloured corners and the cell's number.
void DrawCell(Picture& p, int mission, int index) {
    const int left = 328 * (index / 4), top = 255 * (index % 4), right = left + 327, bottom = top + 254;
    p.Fill(left, top, right, bottom, kCellTones[index]);
    for (int x = left + 32; x < right; x += 32) p.Fill(x, top, x + 1, bottom, 0xFF607080);
    for (int y = top + 32; y < bottom; y += 32) p.Fill(left, y, right, y + 1, 0xFF607080);
    // A route across the map, different in every cell.
    for (int step = 0; step < 200; ++step) {
        const int x = left + 40 + step, y = top + 200 - (step * (index + 2)) % 150;
        p.Fill(x, y, x + 3, y + 3, 0xFFE0C040);
    }
    p.Fill(left, top, right, top + 1, 0xFFFFFFFF);
    p.Fill(left, top, left + 1, bottom, 0xFFFFFFFF);
    p.Fill(left, bottom - 1, right, bottom, 0xFFFFFF00);
    p.Fill(right - 1, top, right, bottom, 0xFFFFFF00);
    p.Fill(left + 1, top + 1, left + 9, top + 9, 0xFFFF2020);
    p.Fill(right - 9, top + 1, right - 1, top + 9, 0xFF20FF20);
    p.Fill(left + 1, bottom - 9, left + 9, bottom - 1, 0xFF2060FF);
    p.Fill(right - 9, bottom - 9, right - 1, bottom - 1, 0xFFFFFFFF);
    DrawNumber(p, left + 16, top + 16, 24, mission, 2, 0xFFC0C0C0);
    DrawNumber(p, left + 124, top + 72, 110, index, 2, 0xFFF0F0F0);
}

Picture BriefingPicture(int mission) {
    Picture p(1024, 1024);
    p.Fill(0, 0, 1024, 1024, kGap);
    for (int index = 0; index < 12; ++index) DrawCell(p, mission, index);
    return p;
}

// A triangle pointing left or right in the box (left, top)-(left + 15, top + 16).
void Arrow(Picture& p, int left, int top, bool right, uint32_t colour) {
    for (int row = 0; row < 16; ++row) {
        const int width = row < 8 ? row + 1 : 16 - row;
        const int from = right ? left + 3 : left + 12 - width;
        p.Fill(from, top + row, from + width, top + row + 1, colour);
    }
}

// The briefing screen's sheet; the label areas stay transparent.
Picture BriefingSheet() {
    Picture p(1024, 1024);
    p.Box(1, 1, 801, 71, 0xE0102030, 0xFF6A90C0);
    p.Fill(1, 66, 801, 68, 0xFF6A90C0);
    // Page panel: top bar with the two page buttons, the frame round the picture area, bottom.
    p.Box(1, 72, 336, 95, 0xF0203850, 0xFF8AB0E0);
    Arrow(p, 292, 76, false, 0xFFB0C8E8);
    Arrow(p, 314, 76, true, 0xFFB0C8E8);
    p.Box(1, 95, 336, 471, 0xC0101820, 0xFF8AB0E0);
    p.Fill(1, 471, 336, 475, 0xFF8AB0E0);
    p.Box(5, 476, 332, 594, 0xC0081018, 0xFF406080);
    // Left panel: the squadron's board. Its rules stop above the screen's bottom strip (from
    // row 560 of the sheet on), which holds the screen's title.
    p.Box(337, 72, 787, 620, 0xB0101C28, 0xFF6A90C0);
    for (int y = 100; y < 560; y += 40) p.Fill(357, y, 767, y + 1, 0x80406080);
    // Back button: normal, hover, pressed.
    const uint32_t fills[3] = {0xFF2A4A7A, 0xFF3A6AAA, 0xFF1A2A4A};
    for (int i = 0; i < 3; ++i) p.Box(337, 621 + 29 * i, 438, 649 + 29 * i, fills[i], 0xFF8AB0E0);
    Arrow(p, 826, 1, false, 0xFFFFFFFF);
    Arrow(p, 853, 1, true, 0xFFFFFFFF);
    return p;
}

}  // namespace

void DrawDigit(Picture& p, int x, int y, int h, int digit, uint32_t colour) {
    const int w = h / 2, t = std::max(2, h / 10), m = y + h / 2 - t / 2;
    const uint8_t on = kSegments[digit % 10];
    if (on & 0x01) p.Fill(x, y, x + w, y + t, colour);
    if (on & 0x02) p.Fill(x + w - t, y, x + w, y + h / 2, colour);
    if (on & 0x04) p.Fill(x + w - t, y + h / 2, x + w, y + h, colour);
    if (on & 0x08) p.Fill(x, y + h - t, x + w, y + h, colour);
    if (on & 0x10) p.Fill(x, y + h / 2, x + t, y + h, colour);
    if (on & 0x20) p.Fill(x, y, x + t, y + h / 2, colour);
    if (on & 0x40) p.Fill(x, m, x + w, m + t, colour);
}

void DrawNumber(Picture& p, int x, int y, int h, int number, int digits, uint32_t colour) {
    for (int i = digits - 1; i >= 0; --i, number /= 10) DrawDigit(p, x + i * (h * 2 / 3), y, h, number % 10, colour);
}

bool AddBriefingImages(CPackWriter& pack) { return pack.AddEntry("Breafing01.tga", EncodeTga32(BriefingSheet())); }

bool BuildBriefingPack(const BuildContext& context) {
    CPackWriter pack;
    for (int number = 0; number <= 10; ++number) {
        const std::string name = platform::Utf8ToCp932("ブリーフィング") + char('0' + number / 10) + char('0' + number % 10) + ".bmp";
        if (!pack.AddEntry(name, EncodeBmp24(BriefingPicture(number)))) return false;
    }
    std::error_code ec;
    fs::create_directories(context.out / "Data", ec);
    return !ec && pack.Write(context.out / "Data" / "Briefing.dat");
}
