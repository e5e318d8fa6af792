#include "apps/mkdata/ConsoleImages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "apps/mkdata/CaptionFont.h"
#include "apps/mkdata/ConsoleGlyphArt.h"
#include "apps/mkdata/CrewFaces.h"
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

// Pilot: the eleven crews' 36 x 44 faces, six in the upper row and five in the lower.
Picture Pilots() {
    Picture p(256, 128);
    Checker(p);
    for (int f = 0; f < kCrewFaces; ++f) DrawCrewFace(p, 37 * (f % 6) + 1, f < 6 ? 1 : 46, 36, 44, f);
    return p;
}

// The units' pictures: side views facing right in the 80 x 96 slot of a cell, on the target
// panel's dark green.
constexpr uint32_t kSlotGround = 0xFF102818;
constexpr uint32_t kSlotFrame = 0xFF60E060;
constexpr uint32_t kHull = 0xFF607060, kOlive = 0xFF6A6A50, kDark = 0xFF404C40, kLight = 0xFF90A48C;
constexpr uint32_t kTrack = 0xFF283028, kVisor = 0xFF80E0A0, kEarth = 0xFF30502C, kWater = 0xFF183C3C;

// Drawing in one slot, in the slot's own coordinates, clipped inside its frame.
struct Slot {
    Picture& p;
    int x, y;
    void Fill(int left, int top, int right, int bottom, uint32_t c) {
        p.Fill(x + std::max(left, 1), y + std::max(top, 1), x + std::min(right, 79), y + std::min(bottom, 95), c);
    }
    void Box(int left, int top, int right, int bottom, uint32_t fill, uint32_t edge) {
        Fill(left, top, right, bottom, edge), Fill(left + 1, top + 1, right - 1, bottom - 1, fill);
    }
    void Disc(int cx, int cy, int r, uint32_t c) {
        for (int dy = -r; dy <= r; ++dy) {
            int w = r;
            while (w * w + dy * dy > r * r) --w;
            Fill(cx - w, cy + dy, cx + w + 1, cy + dy + 1, c);
        }
    }
    // A bar t pixels thick from (x0, y0) to (x1, y1).
    void Slant(int x0, int y0, int x1, int y1, int t, uint32_t c) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const int px = x0 + (x1 - x0) * i / std::max(steps, 1), py = y0 + (y1 - y0) * i / std::max(steps, 1);
            Fill(px, py, px + t, py + t, c);
        }
    }
    void Wheel(int cx, int cy, int r) { Disc(cx, cy, r, kTrack), Disc(cx, cy, r / 2, kLight); }
    // A track run from left to right, h high with its top at `top`, and its road wheels.
    void Tracks(int left, int right, int top, int h) {
        Disc(left + h / 2, top + h / 2, h / 2, kTrack), Disc(right - h / 2 - 1, top + h / 2, h / 2, kTrack);
        Fill(left + h / 2, top, right - h / 2, top + h, kTrack);
        for (int cx = left + h / 2; cx < right - h / 2 + 2; cx += (right - left - h) / 4) Disc(cx, top + h / 2, h / 2 - 2, kDark);
    }
    void Earth(int top) { Fill(1, top, 79, top + 2, kEarth); }
};

// A walking machine: the legs' length, the torso's half width, the rifle's length and what
// rides on the shoulder tell the models apart.
struct WalkerLook {
    int leg, halfWidth, gun;
    enum { kBare, kCannon, kRadar } mount;
    uint32_t hull;
};

void Walker(Slot& s, const WalkerLook& w) {
    const int cx = 40, hip = 82 - w.leg, top = hip - 30, knee = hip + w.leg / 2;
    s.Fill(cx - 10, hip, cx - 3, knee, kDark), s.Fill(cx - 14, knee, cx - 7, 82, kDark);  // far leg striding back
    s.Fill(cx - 19, 82, cx - 4, 86, kDark);
    s.Fill(cx + 1, hip, cx + 8, knee, w.hull), s.Fill(cx + 4, knee, cx + 11, 82, w.hull);  // near leg
    s.Box(cx + 1, knee - 3, cx + 11, knee + 3, w.hull, kLight);
    s.Fill(cx + 1, 82, cx + 17, 86, w.hull);
    s.Fill(cx - w.halfWidth - 6, top + 4, cx - w.halfWidth, top + 22, kDark);  // back pack
    s.Box(cx - w.halfWidth, top, cx + w.halfWidth, hip + 2, w.hull, kLight);
    s.Box(cx - 5, top - 9, cx + 6, top + 1, w.hull, kLight);  // head and visor
    s.Fill(cx + 1, top - 6, cx + 6, top - 3, kVisor);
    s.Fill(cx - 3, top + 5, cx + 5, top + 22, kDark);  // arm and rifle
    s.Fill(cx + 1, top + 18, cx + 14, top + 23, kDark);
    s.Fill(cx + 6, top + 14, cx + 6 + w.gun, top + 18, kLight);
    s.Fill(cx + 8, top + 18, cx + 12, top + 24, kLight);
    if (w.mount == WalkerLook::kCannon) {
        s.Fill(cx - w.halfWidth + 2, top - 7, cx + 4, top, kDark);
        s.Fill(cx + 4, top - 5, cx + 4 + w.gun, top - 2, kLight);
    } else if (w.mount == WalkerLook::kRadar) {
        s.Fill(cx - w.halfWidth + 3, top - 22, cx - w.halfWidth + 5, top, kLight);  // mast and dish
        s.Slant(cx - w.halfWidth - 4, top - 24, cx - w.halfWidth + 6, top - 14, 2, kLight);
    }
    s.Earth(86);
}

