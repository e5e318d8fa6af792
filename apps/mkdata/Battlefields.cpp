#include "apps/mkdata/Battlefields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double kSize = 2048.0;  // world units a side
constexpr double kTwoPi = 2 * std::numbers::pi;

struct Point {
    double x, z;
};
using Path = std::vector<Point>;

uint32_t Colour(double r, double g, double b) {
    auto byte = [](double c) { return uint32_t(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)); };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// A colour with its channels scaled by f.
uint32_t Shade(uint32_t colour, double f) {
    return Colour(((colour >> 16) & 0xFF) * f / 255.0, ((colour >> 8) & 0xFF) * f / 255.0, (colour & 0xFF) * f / 255.0);
}

// A field's sky: the zenith, the horizon (the colour the map's fog takes, so that far ground
// fades into the sky behind it) and the line of distant hills above the horizon, by default a
// little darker than the haze they stand in.
void SetSky(TerrainStyle& style, uint32_t zenith, uint32_t horizon, uint32_t hills = 0) {
    style.zenith = zenith;
    style.horizon = horizon;
    style.distantHills = hills != 0 ? hills : Shade(horizon, 0.86);
}

double Smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// 1 within `inner` of a feature, 0 beyond `outer`, smooth between.
double Near(double distance, double inner, double outer) { return 1.0 - Smooth((distance - inner) / (outer - inner)); }

double Blend(double from, double to, double t) { return from + (to - from) * t; }

double DistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double length2 = dx * dx + dz * dz;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

double DistanceToPath(Point p, const Path& path) {
    double best = 1e9;
    for (size_t i = 1; i < path.size(); ++i) best = std::min(best, DistanceToSegment(p, path[i - 1], path[i]));
    return best;
}

// Distance from a point to a rectangle (0 inside).
double DistanceToRect(Point p, double x0, double z0, double x1, double z1) {
    const double dx = std::max({x0 - p.x, 0.0, p.x - x1}), dz = std::max({z0 - p.z, 0.0, p.z - z1});
    return std::hypot(dx, dz);
}

// Rolling hills of their own for each field: the sample hills' recipe with other phases and
// a scale for their height around the middle level.
double Hills(Point p, double phase, double relief, double level = 0.5) {
    const double u = p.x / kSize, v = p.z / kSize;
    const double wave = 0.22 * std::sin(kTwoPi * (1.5 * u + 0.2 + phase)) * std::cos(kTwoPi * (1.2 * v - 0.1 + 0.7 * phase)) +
                        0.12 * std::sin(kTwoPi * (3.7 * u + 2.9 * v + 1.3 * phase)) +
                        0.06 * std::cos(kTwoPi * (7.3 * v - 5.1 * u + 2.1 * phase));
    return level + relief * wave;
}

Point At(double u, double v) { return {u * kSize, v * kSize}; }

// ---- the pieces fields are laid out with

// Trees scattered over a square, the same on every run.
void AddGrove(std::vector<PlacedObject>& out, float x0, float z0, float size, int count, uint32_t seed) {
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float x = x0 + float((seed >> 8) % 1000) / 1000.0f * size;
        seed = seed * 1664525u + 1013904223u;
        const float z = z0 + float((seed >> 8) % 1000) / 1000.0f * size;
        out.push_back({kTreeObject, int32_t(i % 2), std::floor(x), std::floor(z), 0});
    }
}

// Wall pieces (16 long) from (x0, z0) along x or z, `count` of them.
void AddWallRun(std::vector<PlacedObject>& out, float x0, float z0, int count, bool alongZ) {
    for (int i = 0; i < count; ++i) {
        const float along = 8.0f + 16.0f * float(i);
        out.push_back({kFreeObject, kWall, alongZ ? x0 : x0 + along, alongZ ? z0 + along : z0, alongZ ? 1 : 0});
    }
}

