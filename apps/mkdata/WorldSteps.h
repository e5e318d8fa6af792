#pragma once
// Steps that build the battle maps' scenery and the opening movie (320 x 240, two seconds,
// MPEG-1 video and MPEG audio layer II sound):
//   Data/Map/Terrain<side>/Landscape/Heightmap.raw   raw 16-bit height image, side x side
//   Data/Map/Terrain<side>/Landscape/Tx<ii>x<jj>.dds  one tile picture per 64 x 64-cell patch
//   Data/Map/Terrain<side>/Landscape/Detail.dds       the shared detail texture
//   Data/Map/Terrain<side>/SkyBox/Sky_0<n>.dds        the six sky box faces
//   Data/Movie/Opening.mpg                            the opening movie
// for every side a terrain may have (256, 512, 768 and 1024 samples). A map's stored folder
// is then "Data\Map\Terrain<side>". Other steps may write the same scenery into folders of
// their own through WriteMapScenery, or just a height image through WriteHeightMap.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "apps/mkdata/BuildStep.h"

// The sides a height image may have.
inline constexpr int kTerrainSides[] = {256, 512, 768, 1024};

// What a terrain looks like: the ground's shape, its colours and its sky. The functions take
// (u, v) in [0, 1]^2, u along x and v along z; heights are in [0, 1] of the map's height scale.
// Whatever the shape, the ground falls to the ground level over the outer twelfth of each side.
struct TerrainStyle {
    std::function<double(double u, double v)> ground;
    // A colour laid over the ground's own at (u, v) (roads, water, pavement), or 0 for none.
    std::function<uint32_t(double u, double v)> paint;
    uint32_t meadow = 0, grass = 0, rock = 0;  // low, middle and high ground, 0xAARRGGBB
    uint32_t zenith = 0;  // the sky's top
    // The sky at the horizon and below it. A map on this terrain sets it as its fog colour, so
    // that far ground and units fade into the sky behind them.
    uint32_t horizon = 0;
    uint32_t distantHills = 0;
    // How high the haze stands over the horizon, as the tangent of its top's elevation: the sky
    // keeps the horizon's colour up to there and shades to the zenith above. Ground that rises high
    // within the fog's reach (a canyon's walls) fades into haze rather than stand out against
    // the blue.
    double hazeRise = 0;
};

// The sample terrains' rolling hills, and the style they are drawn in (other styles start
// from it).
double RollingHills(double u, double v);
TerrainStyle SampleTerrainStyle();

// The sample height image of a side, file order: side rows of side samples, the first row at
// the far z edge. Rolling hills that fall to the ground level near the edges. Empty for a
// side that is not allowed.
std::vector<uint16_t> HeightMapSamples(int side);
std::vector<uint16_t> HeightMapSamples(int side, const TerrainStyle& style);

// Writes HeightMapSamples(side) as a raw little-endian height image; false for a side that
// is not allowed or a failed write.
bool WriteHeightMap(const std::filesystem::path& file, int side);

// The map folder, relative to the program folder, of the sample terrain of a side, as a map
// data file stores it ("Data\Map\Terrain256").
std::string SampleMapFolder(int side);

// Writes a map folder's Landscape (height image, tiles, detail texture) and SkyBox folders
// for a terrain of `side` samples; false for a side that is not allowed or a failed write.
bool WriteMapScenery(const std::filesystem::path& mapFolder, int side);
bool WriteMapScenery(const std::filesystem::path& mapFolder, int side, const TerrainStyle& style);

std::vector<BuildStep> WorldBuildSteps();