void OmniLoader(Slot& s) { Walker(s, {28, 12, 30, WalkerLook::kBare, kHull}); }
void OmniLightLoader(Slot& s) { Walker(s, {36, 9, 18, WalkerLook::kBare, kHull}); }
void SeifertLoader(Slot& s) { Walker(s, {24, 16, 26, WalkerLook::kCannon, kOlive}); }
void SeifertCommandLoader(Slot& s) { Walker(s, {24, 16, 22, WalkerLook::kRadar, kOlive}); }

void Tank(Slot& s) {
    s.Tracks(4, 76, 66, 14);
    s.Box(6, 56, 74, 67, kHull, kLight);
    s.Box(22, 44, 54, 57, kHull, kLight);  // turret and long gun
    s.Fill(54, 48, 79, 51, kLight);
    s.Fill(30, 40, 38, 44, kDark);
    s.Earth(80);
}

void TrackedCarrier(Slot& s) {
    s.Tracks(4, 76, 66, 14);
    s.Box(6, 38, 66, 67, kHull, kLight);  // tall box hull with a sloped nose
    s.Slant(66, 44, 74, 60, 4, kHull);
    s.Fill(66, 48, 72, 67, kHull);
    s.Fill(10, 44, 20, 62, kDark);  // rear door
    s.Fill(26, 44, 32, 50, kVisor), s.Fill(36, 44, 42, 50, kVisor);
    s.Fill(44, 32, 52, 38, kDark), s.Fill(52, 33, 62, 35, kLight);  // machine gun
    s.Earth(80);
}

void WheeledCarrier(Slot& s) {
    s.Box(4, 42, 70, 68, kHull, kLight);
    s.Slant(68, 46, 72, 62, 4, kHull);
    s.Fill(68, 50, 72, 68, kHull);
    s.Fill(26, 48, 32, 54, kVisor), s.Fill(36, 48, 42, 54, kVisor);
    s.Box(40, 34, 58, 43, kHull, kLight), s.Fill(58, 37, 70, 39, kLight);  // turret and short cannon
    for (int cx : {14, 30, 48, 64}) s.Wheel(cx, 72, 7);
    s.Earth(80);
}

void AntiAircraft(Slot& s) {
    s.Tracks(4, 76, 66, 14);
    s.Box(6, 56, 74, 67, kHull, kLight);
    s.Box(14, 34, 54, 57, kOlive, kLight);  // tall open mount, twin barrels raised
    s.Fill(18, 38, 50, 44, kDark);
    s.Slant(44, 36, 68, 12, 3, kLight), s.Slant(49, 40, 75, 14, 3, kLight);
    s.Fill(22, 20, 24, 34, kLight), s.Disc(23, 18, 7, kLight), s.Disc(24, 18, 4, kDark);  // radar
    s.Earth(80);
}

void Truck(Slot& s) {
    s.Box(4, 36, 52, 62, kOlive, kLight);  // canvas over the bed
    for (int x = 14; x < 52; x += 12) s.Fill(x, 37, x + 1, 61, kDark);
    s.Fill(4, 62, 56, 66, kDark);
    s.Box(54, 42, 76, 66, kHull, kLight);  // cab
    s.Fill(64, 46, 74, 54, kVisor);
    for (int cx : {14, 30, 66}) s.Wheel(cx, 70, 7);
    s.Earth(78);
}

void GroundBattery(Slot& s) {
    for (int i = 0; i < 6; ++i) s.Fill(20 - 3 * i, 44 + 6 * i, 60 + 3 * i, 78, kHull);  // the mound, widest low
    s.Box(18, 36, 62, 46, kHull, kLight);  // concrete cap
    s.Fill(30, 54, 62, 60, kTrack);        // firing slit and barrel
    s.Fill(56, 55, 79, 59, kLight);
    for (int x = 4; x < 70; x += 10) s.Box(x, 72, x + 10, 78, kOlive, kDark);  // sand bags
    s.Earth(78);
}