// A square wall of `pieces` a side from its south-west corner, with a gate of `gate` pieces in
// the middle of the south side.
void AddCompound(std::vector<PlacedObject>& out, float x0, float z0, int pieces, int gate) {
    const float side = 16.0f * float(pieces);
    const int left = (pieces - gate) / 2;
    AddWallRun(out, x0, z0, left, false);
    AddWallRun(out, x0 + 16.0f * float(left + gate), z0, pieces - left - gate, false);
    AddWallRun(out, x0, z0 + side, pieces, false);
    AddWallRun(out, x0, z0, pieces, true);
    AddWallRun(out, x0 + side, z0, pieces, true);
}

// The training ground's enemy base: warehouses, barracks and a tower inside a wall with a gate
// on the west.
void AddTrainingBase(std::vector<PlacedObject>& out) {
    out.push_back({kBuildingObject, kWarehouse, 1200, 1000, 0});
    out.push_back({kBuildingObject, kWarehouse, 1240, 1000, 0});
    out.push_back({kBuildingObject, kBarracks, 1200, 1060, 0});
    out.push_back({kBuildingObject, kBarracks, 1240, 1060, 1});
    out.push_back({kBuildingObject, kControlTower, 1300, 1030, 0});
    for (int i = 0; i < 10; ++i) {
        const float along = 1176.0f + 16.0f * float(i);
        out.push_back({kFreeObject, kWall, along, 952, 0});
        out.push_back({kFreeObject, kWall, along, 1112, 0});
        out.push_back({kFreeObject, kWall, 1328, 960.0f + 16.0f * float(i), 1});
    }
    for (float x : {1170.0f, 1176.0f, 1182.0f}) out.push_back({kFreeObject, kDrum, x, 1090, 0});
    out.push_back({kFreeObject, kSandbag, 1160, 1020, 1});
    out.push_back({kFreeObject, kSandbag, 1160, 1044, 1});
}

void AddDrums(std::vector<PlacedObject>& out, float x, float z, int count) {
    for (int i = 0; i < count; ++i) out.push_back({kFreeObject, kDrum, x + 2.0f * float(i % 3), z + 2.0f * float(i / 3), 0});
}

// A sandbag line of `count` bags across x (or z) centred on a point.
void AddSandbags(std::vector<PlacedObject>& out, float x, float z, int count, bool alongZ) {
    for (int i = 0; i < count; ++i) {
        const float offset = 4.5f * (float(i) - float(count - 1) / 2.0f);
        out.push_back({kFreeObject, kSandbag, alongZ ? x : x + offset, alongZ ? z + offset : z, alongZ ? 1 : 0});
    }
}

// ---- colours

const uint32_t kWater = Colour(0.16, 0.30, 0.42);
const uint32_t kConcrete = Colour(0.56, 0.56, 0.54);
const uint32_t kAsphalt = Colour(0.30, 0.30, 0.32);
const uint32_t kDirtRoad = Colour(0.50, 0.42, 0.30);
// The day's blue sky over a pale blue haze.
const uint32_t kDayZenith = Colour(0.18, 0.34, 0.64), kDayHaze = Colour(0.62, 0.70, 0.78);

// ---- the fields

// 00: the training ground, the sample hills with a walled base.
Battlefield TrainingGround() {
    Battlefield f;
    f.terrain = SampleTerrainStyle();
    SetSky(f.terrain, kDayZenith, kDayHaze);
    AddTrainingBase(f.objects);
    f.objects.push_back({kBridgeObject, kSteelBridge, 700, 700, 0});
    AddGrove(f.objects, 300, 1600, 200, 16, 11u);
    AddGrove(f.objects, 1700, 300, 200, 16, 23u);
    AddGrove(f.objects, 300, 400, 160, 12, 37u);
    return f;
}

// 01: a river across the middle, held from its north bank; two bridges lead over it.
const Path kRiver = {{0, 1060}, {300, 1000}, {600, 1020}, {900, 1080}, {1150, 1030}, {1400, 970}, {1700, 960}, {2048, 1010}};
constexpr double kRiverValley = 0.28, kRiverBed = 0.20, kRiverHalfWidth = 14;

