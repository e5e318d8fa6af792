/*
 * Draws the map mode's pictures in memory from fills, polygons, rings and caption text, then
 * encodes and writes them. The two 256 x 256 sheets are drawn at fixed coordinates and go together
 * into one pack. The overviews take another path: each map's raw heights are read into a square
 * array, sampled under the pixels, shaded, and written as a bitmap into the same map folder.
 * Nothing is kept between calls, but the height files must be on disk before the overviews are
 * built, and within a picture later shapes cover earlier ones.
 */
#include "apps/mkdata/MapModeImages.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "apps/mkdata/CaptionFont.h"
#include "engine/core/PackWriter.h"

namespace fs = std::filesystem;

namespace map_mode_images {

constexpr uint32_t kFriend = 0xFF50B0FF;
constexpr uint32_t kFoe = 0xFFFF5040;
constexpr uint32_t kOutline = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFFFFE040;
constexpr uint32_t kRouteBlue = 0xFF2874FF;
constexpr uint32_t kNameGround = 0xA0000000;
constexpr uint32_t kSelectedGround = 0xE0E0C020;
constexpr int kOverviewSide = 1024;
// 1024 pixels of 2 units cover 2048 world units; MapOverviewPicture holds that product as the
// literal 2048.0, so a change here or to kOverviewSide must be made there too.
constexpr double kWorldPerPixel = 2.0;
constexpr double kWorldPerSample = 4.0;

struct Point {
    double x, y;
};

// Fills the pixels whose centres lie inside the convex polygon (corners in either order).
void FillPolygon(Picture& p, const std::vector<Point>& corners, uint32_t colour) {
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const Point& c : corners) minX = std::min(minX, c.x), maxX = std::max(maxX, c.x), minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y)
        for (int x = int(std::floor(minX)); x <= int(std::ceil(maxX)); ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            const double px = x + 0.5, py = y + 0.5;
            // The side of the edges the centre lies on, set by the first non-zero cross product; a
            // later edge with the other sign puts the pixel outside. For the square (0,0), (2,0),
            // (2,2), (0,2) the centre (0.5, 0.5) gives 1, then 3, and stays in, while (2.5, 0.5)
            // gives 1, then -1, and is out.
            int sign = 0;
            bool inside = true;
            for (size_t i = 0; i < corners.size() && inside; ++i) {
                const Point& a = corners[i];
                const Point& b = corners[(i + 1) % corners.size()];
                const double cross = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
                // A centre exactly on an edge's line gives 0, which counts against neither side,
                // so centres on the border are filled.
                const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
                if (s != 0 && sign != 0 && s != sign) inside = false;
                if (s != 0) sign = s;
            }
            if (inside) p.pixels[size_t(y) * p.width + x] = colour;
        }
}

// A ring (or a disc with inner 0) around (cx, cy) in pixel units.
void Ring(Picture& p, double cx, double cy, double outer, double inner, uint32_t colour) {
    for (int y = int(cy - outer) - 1; y <= int(cy + outer) + 1; ++y)
        for (int x = int(cx - outer) - 1; x <= int(cx + outer) + 1; ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= outer && d >= inner) p.pixels[size_t(y) * p.width + x] = colour;
        }
}

void Text(Picture& p, int x, int y, const char* utf8, int height, uint32_t colour) {
    const CCaptionFont font(height);
    font.Draw(p, x, y, utf8, colour);
}

// Text centred in a box, clipped to it.
void BoxText(Picture& p, int left, int top, int right, int bottom, const char* utf8, int height, uint32_t colour) {
    const CCaptionFont font(height);
    // The text is drawn in a picture of the box's own size, which cuts it at the box's edges. The
    // copy back has no bounds test, so the box must lie inside p.
    Picture scratch(right - left, bottom - top);
    font.DrawCentred(scratch, 0, 0, scratch.width, scratch.height, utf8, colour);
    // A zero pixel means no ink and leaves the box's ground in place; an ink pixel replaces what
    // was there, alpha included, with no blending.
    for (int y = 0; y < scratch.height; ++y)
        for (int x = 0; x < scratch.width; ++x)
            if (const uint32_t c = scratch.pixels[size_t(y) * scratch.width + x]) p.pixels[size_t(top + y) * p.width + left + x] = c;
}

