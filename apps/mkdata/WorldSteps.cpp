#include "apps/mkdata/WorldSteps.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "game/battle/BattleFog.h"
#include "platform/video/MovieEncoder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCellsPerPatch = 64;
constexpr int kTileSide = 32;    // pixels of a tile picture
constexpr int kDetailSide = 64;  // pixels of the detail texture
constexpr int kSkySide = 64;     // pixels of a sky box face
constexpr int kMovieWidth = 320, kMovieHeight = 240, kMovieFps = 25, kMovieFrames = 50;

bool SideAllowed(int side) {
    return std::find(std::begin(kTerrainSides), std::end(kTerrainSides), side) != std::end(kTerrainSides);
}

// The edge ramp: 0 at the border, 1 from a twelfth of the side inwards (the terrain's border
// rows are at height 0).
double EdgeRamp(double t) {
    const double s = std::clamp(std::min(t, 1.0 - t) * 12.0, 0.0, 1.0);
    return s * s * (3 - 2 * s);
}

double Ground(const TerrainStyle& style, double u, double v) {
    return std::clamp(style.ground(u, v), 0.0, 1.0) * EdgeRamp(u) * EdgeRamp(v);
}

void PutU16(std::string& out, uint32_t v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); }
void PutU32(std::string& out, uint32_t v) { PutU16(out, v & 0xFFFF), PutU16(out, v >> 16); }

// A picture in 0xAARRGGBB, top row first.
struct Canvas {
    int width, height;
    std::vector<uint32_t> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0xFF000000) {}
    uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
};

uint32_t Rgb(double r, double g, double b) {
    auto byte = [](double c) { return uint32_t(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)); };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= uint32_t(std::lround(ca + (cb - ca) * std::clamp(t, 0.0, 1.0))) << shift;
    }
    return out;
}