Battlefield Bridgehead() {
    Battlefield f;
    f.terrain = SampleTerrainStyle();
    f.startX = 560, f.startZ = 880;
    f.terrain.ground = [](double u, double v) {
        const Point p = At(u, v);
        const double d = DistanceToPath(p, kRiver);
        const double valley = Blend(Hills(p, 0.31, 0.9, 0.45), kRiverValley, Near(d, 90, 220));
        return Blend(valley, kRiverBed, Near(d, kRiverHalfWidth - 4, kRiverHalfWidth + 6));
    };
    f.water = [](double x, double z) { return DistanceToPath({x, z}, kRiver) < kRiverHalfWidth; };
    f.terrain.paint = [water = f.water](double u, double v) { return water(u * kSize, v * kSize) ? kWater : 0u; };
    f.terrain.meadow = Colour(0.28, 0.50, 0.22);
    SetSky(f.terrain, kDayZenith, kDayHaze);
    f.objects.push_back({kBridgeObject, kSteelBridge, 600, 1020, 1});
    f.objects.push_back({kBridgeObject, kSteelBridge, 1400, 970, 1});
    // The north bank's posts at the bridges' ends.
    AddSandbags(f.objects, 600, 1060, 4, false);
    AddSandbags(f.objects, 1400, 1010, 4, false);
    AddDrums(f.objects, 640, 1070, 5);
    // The outpost behind the river.
    f.objects.push_back({kBuildingObject, kBarracks, 1260, 1420, 0});
    f.objects.push_back({kBuildingObject, kBarracks, 1300, 1450, 1});
    f.objects.push_back({kBuildingObject, kControlTower, 1340, 1400, 0});
    AddCompound(f.objects, 1220, 1370, 9, 3);
    AddGrove(f.objects, 250, 500, 250, 20, 5u);
    AddGrove(f.objects, 800, 1300, 200, 14, 7u);
    AddGrove(f.objects, 1600, 600, 250, 18, 9u);
    return f;
}

// 02: a railway runs north through a cutting at x 1140; the recovery point lies in the west.
constexpr double kRailX = 1140, kRailLevel = 0.36;

Battlefield Railway() {
    Battlefield f;
    f.terrain = SampleTerrainStyle();
    f.terrain.ground = [](double u, double v) {
        const Point p = At(u, v);
        double h = Blend(Hills(p, 0.57, 1.1, 0.5), kRailLevel, Near(std::abs(p.x - kRailX), 60, 140));
        return Blend(h, 0.34, Near(DistanceToRect(p, 328, 1024, 480, 1136), 10, 60));
    };
    f.terrain.paint = [](double u, double v) {
        const Point p = At(u, v);
        if (std::abs(p.x - kRailX) < 10) return Colour(0.34, 0.30, 0.27);
        const double pad = DistanceToRect(p, 344, 1040, 464, 1120);
        if (pad <= 0) return Colour(0.62, 0.62, 0.58);
        return pad < 12 ? Colour(0.85, 0.70, 0.20) : 0u;
    };
    f.terrain.meadow = Colour(0.40, 0.42, 0.20);
    f.terrain.grass = Colour(0.55, 0.45, 0.22);
    SetSky(f.terrain, Colour(0.28, 0.40, 0.60), Colour(0.58, 0.64, 0.70));
    f.startX = 1060, f.startZ = 350;
    // The depot at the railway's north end.
    f.objects.push_back({kBuildingObject, kWarehouse, 1190, 1700, 1});
    f.objects.push_back({kBuildingObject, kWarehouse, 1190, 1740, 1});
    f.objects.push_back({kBuildingObject, kControlTower, 1080, 1720, 0});
    AddDrums(f.objects, 1205, 1660, 6);
    f.objects.push_back({kBuildingObject, kBarracks, 400, 1180, 0});
    AddGrove(f.objects, 300, 1400, 400, 30, 13u);
    AddGrove(f.objects, 1400, 300, 400, 30, 17u);
    AddGrove(f.objects, 1350, 1300, 300, 20, 19u);
    return f;
}

