#include "apps/mkdata/HudImages.h"

#include <cmath>

#include "apps/mkdata/CaptionFont.h"
#include "engine/core/PackWriter.h"

namespace {

constexpr uint32_t kHudGreen = 0xFF40FF60;
constexpr uint32_t kHudFriend = 0xFF40C0FF;
constexpr uint32_t kHudEnemy = 0xFFFF4030;
constexpr uint32_t kHudTarget = 0xFFFFE020;
constexpr uint32_t kLeave = 0x01000000;

// Corner brackets of a box, `arm` pixels long and two thick.
void Brackets(Picture& p, int left, int top, int right, int bottom, int arm, uint32_t colour) {
    for (const int x : {left, right - 2}) {
        p.Fill(x, top, x + 2, top + arm, colour);
        p.Fill(x, bottom - arm, x + 2, bottom, colour);
    }
    for (const int y : {top, bottom - 2}) {
        p.Fill(left, y, left + arm, y + 2, colour);
        p.Fill(right - arm, y, right, y + 2, colour);
    }
}

// A label plate: dark, framed, with its caption.
void Label(Picture& p, int left, int top, int right, int bottom, const char* caption, uint32_t colour) {
    p.Box(left, top, right, bottom, 0xC0101810, colour);
    CCaptionFont(9).DrawCentred(p, left + 1, top, right - 1, bottom, caption, colour);
}

// Every pixel of the box (left, top)-(right, bottom) coloured by its distance from the centre
// (cx, cy): colour(r) gives the pixel, or 0x01000000 to leave it.
template <class Colour>
void ByRadius(Picture& p, int left, int top, int right, int bottom, float cx, float cy, Colour colour) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t c = colour(std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy));
            if (c != kLeave) p.pixels[size_t(y) * p.width + x] = c;
        }
}

// The reticle at (1, 1)-(26, 26): a ring, a cross with an open centre and a centre dot.
Picture Reticle() {
    Picture p(32, 32);
    ByRadius(p, 1, 1, 26, 26, 13.5f, 13.5f, [](float r) { return r > 9.8f && r < 11.4f ? kHudGreen : kLeave; });
    p.Fill(13, 2, 14, 10, kHudGreen), p.Fill(13, 17, 14, 25, kHudGreen);
    p.Fill(2, 13, 10, 14, kHudGreen), p.Fill(17, 13, 25, 14, kHudGreen);
    p.Fill(13, 13, 14, 14, kHudGreen);
    return p;
}

// The zoom scope at (0, 0)-(353, 229): a dark frame with a round clear view, fine cross
// hairs with range ticks, and the scope's caption.
Picture ZoomScope() {
    Picture p(512, 256);
    ByRadius(p, 0, 0, 353, 229, 176.5f, 114.5f,
             [](float r) { return r < 108.0f ? 0x00000000u : r < 111.0f ? 0xFF305030u : 0xE0081008u; });
    p.Fill(70, 114, 166, 115, kHudGreen), p.Fill(187, 114, 283, 115, kHudGreen);
    p.Fill(176, 8, 177, 104, kHudGreen), p.Fill(176, 125, 177, 221, kHudGreen);
    for (int t = 1; t <= 4; ++t) {
        p.Fill(176 - 3, 114 + t * 20, 176 + 4, 115 + t * 20, kHudGreen);
        p.Fill(176 - 20 * t, 111, 177 - 20 * t, 118, kHudGreen), p.Fill(176 + 20 * t, 111, 177 + 20 * t, 118, kHudGreen);
    }
    CCaptionFont(12).Draw(p, 8, 212, "ZOOM", kHudGreen);
    return p;
}

}  // namespace

void DrawHudMarks(Picture& p) {
    p.Fill(77, 178, 177, 227, 0x00000000);
    Brackets(p, 77, 178, 126, 227, 12, kHudFriend);  // friend marker
    Brackets(p, 128, 178, 177, 227, 12, kHudEnemy);  // enemy marker
    p.Fill(151, 201, 154, 204, kHudEnemy);
    p.Fill(77, 136, 116, 175, 0x00000000);
    Brackets(p, 77, 136, 116, 175, 10, kHudTarget);  // target marker
    p.Fill(95, 154, 98, 157, kHudTarget);
    static const char* const kMembers[4] = {"No.1", "No.2", "No.3", "No.4"};
    for (int slot = 0; slot < 4; ++slot) Label(p, 1, 135 + 11 * slot, 30, 145 + 11 * slot, kMembers[slot], kHudGreen);
    Label(p, 1, 223, 38, 233, "ENEMY", kHudEnemy);
    Label(p, 1, 234, 38, 244, "FRIEND", kHudFriend);
}

bool AddHudEntries(CPackWriter& pack) {
    return pack.AddEntry("Hud_ARifle.tga", EncodeTga32(Reticle())) && pack.AddEntry("Zoom.tga", EncodeTga32(ZoomScope()));
}