// A DirectDraw surface of 16-bit R5G6B5 pixels, one level.
std::string EncodeDds565(const Canvas& p) {
    std::string out = "DDS ";
    PutU32(out, 124);
    PutU32(out, 0x100F);  // caps, height, width, pitch, pixel format
    PutU32(out, uint32_t(p.height));
    PutU32(out, uint32_t(p.width));
    PutU32(out, uint32_t(p.width) * 2);
    out.append(4 + 4 + 44, '\0');  // depth, mip count, reserved
    PutU32(out, 32);
    PutU32(out, 0x40);  // RGB
    PutU32(out, 0);
    PutU32(out, 16);
    for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu, 0u}) PutU32(out, mask);
    PutU32(out, 0x1000);  // texture
    out.append(16, '\0');
    for (uint32_t c : p.pixels) {
        const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        PutU16(out, (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    }
    return out;
}

// Generated files are written plainly (no flush to disk each: a run writes hundreds).
bool WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

bool WritePicture(const fs::path& file, const Canvas& p) { return WriteBytes(file, EncodeDds565(p)); }

// The terrain's ground colour for a normalised height and the height's change over one cell.
uint32_t GroundColour(const TerrainStyle& style, double height, double slope) {
    const uint32_t byHeight = height < 0.5 ? Mix(style.meadow, style.grass, height * 2)
                                           : Mix(style.grass, style.rock, (height - 0.5) * 2);
    return Mix(byHeight, style.rock, slope * 40.0);
}

// Tile (i, j) of a terrain: patch column i, patch row P - 1 - j. The picture's top row lies at
// the patch's far z edge.
Canvas TilePicture(const TerrainStyle& style, int side, int i, int j) {
    const int patches = side / kCellsPerPatch;
    const int pz = patches - 1 - j;
    Canvas p(kTileSide, kTileSide);
    for (int y = 0; y < kTileSide; ++y) {
        for (int x = 0; x < kTileSide; ++x) {
            const double u = (i * kCellsPerPatch + (x + 0.5) * kCellsPerPatch / kTileSide) / side;
            const double v = (pz * kCellsPerPatch + (kTileSide - y - 0.5) * kCellsPerPatch / kTileSide) / side;
            const double h = Ground(style, u, v);
            const double slope =
                std::hypot(Ground(style, u + 1.0 / side, v) - h, Ground(style, u, v + 1.0 / side) - h);
            const uint32_t paint = style.paint ? style.paint(u, v) : 0;
            p.At(x, y) = paint != 0 ? paint : GroundColour(style, h, slope);
        }
    }
    return p;
}

// Grey speckles around the middle grey (a detail stage doubles its product, so middle grey
// leaves the tile as it is).
Canvas DetailPicture() {
    Canvas p(kDetailSide, kDetailSide);
    uint32_t state = 12345;
    for (uint32_t& c : p.pixels) {
        state = state * 1103515245u + 12345u;
        const double grey = 0.5 + (double((state >> 16) & 0xFF) / 255.0 - 0.5) * 0.25;
        c = Rgb(grey, grey, grey);
    }
    return p;
}

// Sky face n (1 front at +z, 2 right at +x, 3 back at -z, 4 left at -x, 5 top, 6 bottom).
// The side faces shade from the zenith's colour at the top to the horizon's at the middle row
// or at the haze's top above it, with a line of faint distant hills above the horizon whose
// shape differs from face to face; below lies the haze of the horizon's colour.
Canvas SkyPicture(const TerrainStyle& style, int n) {
    const uint32_t zenith = style.zenith, horizon = style.horizon, hills = style.distantHills;
    const int middle = kSkySide / 2;
    Canvas p(kSkySide, kSkySide);
    for (int y = 0; y < kSkySide; ++y) {
        for (int x = 0; x < kSkySide; ++x) {
            uint32_t c = n == 5 ? zenith : horizon;
            if (n <= 4) {
                const double t = std::min(1.0, double(y) / (middle * (1.0 - std::clamp(style.hazeRise, 0.0, 0.9))));
                const double ridge = middle - 1.5 - 1.5 * (1 + std::sin(2 * std::numbers::pi * x * (n + 1) / kSkySide + n));
                c = y < ridge ? Mix(zenith, horizon, std::pow(t, 6)) : y < middle ? hills : horizon;
            }
            p.At(x, y) = c;
        }
    }
    return p;
}

// The opening movie: two seconds of dawn over a ridge, a bright band sweeping across, and a
// swelling chord.
MovieSpec OpeningMovie() {
    MovieSpec spec;
    spec.width = kMovieWidth;
    spec.height = kMovieHeight;
    spec.framesPerSecond = kMovieFps;
    spec.frameCount = kMovieFrames;
    spec.paint = [](int index, uint32_t* pixels) {
        const double t = double(index) / (kMovieFrames - 1);
        const uint32_t top = Mix(Rgb(0.02, 0.03, 0.10), Rgb(0.20, 0.35, 0.65), t);
        const uint32_t low = Mix(Rgb(0.10, 0.05, 0.10), Rgb(0.95, 0.70, 0.40), t);
        const int band = int(t * (kMovieWidth + 80)) - 40;
        for (int y = 0; y < kMovieHeight; ++y) {
            for (int x = 0; x < kMovieWidth; ++x) {
                const int ridge = 170 + int(12 * std::sin(x * 0.03) + 6 * std::sin(x * 0.11));
                uint32_t c = y > ridge ? Rgb(0.05, 0.06, 0.04) : Mix(top, low, double(y) / ridge);
                if (std::abs(x - band) < 20 && y > 100 && y < 116) c = Mix(c, 0xFFFFFFFF, 0.7);
                pixels[size_t(y) * kMovieWidth + x] = c;
            }
        }
    };
    const int frames = spec.soundRate * kMovieFrames / kMovieFps;
    for (int i = 0; i < frames; ++i) {
        const double time = double(i) / spec.soundRate;
        const double swell = std::min(1.0, time) * std::min(1.0, (double(frames - i) / spec.soundRate) * 4);
        const double chord = std::sin(2 * std::numbers::pi * 220.0 * time) + std::sin(2 * std::numbers::pi * 277.2 * time) + std::sin(2 * std::numbers::pi * 329.6 * time);
        const auto s = int16_t(std::lround(6000.0 * swell * chord));
        spec.sound.push_back(s), spec.sound.push_back(s);
    }
    return spec;
}

bool BuildOpeningMovie(const BuildContext& context) {
    std::string image;
    std::error_code ec;
    fs::create_directories(context.out / "Data" / "Movie", ec);
    return !ec && EncodeMovie(OpeningMovie(), image) && WriteBytes(context.out / "Data" / "Movie" / "Opening.mpg", image);
}

bool BuildSampleTerrains(const BuildContext& context) {
    bool ok = true;
    for (int side : kTerrainSides) ok = WriteMapScenery(context.out / "Data" / "Map" / ("Terrain" + std::to_string(side)), side) && ok;
    return ok;
}

}  // namespace