// 03: a canyon from the south-west opens into a basin that the enemy holds.
const Path kCanyon = {{200, 200}, {600, 560}, {900, 980}, {1150, 1200}};
const Point kBasin = {1380, 1380};

Battlefield Canyon() {
    Battlefield f;
    f.terrain = SampleTerrainStyle();
    f.terrain.ground = [](double u, double v) {
        const Point p = At(u, v);
        const double plateau = Hills(p, 0.83, 0.45, 0.82);
        const double floor = Hills(p, 0.21, 0.25, 0.18);
        const double open = std::max(Near(DistanceToPath(p, kCanyon), 70, 130),
                                     Near(std::hypot(p.x - kBasin.x, p.z - kBasin.z), 560, 680));
        return Blend(plateau, floor, open);
    };
    f.startYaw = 8192;  // up the canyon
    f.terrain.meadow = Colour(0.62, 0.50, 0.34);
    f.terrain.grass = Colour(0.58, 0.40, 0.26);
    f.terrain.rock = Colour(0.50, 0.30, 0.22);
    // Dust in the air: a warm haze under the deep blue.
    SetSky(f.terrain, Colour(0.12, 0.30, 0.68), Colour(0.72, 0.64, 0.54));
    // Where the fog takes them (400-500 away) the walls stand 10-14 degrees over the horizon
    // seen from the canyon's floor: dust in the air hazes the sky about as high.
    f.terrain.hazeRise = 0.22;
    AddSandbags(f.objects, 1500, 1170, 5, false);
    AddSandbags(f.objects, 1470, 1200, 4, true);
    AddDrums(f.objects, 1530, 1230, 6);
    f.objects.push_back({kBuildingObject, kBarracks, 1420, 1560, 0});
    f.objects.push_back({kBuildingObject, kWarehouse, 1600, 1300, 1});
    AddGrove(f.objects, 1150, 1350, 300, 12, 29u);
    AddGrove(f.objects, 1500, 1450, 250, 10, 31u);
    return f;
}

// 04: at night, the crash site of a transport plane in a forest, the recovery point south.
const Point kCrash = {780, 810};
const Path kForestTrack = {{780, 790}, {752, 764}, {740, 188}};