// A heading symbol in the box at (left, top): an arrow pointing up the screen.
void Symbol(Picture& p, int left, int top, uint32_t colour) {
    const double cx = left + 9.5;
    FillPolygon(p, {{cx, top + 0.5}, {left + 18.5, top + 21.5}, {cx, top + 16.0}, {left + 0.5, top + 21.5}}, kOutline);
    FillPolygon(p, {{cx, top + 3.0}, {left + 16.0, top + 19.0}, {cx, top + 14.0}, {left + 3.0, top + 19.0}}, colour);
}

// A crosshair of four ticks in a ring, centred in the box.
void Crosshair(Picture& p, int left, int top, int size, uint32_t colour) {
    const double c = size / 2.0, r = size / 2.0 - 1.0;
    Ring(p, left + c, top + c, r, r - 2.0, kOutline);
    Ring(p, left + c, top + c, r - 0.5, r - 1.5, colour);
    // The ticks come after the rings and cross them. Integer division keeps them on whole pixels:
    // at size 23 each is 7 long and the middle 9 stay open.
    const int mid = left + size / 2, midY = top + size / 2;
    p.Fill(mid - 1, top, mid + 1, top + size / 3, colour);
    p.Fill(mid - 1, top + size - size / 3, mid + 1, top + size, colour);
    p.Fill(left, midY - 1, left + size / 3, midY + 1, colour);
    p.Fill(left + size - size / 3, midY - 1, left + size, midY + 1, colour);
}

// The pointer: an arrow whose tip is the box's top-left pixel.
void Arrow(Picture& p, int left, int top) {
    FillPolygon(p, {{left + 0.0, top + 0.0}, {left + 14.5, top + 13.0}, {left + 8.5, top + 13.5}, {left + 12.5, top + 19.5},
                    {left + 9.5, top + 20.0}, {left + 5.5, top + 14.5}, {left + 0.0, top + 19.0}},
                kOutline);
    FillPolygon(p, {{left + 1.5, top + 3.0}, {left + 11.5, top + 12.0}, {left + 6.5, top + 12.5}, {left + 10.5, top + 18.5},
                    {left + 9.5, top + 18.8}, {left + 5.5, top + 12.8}, {left + 1.5, top + 16.0}},
                kWhite);
}

struct ModelName {
    int left, top, right, bottom;
    const char* name;
};

// The unit models' names as the marks show them, at the rectangles the marks read.
constexpr ModelName kModelNames[] = {
    {79, 69, 100, 79, "12A"},   {79, 80, 108, 90, "12B"},   {79, 91, 108, 101, "PLX-15"}, {79, 102, 110, 112, "PLX-20"},
    {79, 113, 110, 123, "PLX-24"}, {79, 124, 107, 134, "T-7"}, {79, 135, 111, 145, "Tr-1"},
    {145, 69, 167, 79, "SPL3"}, {145, 80, 174, 90, "SPL-3C"}, {145, 91, 181, 101, "SPL-4"}, {145, 102, 174, 112, "SPL-5"},
    {145, 113, 178, 123, "KPz-9"}, {145, 124, 172, 134, "KPz-9B"}, {145, 135, 173, 145, "SPz-4"},
    {145, 146, 177, 156, "SPW-6"}, {145, 157, 177, 167, "Flak-2"}, {145, 168, 179, 178, "MLRS"},
    {145, 179, 177, 189, "GZ-3"}, {145, 190, 180, 200, "Tr-52"}, {145, 201, 173, 211, "Hs-7"}, {145, 212, 173, 222, "Hs-7B"},
};
// Distance right from a name to its selected copy: 12A stands at x 79, its copy at 112. The left
// column's copies end by 144, clear of the right column at 145.
constexpr int kSelectedNameShift = 33;
constexpr int kSelectedLabelShift = 44;

