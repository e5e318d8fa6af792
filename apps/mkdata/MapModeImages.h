#pragma once
// The map mode's pictures:
//   Data/MapMode.dat                  image pack: MapMode03.tga (cursor, unit marks, labels,
//                                     model names, durability bars, route markers) and
//                                     MapMode05.tga (the command menu)
//   Data/Map/<folder>/Map_Top.bmp     each map's 1024 x 1024 overview, drawn from the heights
//                                     of its Landscape/Heightmap.raw
#include <cstdint>
#include <filesystem>
#include <vector>

#include "apps/mkdata/BuildStep.h"
#include "apps/mkdata/Picture.h"

bool WriteMapModePack(const std::filesystem::path& file);

// The overview of a terrain of side x side height samples (file order, the first row at the
// far z edge): one pixel per 2 x 2 world units from x = 0 and z = 2048 down, shaded by height
// and slope with contour lines and a grid every 256 units; beyond the terrain, dark ground.
Picture MapOverviewPicture(const std::vector<uint16_t>& heights, int side);

// Writes Map_Top.bmp into every map folder under Data/Map that has a height image.
bool WriteMapOverviews(const std::filesystem::path& dataFolder);

std::vector<BuildStep> MapModeBuildSteps();