Battlefield NightCrash() {
    Battlefield f;
    f.terrain = SampleTerrainStyle();
    f.terrain.ground = [](double u, double v) {
        const Point p = At(u, v);
        double h = Hills(p, 0.44, 0.6, 0.4);
        h = Blend(h, 0.33, Near(std::hypot(p.x - kCrash.x, p.z - kCrash.z), 60, 140));
        h = Blend(h, 0.30, Near(DistanceToRect(p, 638, 154, 852, 342), 0, 60));
        return Blend(h, 0.32, Near(DistanceToPath(p, kForestTrack), 12, 40) * 0.6);
    };
    f.terrain.paint = [](double u, double v) {
        const Point p = At(u, v);
        const double crash = std::hypot(p.x - kCrash.x, p.z - kCrash.z);
        if (crash < 30) return Colour(0.10, 0.09, 0.08);
        if (crash < 60 && std::fmod(p.x * 0.37 + p.z * 0.61, 17.0) < 7.0) return Colour(0.18, 0.16, 0.12);
        const double pad = DistanceToRect(p, 660, 176, 830, 320);
        if (pad <= 0) return Colour(0.45, 0.45, 0.42);
        if (pad < 10) return Colour(0.80, 0.75, 0.30);
        return DistanceToPath(p, kForestTrack) < 8 ? kDirtRoad : 0u;
    };
    f.terrain.meadow = Colour(0.16, 0.26, 0.14);
    f.terrain.grass = Colour(0.20, 0.28, 0.16);
    f.terrain.rock = Colour(0.30, 0.28, 0.26);
    // A moonless night: the sky barely lighter at the horizon, the hills black against it.
    SetSky(f.terrain, Colour(0.02, 0.03, 0.08), Colour(0.07, 0.09, 0.14), Colour(0.03, 0.04, 0.06));
    f.ambient = 0x383C50;
    f.light = 0x7080B0;
    f.startX = 760, f.startZ = 830;  // at the trailers, which stand south of the wreck
    f.startYaw = 32768;
    // The wreck: its hull broken in three, cargo and fuel drums strewn about.
    f.objects.push_back({kBuildingObject, kContainer, 740, 850, 1});
    f.objects.push_back({kBuildingObject, kContainer, 830, 845, 0});
    f.objects.push_back({kBuildingObject, kContainer, 790, 870, 0});
    AddDrums(f.objects, 820, 780, 7);
    AddDrums(f.objects, 720, 790, 4);
    AddGrove(f.objects, 400, 500, 300, 40, 41u);
    AddGrove(f.objects, 900, 350, 300, 40, 43u);
    AddGrove(f.objects, 500, 950, 250, 30, 47u);
    AddGrove(f.objects, 950, 950, 300, 36, 53u);
    AddGrove(f.objects, 1300, 400, 300, 30, 59u);
    return f;
}

// 05: Atlanta base, whose containers are the target, beside the road its trucks leave on.
const Path kBaseRoad = {{486, 1420}, {772, 1322}, {1932, 1322}};

Battlefield AtlantaBase() {
    Battlefield f;
    f.terrain = SampleTerrainStyle();
    f.startX = 1150, f.startZ = 650;
    f.terrain.ground = [](double u, double v) {
        const Point p = At(u, v);
        double h = Hills(p, 0.12, 0.8, 0.45);
        h = Blend(h, 0.40, Near(DistanceToRect(p, 1150, 940, 1350, 1130), 20, 120));
        return Blend(h, 0.42, Near(DistanceToPath(p, kBaseRoad), 14, 70));
    };
    f.terrain.paint = [](double u, double v) {
        const Point p = At(u, v);
        if (DistanceToPath(p, kBaseRoad) < 9) return kAsphalt;
        return DistanceToRect(p, 1176, 952, 1328, 1112) <= 0 ? kConcrete : 0u;
    };
    f.terrain.meadow = Colour(0.38, 0.48, 0.24);
    f.terrain.grass = Colour(0.50, 0.50, 0.28);
    SetSky(f.terrain, kDayZenith, Colour(0.64, 0.70, 0.76));
    f.countedItem = kContainer;
    AddTrainingBase(f.objects);
    for (int i = 0; i < 8; ++i)
        f.objects.push_back({kBuildingObject, kContainer, 1200.0f + 16.0f * float(i % 4), 1090.0f + 10.0f * float(i / 4), 0});
    AddGrove(f.objects, 300, 600, 300, 24, 61u);
    AddGrove(f.objects, 1500, 500, 300, 24, 67u);
    AddGrove(f.objects, 900, 1500, 300, 20, 71u);
    return f;
}

// 06: a harbour on the north coast: a quay with warehouses and cranes, the submarine at the pier.
constexpr double kQuayLevel = 57.6 / 153.0, kSeaBed = 0.30;
constexpr double kQuayEdge = 1760;

bool InHarbourWater(Point p) {
    const bool pier = p.x > 1000 && p.x < 1060 && p.z < 1880;
    return p.z > kQuayEdge && !pier;
}

