/*
 * Paints portraits from formulas rather than stored images: a face is a set of shape tests on a
 * point (u, v), where both run from 0 to 1 across the box and v grows downwards. DrawCrewFace
 * picks a crew's Look, takes several points in each pixel and averages the colours that Sample
 * returns. Sample paints from back to front, so a later shape covers an earlier one, and Figure
 * asks the same shape tests whether a point belongs to the person at all. Nothing is kept between
 * calls; the looks are constants.
 */
#include "apps/mkdata/CrewFaces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace crew_faces {

// Channels run nominally from 0 to 1 but may pass 1 after scaling; only Argb clamps them.
struct Rgb {
    double r, g, b;
};

Rgb Scale(const Rgb& c, double f) { return {c.r * f, c.g * f, c.b * f}; }
Rgb Mix(const Rgb& a, const Rgb& b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

enum class Hair { kSidePart, kShort, kReceding, kBuzz, kBald, kSpiky, kBob, kLong, kWavy, kPonytail };
enum class Chin { kBare, kStubble, kBeard };

// The kLooks rows fill these fields by position and leave off trailing defaults, so a new field
// belongs at the end, or the values in the rows shift.
struct Look {
    Rgb skin, hair, eyes, backdrop;
    Hair style;
    Chin chin = Chin::kBare;
    bool moustache = false, glasses = false, lips = false, squareJaw = false;
    Rgb band = {0, 0, 0};  // a headband's colour; black: none
};

const Rgb kFair{0.96, 0.83, 0.72}, kLight{0.93, 0.76, 0.62}, kTan{0.80, 0.60, 0.44}, kOlive{0.84, 0.66, 0.50};
const Rgb kDark{0.42, 0.28, 0.20}, kRuddy{0.95, 0.72, 0.62};
const Rgb kBlack{0.08, 0.07, 0.07}, kBlonde{0.93, 0.80, 0.44}, kBrown{0.42, 0.27, 0.15}, kDarkBrown{0.22, 0.14, 0.09};
const Rgb kGrey{0.72, 0.72, 0.72}, kGinger{0.82, 0.42, 0.14}, kAuburn{0.60, 0.18, 0.10};
const Rgb kBrownEyes{0.25, 0.15, 0.08}, kBlueEyes{0.20, 0.45, 0.80}, kGreenEyes{0.25, 0.50, 0.30};
const Rgb kSuit{0.30, 0.34, 0.24};

// The AI list's crews in order: 神崎 亮, リサ・ハートマン, 大門 剛, エリック・ノーマン, 早瀬 ユキ,
// ジョン・ブラッドリー, 沢村 誠, マリア・ロッシ, 高槻 ケン, ハンス・ミューラー, 結城 あかね.
const Look kLooks[kCrewFaces] = {
    {kLight, kBlack, kBrownEyes, {0.20, 0.30, 0.52}, Hair::kSidePart},
    {kFair, kBlonde, kBlueEyes, {0.18, 0.46, 0.50}, Hair::kLong, Chin::kBare, false, false, true},
    {kTan, kBlack, kBrownEyes, {0.50, 0.18, 0.16}, Hair::kBuzz, Chin::kStubble, false, false, false, true},
    {kRuddy, kBrown, kGreenEyes, {0.32, 0.42, 0.30}, Hair::kShort, Chin::kBare, false, true},
    {kLight, kBlack, kBrownEyes, {0.38, 0.26, 0.54}, Hair::kBob, Chin::kBare, false, false, true},
    {kDark, kBlack, kBrownEyes, {0.58, 0.44, 0.16}, Hair::kBald, Chin::kBare, true, false, false, true},
    {kTan, kGrey, kBrownEyes, {0.30, 0.34, 0.42}, Hair::kReceding, Chin::kBare, true},
    {kOlive, kDarkBrown, kBrownEyes, {0.58, 0.24, 0.34}, Hair::kWavy, Chin::kBare, false, false, true},
    {kLight, kBrown, kBrownEyes, {0.66, 0.38, 0.12}, Hair::kSpiky, Chin::kBare, false, false, false, false, {0.85, 0.12, 0.10}},
    {kRuddy, kGinger, kBlueEyes, {0.16, 0.38, 0.22}, Hair::kShort, Chin::kBeard},
    {kFair, kAuburn, kGreenEyes, {0.30, 0.52, 0.74}, Hair::kPonytail, Chin::kBare, false, false, true},
};

// The inside of an ellipse: below 1 within it.
double Ellipse(double u, double v, double cx, double cy, double rx, double ry) {
    // The result is a squared distance in radii: 0 at the centre, 1 on the edge. Callers also use
    // the values between, as the glasses do for their rims.
    const double x = (u - cx) / rx, y = (v - cy) / ry;
    return x * x + y * y;
}

// The head, a superellipse about (0.5, 0.42): squarer for a square jaw below the eyes.
double Head(const Look& look, double u, double v) {
    const double x = std::abs(u - 0.5) / 0.2, y = std::abs(v - 0.42) / 0.26;
    // A higher exponent pushes the corners out. At x = y = 0.75 the sum is 1.125 with 2.0, outside
    // the head, but about 0.80 with 3.2, inside. At v = 0.42 y is 0 and both exponents put the
    // edge at x = 1, so the outline has no step there.
    const double n = look.squareJaw && v > 0.42 ? 3.2 : 2.0;
    return std::pow(x, n) + std::pow(y, n);
}

// Hair that hangs behind the head and down to the shoulders.
bool HairBehind(const Look& look, double u, double v) {
    const double side = std::abs(u - 0.5);
    switch (look.style) {
        case Hair::kLong: return Ellipse(u, v, 0.5, 0.42, 0.28, 0.32) < 1 || (side < 0.27 && v > 0.42 && v < 0.78);
        case Hair::kWavy:
            return Ellipse(u, v, 0.5, 0.42, 0.30, 0.32) < 1 ||
                   (side < 0.29 + 0.025 * std::sin(v * 60.0) && v > 0.42 && v < 0.80);
        case Hair::kBob: return Ellipse(u, v, 0.5, 0.40, 0.27, 0.29) < 1 || (side < 0.26 && v > 0.40 && v < 0.62);
        case Hair::kPonytail: return Ellipse(u, v, 0.73, 0.50, 0.07, 0.17) < 1;
        default: return false;
    }
}

// Hair on the head, over the forehead and the temples.
bool HairOver(const Look& look, double u, double v) {
    const double side = std::abs(u - 0.5);
    // The cap is slightly larger than the head's radii of 0.2 and 0.26, so hair stands out beyond
    // the skull. Most styles cut it with a hairline in v and keep strips at the sides.
    const bool cap = Ellipse(u, v, 0.5, 0.40, 0.225, 0.285) < 1;
    switch (look.style) {
        // The hairline slopes from v = 0.27 at u = 0.36 and left of it to 0.36 at u = 0.66 and
        // beyond, which makes the parting.
        case Hair::kSidePart: return cap && (v < 0.27 + 0.09 * std::clamp((u - 0.36) / 0.3, 0.0, 1.0) || (side > 0.18 && v < 0.44));
        case Hair::kShort: return cap && (v < 0.29 || (side > 0.185 && v < 0.43));
        case Hair::kReceding: return cap && (v < 0.20 + 0.5 * side * side || (side > 0.19 && v < 0.42));
        case Hair::kBuzz: return cap && v < 0.25;
        case Hair::kBald: return false;
        case Hair::kSpiky:
            return (cap && (v < 0.29 || (side > 0.185 && v < 0.41))) ||
                   (side < 0.23 && v < 0.24 && v > 0.09 + 0.07 * std::abs(std::sin(u * 5.0 * 3.14159265)));
        case Hair::kBob: return cap && (v < 0.345 || side > 0.15);
        case Hair::kLong: return cap && (v < 0.27 + 0.25 * side || side > 0.17);
        case Hair::kWavy: return cap && (v < 0.26 + 0.3 * side || side > 0.17);
        case Hair::kPonytail: return cap && (v < 0.30 - 0.2 * (u - 0.5) || (side > 0.19 && v < 0.40));
    }
    return false;
}

// Half the width grows from 0.14 at v = 0.74 to 0.5 at v = 0.89, where the shoulders reach both
// sides of the box.
bool Shoulders(double u, double v) { return v > 0.74 && std::abs(u - 0.5) < 0.14 + (v - 0.74) * 2.4; }
bool Neck(double u, double v) {
    const double side = std::abs(u - 0.5);
    return side < 0.085 && v > 0.6 && v < 0.86 && side < 0.085 - (v - 0.80) * 0.6;
}
bool Ear(double u, double v) { return Ellipse(u, v, 0.29, 0.45, 0.035, 0.06) < 1 || Ellipse(u, v, 0.71, 0.45, 0.035, 0.06) < 1; }

// Whether the figure, not the backdrop, lies at (u, v).
bool Figure(const Look& look, double u, double v) {
    // Without a backdrop, points that fail here are dropped before Sample runs, so a new shape
    // reaching outside the figure must be added here as well.
    return HairBehind(look, u, v) || Shoulders(u, v) || Neck(u, v) || Ear(u, v) || Head(look, u, v) < 1 ||
           HairOver(look, u, v);
}

// The colour of the portrait at (u, v) of its box, in layers from the backdrop forwards.
Rgb Sample(const Look& look, double u, double v) {
    const double side = std::abs(u - 0.5);
    Rgb c = Scale(look.backdrop, 1.25 - 0.5 * v);
    if (HairBehind(look, u, v)) c = Scale(look.hair, 0.8);
    // Shoulders in the flight suit, its collar open at the neck.
    if (Shoulders(u, v)) {
        c = Scale(kSuit, 1.0 - 0.8 * side);
        if (side < 0.12 && side > (v - 0.78) * 0.9 && v < 0.92) c = Scale(kSuit, 1.35);
    }
    if (Neck(u, v)) c = Scale(look.skin, 0.8);
    if (Ear(u, v)) c = Scale(look.skin, 0.88);
    const double head = Head(look, u, v);
    if (head < 1) {
        // Shading falls from 1.04 at the centre to 0.88 at the rim, where it meets the ears' 0.88.
        c = Scale(look.skin, 1.04 - 0.16 * head);
        if (look.chin == Chin::kStubble && v > 0.50) c = Mix(c, look.hair, 0.35);
        // The bracketed gap leaves skin around the mouth, which is painted later.
        if (look.chin == Chin::kBeard && v > 0.49 && !(side < 0.06 && v > 0.55 && v < 0.59)) c = Scale(look.hair, 0.9);
    }
    if (HairOver(look, u, v)) c = Scale(look.hair, 1.0 - 0.25 * std::clamp((v - 0.2) / 0.25, 0.0, 1.0));
    // Painted after the hair so that it crosses over it; the limit of 1.05 lets it stand slightly
    // proud of the head.
    if (look.band.r + look.band.g + look.band.b > 0 && head < 1.05 && v > 0.25 && v < 0.30) c = look.band;
    if (look.style == Hair::kBald && Ellipse(u, v, 0.44, 0.24, 0.05, 0.025) < 1) c = Mix(c, {1, 1, 1}, 0.35);
    // Brows, eyes, nose and mouth.
    for (double eye : {0.415, 0.585}) {
        if (Ellipse(u, v, eye, 0.392, 0.05, 0.012) < 1) c = Scale(Mix(look.hair, kBlack, 0.4), 0.9);
        if (Ellipse(u, v, eye, 0.44, 0.042, 0.022) < 1) c = {0.95, 0.95, 0.92};
        if (Ellipse(u, v, eye, 0.44, 0.02, 0.021) < 1) c = look.eyes;
        if (look.glasses) {
            const double ring = Ellipse(u, v, eye, 0.44, 0.07, 0.05);
            // The rim is the outer part of the ellipse: 0.62 is a squared distance, so the opening
            // has about 0.79 of the outer radius.
            if (ring < 1 && ring > 0.62) c = {0.1, 0.1, 0.12};
        }
    }
    // The rims end at u = 0.485 and 0.515; this bridge spans 0.48 to 0.52 and so joins them.
    if (look.glasses && side < 0.02 && std::abs(v - 0.435) < 0.008) c = {0.1, 0.1, 0.12};
    if (Ellipse(u, v, 0.515, 0.505, 0.018, 0.035) < 1) c = Scale(look.skin, 0.78);
    if (look.moustache && Ellipse(u, v, 0.5, 0.548, 0.075, 0.018) < 1) c = Scale(look.hair, 0.9);
    if (Ellipse(u, v, 0.5, 0.585, 0.055, 0.013) < 1) c = look.lips ? Rgb{0.78, 0.22, 0.25} : Mix(look.skin, {0.45, 0.15, 0.12}, 0.55);
    return c;
}

uint32_t Argb(const Rgb& c) {
    // Clamping first keeps a bright channel from spilling into its neighbour's bits.
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

}  // namespace crew_faces

void DrawCrewFace(Picture& p, int left, int top, int width, int height, int crew, const CrewFaceStyle& style) {
    using namespace crew_faces;
    constexpr int kSamples = 4;  // a side, per pixel: smooth edges even at 36 x 44
    const Look& look = kLooks[std::clamp(crew, 0, kCrewFaces - 1)];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid, at 0.125, 0.375, 0.625 and 0.875
                    // of the pixel.
                    const double u = (x + (sx + 0.5) / kSamples) / width, v = (y + (sy + 0.5) / kSamples) / height;
                    if (!style.backdrop && !Figure(look, u, v)) continue;
                    const Rgb s = Sample(look, u, v);
                    sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b};
                    ++covered;
                }
            // A pixel with no covered sample keeps what the picture held, and this test also
            // prevents the division by zero below. Parts of the box outside the picture are
            // clipped.
            if (covered == 0 || left + x < 0 || left + x >= p.width || top + y < 0 || top + y >= p.height) continue;
            // Dividing by the covered samples, not all 16, keeps edge colours from darkening;
            // coverage goes into alpha instead, so 8 of 16 gives 128.
            const Rgb mean = Scale(sum, 1.0 / covered);
            const uint32_t alpha = uint32_t(std::lround(255.0 * covered / (kSamples * kSamples)));
            // The pixel is replaced, not blended, and Argb's opaque alpha is masked off in favour
            // of the coverage.
            p.pixels[size_t(top + y) * size_t(p.width) + size_t(left + x)] =
                alpha << 24 | (Argb(Scale(mean, style.brightness)) & 0xFFFFFFu);
        }
    }
}
