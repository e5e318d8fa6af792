#pragma once
// The campaign's map data files: the shapes of the map-object list's items, and the
// placements, cells, walls and sector lists of each mission's battlefield (see Battlefields.h;
// 512 height samples a side, 2048 units).
#include <cstdint>
#include <string>
#include <vector>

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

// The height of a campaign mission's terrain at a world point, as the terrain reads its height
// image.
float BattleGroundHeight(int index, float x, float z);