Battlefield Harbour() {
    Battlefield f;
    f.terrain = SampleTerrainStyle();
    f.terrain.ground = [](double u, double v) {
        const Point p = At(u, v);
        const double h = Blend(Hills(p, 0.66, 0.9, 0.5), kQuayLevel, Near(DistanceToRect(p, 520, 1100, 1500, 2048), 0, 180));
        return InHarbourWater(p) ? kSeaBed : h;
    };
    f.terrain.paint = [](double u, double v) {
        const Point p = At(u, v);
        if (InHarbourWater(p)) return kWater;
        return DistanceToRect(p, 560, 1480, 1460, kQuayEdge) <= 0 ? kConcrete : 0u;
    };
    // Sea haze.
    SetSky(f.terrain, Colour(0.22, 0.42, 0.70), Colour(0.60, 0.70, 0.80));
    f.water = [](double x, double z) { return InHarbourWater({x, z}); };
    f.startX = 800, f.startZ = 900;
    for (float x : {620.0f, 1320.0f}) {
        f.objects.push_back({kBuildingObject, kWarehouse, x, 1680, 0});
        f.objects.push_back({kBuildingObject, kWarehouse, x + 40, 1680, 0});
    }
    for (float x : {900.0f, 1200.0f}) f.objects.push_back({kBuildingObject, kControlTower, x, 1735, 0});
    for (int i = 0; i < 6; ++i) f.objects.push_back({kBuildingObject, kContainer, 1250.0f + 14.0f * float(i % 3), 1560.0f + 8.0f * float(i / 3), 1});
    AddDrums(f.objects, 960, 1700, 9);
    f.objects.push_back({kBuildingObject, kBarracks, 760, 1150, 0});
    AddGrove(f.objects, 300, 700, 400, 30, 73u);
    AddGrove(f.objects, 1500, 700, 300, 24, 79u);
    return f;
}

// 07: a second harbour, an inlet where the submarine lies, attacked from the east and west.
bool InInlet(Point p) { return (p.x > 740 && p.x < 880 && p.z > 1560) || p.z > 1880; }

Battlefield Inlet() {
    Battlefield f;
    f.terrain = SampleTerrainStyle();
    f.terrain.ground = [](double u, double v) {
        const Point p = At(u, v);
        const double h = Blend(Hills(p, 0.92, 0.8, 0.45), 0.35, Near(DistanceToRect(p, 560, 1200, 1100, 2048), 0, 200));
        return InInlet(p) ? 0.27 : h;
    };
    f.terrain.paint = [](double u, double v) {
        const Point p = At(u, v);
        if (InInlet(p)) return kWater;
        return DistanceToRect(p, 700, 1500, 920, 1880) <= 0 ? kConcrete : 0u;
    };
    f.terrain.meadow = Colour(0.34, 0.48, 0.30);
    // Overcast.
    SetSky(f.terrain, Colour(0.35, 0.45, 0.60), Colour(0.56, 0.60, 0.64));
    f.water = [](double x, double z) { return InInlet({x, z}); };
    f.startX = 680, f.startZ = 1380;
    f.objects.push_back({kBuildingObject, kWarehouse, 660, 1760, 1});
    f.objects.push_back({kBuildingObject, kWarehouse, 960, 1760, 1});
    f.objects.push_back({kBuildingObject, kControlTower, 920, 1620, 0});
    AddDrums(f.objects, 700, 1520, 6);
    AddSandbags(f.objects, 990, 1450, 5, true);
    AddGrove(f.objects, 1150, 1150, 300, 24, 83u);
    AddGrove(f.objects, 250, 1100, 300, 24, 89u);
    return f;
}

// 08: a town in a valley: streets of houses and blocks around a square with the supplies.
constexpr double kTownLevel = 0.30;