// The ground must be filled before the text, as BoxText touches only the pixels that carry ink.
void Label(Picture& p, int left, int top, int right, int bottom, const char* utf8, uint32_t ground, uint32_t ink) {
    p.Fill(left, top, right, bottom, ground);
    BoxText(p, left, top, right, bottom, utf8, 9, ink);
}

// Cursor, unit marks, labels, model names, durability bars and route markers.
Picture MapMode03() {
    // The marks read their images from this sheet by rectangle, so moving a shape here means
    // moving the rectangle that reads it as well.
    Picture p(256, 256);
    Symbol(p, 1, 1, kFriend);
    Symbol(p, 21, 1, kFoe);
    Arrow(p, 1, 25);
    Crosshair(p, 17, 25, 22, 0xFF40FFFF);                     // route point or probe
    Ring(p, 96.5, 35.5, 8.5, 6.0, kFoe);                      // ground blocked
    FillPolygon(p, {{90.5, 30.0}, {92.0, 28.5}, {102.5, 41.0}, {101.0, 42.5}}, kFoe);
    Crosshair(p, 85, 1, 23, 0xFFA0A0A0);                      // no target
    Crosshair(p, 61, 1, 23, 0xFF40FF60);                      // escort
    Crosshair(p, 109, 1, 23, kYellow);                        // scan
    Crosshair(p, 133, 1, 23, kFoe);                           // attack
    for (int j = 0; j < 5; ++j) {
        Ring(p, 23 * j + 11.0, 58.0, 10.5, 0.0, kOutline);
        Ring(p, 23 * j + 11.0, 58.0, 9.0, 0.0, kRouteBlue);
        const char digit[2] = {char('1' + j), 0};
        BoxText(p, 23 * j + 1, 48, 23 * j + 22, 69, digit, 12, kWhite);
    }
    for (int slot = 0; slot < 4; ++slot) {
        const std::string text = "No." + std::to_string(slot + 1);
        const int top = 69 + 11 * slot;
        Label(p, 1, top, 30, top + 10, text.c_str(), kNameGround, kFriend);
        Label(p, 1, top + kSelectedLabelShift, 30, top + kSelectedLabelShift + 10, text.c_str(), kSelectedGround, kOutline);
    }
    Label(p, 201, 1, 238, 11, "ENEMY", kNameGround, kFoe);
    for (const ModelName& n : kModelNames) {
        Label(p, n.left, n.top, n.right, n.bottom, n.name, kNameGround, kWhite);
        Label(p, n.left + kSelectedNameShift, n.top, n.right + kSelectedNameShift, n.bottom, n.name, kSelectedGround, kOutline);
    }
    p.Fill(1, 245, 27, 251, kNameGround);  // a model without a name
    p.Box(108, 28, 150, 33, 0x00000000, 0xFFC0C0C0);
    p.Fill(108, 33, 148, 36, 0xFF30E040);
    p.Fill(108, 36, 148, 39, kYellow);
    p.Fill(108, 39, 148, 42, kFoe);
    return p;
}

// The command menu: the box (its middle rows also make the sub-menu's box, its last two the
// sub-menu's bottom edge) and the highlight bar; the text strips stay clear for the texts the
// menu draws there.
Picture MapMode05() {
    // The body is filled first, and the upper strip and edge lines go over it. The highlight bar
    // has an area of its own from y 109, under the box that ends at 108.
    Picture p(256, 256);
    p.Fill(0, 0, 101, 108, 0xD0102038);
    p.Fill(0, 0, 101, 1, 0xFF80A8E0);
    p.Fill(1, 1, 100, 14, 0xE0284878);
    p.Fill(0, 0, 1, 108, 0xFF80A8E0);
    p.Fill(100, 0, 101, 108, 0xFF80A8E0);
    p.Fill(0, 106, 101, 108, 0xFF80A8E0);
    p.Fill(2, 109, 99, 123, 0x9060A0FF);
    p.Fill(2, 109, 99, 110, 0xFFA0C8FF);
    p.Fill(2, 122, 99, 123, 0xFFA0C8FF);
    return p;
}