double RollingHills(double u, double v) {
    return 0.5 + 0.22 * std::sin(2 * std::numbers::pi * (1.5 * u + 0.2)) * std::cos(2 * std::numbers::pi * (1.2 * v - 0.1)) +
           0.12 * std::sin(2 * std::numbers::pi * (3.7 * u + 2.9 * v)) + 0.06 * std::cos(2 * std::numbers::pi * (7.3 * v - 5.1 * u));
}

TerrainStyle SampleTerrainStyle() {
    TerrainStyle style;
    style.ground = &RollingHills;
    style.meadow = Rgb(0.30, 0.46, 0.20);
    style.grass = Rgb(0.44, 0.52, 0.26);
    style.rock = Rgb(0.52, 0.46, 0.38);
    style.zenith = Rgb(0.18, 0.34, 0.64);
    // No map names these terrains: the battle's own fog colour is theirs.
    style.horizon = 0xFF000000u | battle_fog::kColour;
    style.distantHills = Mix(style.horizon, Rgb(0.52, 0.60, 0.66), 0.35);
    return style;
}

std::vector<uint16_t> HeightMapSamples(int side) { return HeightMapSamples(side, SampleTerrainStyle()); }

std::vector<uint16_t> HeightMapSamples(int side, const TerrainStyle& style) {
    if (!SideAllowed(side)) return {};
    std::vector<uint16_t> samples(size_t(side) * side);
    for (int row = 0; row < side; ++row) {
        // File row `row` lies at grid row side - row, that is at z = 4 (side - row).
        const double v = double(side - row) / side;
        for (int column = 0; column < side; ++column)
            samples[size_t(row) * side + column] = uint16_t(std::lround(Ground(style, double(column) / side, v) * 60000.0));
    }
    return samples;
}

namespace {

bool WriteSamples(const fs::path& file, const std::vector<uint16_t>& samples) {
    if (samples.empty()) return false;
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    for (uint16_t s : samples) PutU16(bytes, s);
    return WriteBytes(file, bytes);
}

}  // namespace

bool WriteHeightMap(const fs::path& file, int side) { return WriteSamples(file, HeightMapSamples(side)); }

std::string SampleMapFolder(int side) { return "Data\\Map\\Terrain" + std::to_string(side); }

bool WriteMapScenery(const fs::path& mapFolder, int side) { return WriteMapScenery(mapFolder, side, SampleTerrainStyle()); }

bool WriteMapScenery(const fs::path& mapFolder, int side, const TerrainStyle& style) {
    if (!SideAllowed(side)) return false;
    std::error_code ec;
    fs::create_directories(mapFolder / "Landscape", ec);
    fs::create_directories(mapFolder / "SkyBox", ec);
    if (ec || !WriteSamples(mapFolder / "Landscape" / "Heightmap.raw", HeightMapSamples(side, style))) return false;
    const int patches = side / kCellsPerPatch;
    for (int j = 0; j < patches; ++j) {
        for (int i = 0; i < patches; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Tx%d%dx%d%d.dds", i / 10, i % 10, j / 10, j % 10);
            if (!WritePicture(mapFolder / "Landscape" / name, TilePicture(style, side, i, j))) return false;
        }
    }
    if (!WritePicture(mapFolder / "Landscape" / "Detail.dds", DetailPicture())) return false;
    for (int n = 1; n <= 6; ++n) {
        if (!WritePicture(mapFolder / "SkyBox" / ("Sky_0" + std::to_string(n) + ".dds"), SkyPicture(style, n))) return false;
    }
    return true;
}

std::vector<BuildStep> WorldBuildSteps() {
    return {{"Map terrains", BuildSampleTerrains}, {"Opening movie", BuildOpeningMovie}};
}