Battlefield Town() {
    Battlefield f;
    f.terrain = SampleTerrainStyle();
    f.terrain.ground = [](double u, double v) {
        const Point p = At(u, v);
        double h = Blend(Hills(p, 0.37, 0.9, 0.5), kTownLevel, Near(DistanceToRect(p, 960, 860, 1560, 1420), 0, 200));
        return Blend(h, kTownLevel, Near(std::abs(p.z - 1160), 20, 80) * Near(DistanceToRect(p, 600, 1160, 1600, 1160), 0, 40));
    };
    f.terrain.paint = [](double u, double v) {
        const Point p = At(u, v);
        if (std::abs(p.z - 1160) < 10 && p.x > 600 && p.x < 1600) return kAsphalt;
        return DistanceToRect(p, 960, 860, 1560, 1420) <= 0 ? Colour(0.50, 0.49, 0.46) : 0u;
    };
    SetSky(f.terrain, Colour(0.30, 0.42, 0.62), Colour(0.62, 0.66, 0.70));
    f.countedItem = kSupply;
    f.startX = 1100, f.startZ = 700;
    // Blocks of houses and offices on a 50-unit street grid, the square left open.
    for (int row = 0; row < 11; ++row) {
        for (int column = 0; column < 12; ++column) {
            const float x = 985.0f + 50.0f * float(column), z = 885.0f + 50.0f * float(row);
            const bool square = x > 1230 && x < 1340 && z > 1030 && z < 1120;
            if (square || std::abs(z - 1160.0f) < 30.0f || (row + column) % 5 == 0) continue;
            const bool office = (row * 7 + column * 3) % 4 == 0;
            f.objects.push_back({kBuildingObject, office ? kOffice : kHouse, x, z, (row + column) & 1});
        }
    }
    for (int i = 0; i < 12; ++i)
        f.objects.push_back({kBuildingObject, kSupply, 1270.0f + 10.0f * float(i % 4), 1070.0f + 10.0f * float(i / 4), 0});
    AddGrove(f.objects, 300, 1300, 400, 30, 97u);
    AddGrove(f.objects, 1650, 400, 300, 24, 101u);
    return f;
}

// 09: Everglades base: a fortress on a mesa, walled, entered by a ramp from the south.
const Point kMesa = {1350, 1450};
constexpr double kMesaLevel = 0.62;

Battlefield Fortress() {
    Battlefield f;
    f.terrain = SampleTerrainStyle();
    f.terrain.ground = [](double u, double v) {
        const Point p = At(u, v);
        const double low = Hills(p, 0.73, 0.6, 0.28);
        const double mesa = Near(DistanceToRect(p, kMesa.x - 300, kMesa.z - 300, kMesa.x + 300, kMesa.z + 300), 0, 60);
        const double ramp = Smooth((p.z - 950) / 200) * Near(std::abs(p.x - kMesa.x), 30, 60) * (p.z < 1150 ? 1.0 : 0.0);
        return Blend(low, kMesaLevel, std::max(mesa, ramp));
    };
    f.terrain.paint = [](double u, double v) {
        const Point p = At(u, v);
        const bool onMesa = DistanceToRect(p, kMesa.x - 290, kMesa.z - 290, kMesa.x + 290, kMesa.z + 290) <= 0;
        return onMesa || (std::abs(p.x - kMesa.x) < 24 && p.z > 950 && p.z < 1160) ? kConcrete : 0u;
    };
    f.terrain.meadow = Colour(0.36, 0.42, 0.28);
    f.terrain.grass = Colour(0.44, 0.44, 0.32);
    f.terrain.rock = Colour(0.48, 0.46, 0.42);
    SetSky(f.terrain, Colour(0.25, 0.35, 0.55), Colour(0.58, 0.62, 0.66));
    f.startX = 1350, f.startZ = 700;
    AddCompound(f.objects, float(kMesa.x - 280), float(kMesa.z - 280), 35, 5);
    for (float x : {float(kMesa.x - 270), float(kMesa.x + 270)}) {
        for (float z : {float(kMesa.z - 270), float(kMesa.z + 270)}) f.objects.push_back({kBuildingObject, kControlTower, x, z, 0});
    }
    f.objects.push_back({kBuildingObject, kBarracks, 1250, 1300, 0});
    f.objects.push_back({kBuildingObject, kBarracks, 1460, 1300, 0});
    f.objects.push_back({kBuildingObject, kWarehouse, 1250, 1620, 0});
    f.objects.push_back({kBuildingObject, kWarehouse, 1520, 1620, 1});
    AddSandbags(f.objects, kMesa.x, 1190, 6, false);
    AddGrove(f.objects, 500, 800, 400, 30, 103u);
    AddGrove(f.objects, 1700, 500, 250, 20, 107u);
    return f;
}