void RocketLauncher(Slot& s) {
    s.Fill(4, 60, 60, 66, kDark);  // chassis and cab
    s.Box(58, 44, 76, 66, kHull, kLight);
    s.Fill(66, 48, 74, 55, kVisor);
    s.Slant(10, 58, 44, 40, 3, kDark);  // erector and the missile laid on it
    s.Slant(6, 52, 56, 18, 8, kLight);
    s.Slant(56, 18, 62, 14, 4, kLight);
    for (int cx : {12, 26, 40, 66}) s.Wheel(cx, 70, 6);
    s.Earth(78);
}

void Train(Slot& s) {
    s.Box(4, 36, 76, 66, kOlive, kLight);  // box car
    s.Fill(4, 32, 76, 36, kDark);
    s.Box(28, 40, 52, 64, kOlive, kDark);  // sliding door
    s.Fill(1, 60, 4, 63, kDark), s.Fill(76, 60, 79, 63, kDark);  // couplings
    for (int cx : {10, 22, 58, 70}) s.Wheel(cx, 70, 5);
    s.Fill(1, 76, 79, 78, kLight);  // the rail and its sleepers
    for (int x = 4; x < 78; x += 8) s.Fill(x, 78, x + 4, 81, kDark);
}

void TransportPlane(Slot& s) {
    s.Box(6, 40, 70, 54, kHull, kLight);  // fuselage and nose
    s.Disc(69, 47, 7, kHull);
    s.Fill(68, 43, 74, 46, kVisor);
    s.Slant(6, 22, 16, 40, 6, kHull);  // tail fin and plane
    s.Fill(2, 38, 22, 42, kLight);
    s.Fill(26, 38, 56, 42, kLight);  // high wing and an engine under it
    s.Box(34, 42, 50, 48, kDark, kLight);
    s.Fill(50, 43, 54, 47, kLight);
    s.Fill(40, 54, 44, 60, kDark), s.Wheel(42, 62, 3);
}

void Helicopter(Slot& s) {
    s.Fill(4, 30, 76, 32, kLight);   // main rotor and mast
    s.Fill(38, 32, 42, 40, kDark);
    s.Disc(46, 50, 12, kHull);       // cabin and canopy
    s.Fill(34, 40, 58, 58, kHull);
    s.Fill(50, 42, 58, 50, kVisor);
    s.Fill(6, 44, 36, 50, kHull);    // tail boom and tail rotor
    s.Slant(2, 36, 10, 44, 3, kLight);
    s.Fill(28, 56, 56, 60, kDark);   // stub wing and missiles
    s.Fill(30, 60, 52, 63, kLight);
    s.Fill(34, 62, 36, 68, kDark), s.Fill(52, 62, 54, 68, kDark);  // skids
    s.Fill(28, 68, 62, 70, kDark);
}

void Submarine(Slot& s) {
    s.Fill(1, 58, 79, 95, kWater);
    s.Disc(14, 62, 8, kHull), s.Disc(66, 62, 8, kHull);  // hull half awash
    s.Fill(14, 54, 66, 71, kHull);
    s.Box(32, 34, 46, 56, kHull, kLight);  // sail, planes and periscope
    s.Fill(28, 40, 50, 43, kLight);
    s.Fill(40, 22, 42, 34, kLight);
    for (int x = 2; x < 78; x += 6) s.Fill(x, 58, x + 3, 59, kLight);  // the water line
}

void Installation(Slot& s) {
    s.Box(6, 44, 42, 78, kHull, kLight);  // fuel tank
    s.Disc(24, 44, 18, kHull);
    s.Fill(6, 54, 42, 56, kDark), s.Fill(6, 66, 42, 68, kDark);
    s.Fill(58, 14, 62, 78, kLight);  // lattice mast with a dish
    for (int y = 20; y < 78; y += 10) s.Slant(54, y, 66, y + 8, 1, kDark);
    s.Disc(64, 20, 6, kLight), s.Disc(65, 20, 3, kDark);
    s.Earth(78);
}

// Unit: the units' pictures, each 80 x 96 (the target panel's picture slot) at the top left of
// a 128 x 128 cell, four cells by four, each numbered. The unit list points every unit at the
// cell of its kind.
Picture Units() {
    static void (*const kCells[16])(Slot&) = {
        OmniLoader, OmniLightLoader, WheeledCarrier, Train,
        TransportPlane, Truck, SeifertLoader, SeifertCommandLoader,
        Tank, TrackedCarrier, AntiAircraft, RocketLauncher,
        GroundBattery, Submarine, Helicopter, Installation};
    Picture p(512, 512);
    for (int cell = 0; cell < 16; ++cell) {
        Slot slot{p, 128 * (cell % 4), 128 * (cell / 4)};
        p.Box(slot.x, slot.y, slot.x + 80, slot.y + 96, kSlotGround, kSlotFrame);
        kCells[cell](slot);
        glyph_art::DrawText(p, slot.x + 4, slot.y + 3, std::to_string(cell), kWhite);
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