// Turns a stored 0 to 65535 into 0.0 to 1.0. A position off the grid takes the nearest edge
// sample, which HeightAt relies on when it asks for the column and row after the last.
double Sample(const std::vector<uint16_t>& heights, int side, int column, int row) {
    column = std::clamp(column, 0, side - 1);
    row = std::clamp(row, 0, side - 1);
    return heights[size_t(row) * side + column] / 65535.0;
}

// The normalised height at a world point, bilinear between the samples: sample (column, row)
// stands at x = 4 column, z = 4 (side - row).
double HeightAt(const std::vector<uint16_t>& heights, int side, double x, double z) {
    // Row 0 is the far z edge, so rows grow as z falls. With side 512, x = 6 and z = 2044 give c =
    // 1.5 and r = 1: the mean of columns 1 and 2 in row 1.
    const double c = x / kWorldPerSample, r = side - z / kWorldPerSample;
    // floor, not a plain cast, keeps fc and fr within 0 to 1 for negative positions too, which
    // occur where the picture reaches beyond the terrain.
    const int c0 = int(std::floor(c)), r0 = int(std::floor(r));
    const double fc = c - c0, fr = r - r0;
    const double top = Sample(heights, side, c0, r0) * (1 - fc) + Sample(heights, side, c0 + 1, r0) * fc;
    const double bottom = Sample(heights, side, c0, r0 + 1) * (1 - fc) + Sample(heights, side, c0 + 1, r0 + 1) * fc;
    return top * (1 - fr) + bottom * fr;
}

uint32_t Shade(double r, double g, double b, double light) {
    // Clamped after lighting so that a bright channel cannot spill into the next one: 0.5 at light
    // 1.2 gives 153, and 0.9 stops at 255.
    auto byte = [light](double c) { return uint32_t(std::lround(std::clamp(c * light, 0.0, 1.0) * 255.0)); };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

bool ReadHeights(const fs::path& file, std::vector<uint16_t>& heights, int& side) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    side = int(std::lround(std::sqrt(double(bytes.size() / 2))));
    // Squaring the side back refuses odd lengths and sample counts that are not square: 10 bytes
    // give side 2, which needs 8. A file that did not open gives side 0.
    if (side < 2 || size_t(side) * side * 2 != bytes.size()) return false;
    heights.resize(size_t(side) * side);
    // Samples are stored low byte first: 34 12 is 0x1234. The uint8_t casts stop a byte above 127
    // from being sign-extended.
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    return true;
}

bool BuildMapModePack(const BuildContext& context) {
    std::error_code ec;
    fs::create_directories(context.out / "Data", ec);
    return !ec && WriteMapModePack(context.out / "Data" / "MapMode.dat");
}

bool BuildMapOverviews(const BuildContext& context) { return WriteMapOverviews(context.out / "Data"); }

}  // namespace map_mode_images

using namespace map_mode_images;

bool WriteMapModePack(const fs::path& file) {
    CPackWriter pack;
    return pack.AddEntry("MapMode03.tga", EncodeTga32(MapMode03())) &&
           pack.AddEntry("MapMode05.tga", EncodeTga32(MapMode05())) && pack.Write(file);
}