// 10: the launch site in the desert at dusk: five pads inside a fence, a road along z 942.
const std::array<Point, 5> kPads = {{{1400, 1400}, {1500, 1300}, {1300, 1600}, {1600, 1500}, {1500, 1700}}};
const Path kLaunchRoad = {{600, 942}, {1633, 942}, {1633, 1180}};

Battlefield LaunchSite() {
    Battlefield f;
    f.terrain = SampleTerrainStyle();
    f.terrain.ground = [](double u, double v) {
        const Point p = At(u, v);
        const double h = Blend(Hills(p, 0.05, 0.5, 0.35), 0.30, Near(DistanceToRect(p, 1200, 1200, 1750, 1800), 0, 150));
        return Blend(h, 0.30, Near(DistanceToPath(p, kLaunchRoad), 14, 60));
    };
    f.terrain.paint = [](double u, double v) {
        const Point p = At(u, v);
        for (const Point& pad : kPads) {
            const double d = std::hypot(p.x - pad.x, p.z - pad.z);
            if (d < 28) return d > 22 ? Colour(0.85, 0.80, 0.25) : kConcrete;
        }
        return DistanceToPath(p, kLaunchRoad) < 9 ? kAsphalt : 0u;
    };
    f.terrain.meadow = Colour(0.72, 0.62, 0.42);
    f.terrain.grass = Colour(0.68, 0.56, 0.36);
    f.terrain.rock = Colour(0.56, 0.42, 0.30);
    // Dusk: violet above, the glow of the set sun low in the sky, the hills dark against it.
    SetSky(f.terrain, Colour(0.22, 0.14, 0.36), Colour(0.86, 0.50, 0.28), Colour(0.42, 0.26, 0.26));
    f.light = 0xFFC8A0;
    f.ambient = 0x907868;
    f.startX = 1300, f.startZ = 800;
    AddCompound(f.objects, 1220, 1220, 32, 16);  // the south gate wide open for the launchers to drive out
    f.objects.push_back({kBuildingObject, kControlTower, 1260, 1260, 0});
    f.objects.push_back({kBuildingObject, kWarehouse, 1680, 1260, 1});
    f.objects.push_back({kBuildingObject, kBarracks, 1300, 1760, 0});
    AddDrums(f.objects, 1440, 1500, 9);
    AddSandbags(f.objects, 1400, 1232, 4, false);
    return f;
}

// The fields by the number of their mission files (00-10).
Battlefield MakeField(int number) {
    switch (number) {
        case 1: return Bridgehead();
        case 2: return Railway();
        case 3: return Canyon();
        case 4: return NightCrash();
        case 5: return AtlantaBase();
        case 6: return Harbour();
        case 7: return Inlet();
        case 8: return Town();
        case 9: return Fortress();
        case 10: return LaunchSite();
        default: return TrainingGround();
    }
}

}  // namespace

const Battlefield& CampaignField(int index) {
    static const std::vector<Battlefield> fields = [] {
        std::vector<Battlefield> out;
        for (int i = 0; i < 11; ++i) {
            const int number = i == 10 ? 0 : i + 1;
            Battlefield field = MakeField(number);
            char folder[16];
            std::snprintf(folder, sizeof folder, "Field%02d", number);
            field.folder = folder;
            out.push_back(std::move(field));
        }
        return out;
    }();
    return fields.at(size_t(std::clamp(index, 0, 10)));
}
