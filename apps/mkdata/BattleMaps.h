#pragma once
// The campaign's battlefield: one terrain (the sample hills of 512 samples a side, 2048 units)
// in Data\Map\Field01, the shapes of the map-object list's items, and the placements, cells,
// walls and sector lists of each mission's map data file.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kBattleMapFolderName = "Field01";
inline constexpr int kBattleMapSide = 512;

// One item of the map-object list: category, item, model file and box.
struct MapObjectShape {
    int32_t type;
    int32_t reg;
    std::string file;
    std::string frame;
    float width, height, depth;
    uint32_t colour;
    bool destructible;  // placed as destructible, and so has a broken model
};

const std::vector<MapObjectShape>& MapObjectShapes();

// The terrain's height at a world point, as the terrain reads the height image.
float BattleGroundHeight(float x, float z);