Picture MapOverviewPicture(const std::vector<uint16_t>& heights, int side) {
    Picture p(kOverviewSide, kOverviewSide);
    const double extent = side * kWorldPerSample;
    // When this is false, h stays empty and the whole picture becomes dark ground, so the drawing
    // loop must test it before calling at.
    const bool valid = side >= 2 && heights.size() == size_t(side) * side;
    // The height under every pixel first; the slope then comes from the neighbouring pixels.
    std::vector<double> h(valid ? p.pixels.size() : 0);
    for (int v = 0; valid && v < kOverviewSide; ++v)
        for (int u = 0; u < kOverviewSide; ++u)
            h[size_t(v) * kOverviewSide + u] =
                HeightAt(heights, side, (u + 0.5) * kWorldPerPixel, 2048.0 - (v + 0.5) * kWorldPerPixel);
    // Off the picture the edge pixel is repeated, so border pixels take their slope from one
    // neighbour only.
    const auto at = [&h](int u, int v) {
        return h[size_t(std::clamp(v, 0, kOverviewSide - 1)) * kOverviewSide + size_t(std::clamp(u, 0, kOverviewSide - 1))];
    };
    for (int v = 0; v < kOverviewSide; ++v) {
        for (int u = 0; u < kOverviewSide; ++u) {
            const double x = (u + 0.5) * kWorldPerPixel, z = 2048.0 - (v + 0.5) * kWorldPerPixel;
            uint32_t& out = p.pixels[size_t(v) * kOverviewSide + u];
            // A side of 256 reaches 1024 units and fills only the lower left quarter of the
            // picture; a side above 512 is cut at 2048 units.
            if (!valid || x > extent || z > extent) {
                out = ((u / 8 + v / 8) % 2) ? 0xFF20242C : 0xFF1C2028;
                continue;
            }
            const double height = at(u, v);
            // Light from the upper left of the picture (towards -x, +z).
            const double dx = at(u + 1, v) - at(u - 1, v), dz = at(u, v - 1) - at(u, v + 1);
            // The factor 12 makes small slopes visible: a difference of 0.01 gives 1.12, and from
            // about 0.017 on the clamp holds the light at its limit.
            const double light = std::clamp(1.0 + (dz - dx) * 12.0, 0.8, 1.2);
            double r = 0.33 + 0.35 * height, g = 0.48 + 0.12 * height - 0.1 * height * height, b = 0.24 + 0.12 * height;
            // A contour line every tenth of the height range.
            const double band = height * 10.0, fraction = band - std::floor(band);
            // The line covers both sides of a tenth: 0.497 gives band 4.97 and is darkened, as is
            // 0.503. The 0.02 floor keeps flat ground at height 0 from turning dark as a whole.
            if (height > 0.02 && (fraction < 0.035 || fraction > 0.965)) r *= 0.72, g *= 0.72, b *= 0.72;
            // A grid line every 256 world units.
            if (u % 128 == 0 || v % 128 == 0) r = r * 0.8 + 0.1, g = g * 0.8 + 0.1, b = b * 0.8 + 0.12;
            out = Shade(r, g, b, light);
        }
    }
    return p;
}

bool WriteMapOverviews(const fs::path& dataFolder) {
    std::error_code ec;
    bool ok = true;
    int written = 0;
    for (const auto& entry : fs::directory_iterator(dataFolder / "Map", ec)) {
        const fs::path heightFile = entry.path() / "Landscape" / "Heightmap.raw";
        if (!entry.is_directory() || !fs::exists(heightFile)) continue;
        std::vector<uint16_t> heights;
        int side = 0;
        if (!ReadHeights(heightFile, heights, side)) {
            ok = false;
            continue;
        }
        std::ofstream out(entry.path() / "Map_Top.bmp", std::ios::binary | std::ios::trunc);
        out << EncodeBmp24(MapOverviewPicture(heights, side));
        out.close();
        // Tested after close, since buffered bytes may fail to reach the disk only then; a file
        // that did not open fails here too.
        ok = bool(out) && ok;
        ++written;
    }
    // Finding no map at all is also a failure, which is what happens when this runs before the
    // height files are made.
    return !ec && ok && written > 0;
}

std::vector<BuildStep> MapModeBuildSteps() {
    return {{"MapMode.dat", BuildMapModePack}, {"Map overviews", BuildMapOverviews}};
}
