#pragma once
// The campaign's battlefields, one per mission: the ground's shape and colours, the sky, the
// light, where the player's squad starts and the map objects, laid out for what each mission's
// script asks (a river with bridges to take, a railway the train runs on, a canyon, a crash site
// at night, a base with a road, two harbours with the submarine, a town, a fortress on a mesa,
// a launch site). Each lives in Data\Map\FieldNN, NN the number of its mission files.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/mkdata/WorldSteps.h"

enum MapObjectCategory : int32_t { kFreeObject = 0, kTreeObject = 1, kBuildingObject = 2, kBridgeObject = 3 };
// Items within their category, as the map-object list numbers them.
enum MapObjectItem : int32_t {
    kDrum = 0, kSandbag = 1, kWall = 2,                                          // free objects
    kConifer = 0, kBroadleaf = 1,                                                 // trees
    kWarehouse = 0, kBarracks = 1, kControlTower = 2, kContainer = 3, kSupply = 4,  // buildings
    kHouse = 5, kOffice = 6,
    kSteelBridge = 0,                                                             // bridges
};

// One map object of a battlefield. It stands on the lowest ground under its footprint, unless
// it is a bridge over water, whose deck lies level with the higher of its ends' banks.
struct PlacedObject {
    int32_t type, reg;
    float x, z;
    int32_t quarterTurns;
};

struct Battlefield {
    std::string folder;  // "Field01"
    TerrainStyle terrain;
    uint32_t ambient = 0x808080, light = 0xFFFFFF;  // 0x00RRGGBB
    float startX = 300, startZ = 300;               // the player's squad, member 0
    int32_t startYaw = 0;                           // its heading (0 north, 16384 east)
    std::vector<PlacedObject> objects;
    // The only building item that is destructible here (-1: every item that can be broken):
    // a mission that counts the standing objects counts these.
    int32_t countedItem = -1;
    // Whether the ground at a world point (x, z) is water, which no unit walks through;
    // bridges cross it. Empty: no water.
    std::function<bool(double x, double z)> water;
};

// The battlefield of a campaign mission-list index (0-10); the mission's file number names
// its folder.
const Battlefield& CampaignField(int index);
