#include "apps/mkdata/BattleMaps.h"

#include "apps/mkdata/BattleDataSteps.h"
#include "apps/mkdata/WorldSteps.h"
#include "game/battle/MapData.h"
#include "platform/encoding/Encoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kCell = 4.0f;
constexpr float kSector = 16.0f;
constexpr int32_t kSectors = kBattleMapSide / 4;
constexpr uint32_t kBlocked = 0x00030000;  // the blocked byte, as computed cells set it
constexpr int32_t kQuarterTurn = 16384;

enum Category : int32_t { kFree = 0, kTree = 1, kBuilding = 2, kBridge = 3 };
enum Item : int32_t {
    kDrum = 0, kSandbag = 1, kWall = 2,                                          // free objects
    kConifer = 0, kBroadleaf = 1,                                                 // trees
    kWarehouse = 0, kBarracks = 1, kControlTower = 2, kContainer = 3, kSupply = 4,  // buildings
    kSteelBridge = 0,                                                             // bridges
};

struct Placed {
    int32_t type, reg;
    float x, z;
    int32_t quarterTurns;
};

// The two missions whose objectives count destructible objects.
constexpr int kContainerMission = 4;
constexpr int kSupplyMission = 7;

const MapObjectShape& ShapeOf(int32_t type, int32_t reg) {
    for (const MapObjectShape& shape : MapObjectShapes()) {
        if (shape.type == type && shape.reg == reg) return shape;
    }
    return MapObjectShapes().front();
}

// Half sizes along x and z of a placed object's footprint.
void HalfSizes(const Placed& p, float& hx, float& hz) {
    const MapObjectShape& shape = ShapeOf(p.type, p.reg);
    const bool turned = (p.quarterTurns & 1) != 0;
    hx = (turned ? shape.depth : shape.width) * 0.5f;
    hz = (turned ? shape.width : shape.depth) * 0.5f;
}

// A small fixed generator, so that the scattered trees are the same on every run.
uint32_t NextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void AddGrove(std::vector<Placed>& out, float x0, float z0, float size, int count, uint32_t seed) {
    for (int i = 0; i < count; ++i) {
        const float x = x0 + float(NextRandom(seed) % 1000) / 1000.0f * size;
        const float z = z0 + float(NextRandom(seed) % 1000) / 1000.0f * size;
        out.push_back({kTree, int32_t(i % 2), std::floor(x), std::floor(z), 0});
    }
}

// The enemy base: warehouses, barracks and a tower inside a wall with a gate on the west.
void AddBase(std::vector<Placed>& out) {
    out.push_back({kBuilding, kWarehouse, 1200, 1000, 0});
    out.push_back({kBuilding, kWarehouse, 1240, 1000, 0});
    out.push_back({kBuilding, kBarracks, 1200, 1060, 0});
    out.push_back({kBuilding, kBarracks, 1240, 1060, 1});
    out.push_back({kBuilding, kControlTower, 1300, 1030, 0});
    // A square of wall pieces 16 long around (1248, 1032), 160 a side, open on the west.
    for (int i = 0; i < 10; ++i) {
        const float along = 1176.0f + 16.0f * float(i);
        out.push_back({kFree, kWall, along, 952, 0});
        out.push_back({kFree, kWall, along, 1112, 0});
        out.push_back({kFree, kWall, 1328, 960.0f + 16.0f * float(i), 1});
    }
    for (float x : {1170.0f, 1176.0f, 1182.0f}) out.push_back({kFree, kDrum, x, 1090, 0});
    out.push_back({kFree, kSandbag, 1160, 1020, 1});
    out.push_back({kFree, kSandbag, 1160, 1044, 1});
    out.push_back({kBridge, kSteelBridge, 700, 700, 0});
}

std::vector<Placed> Layout(int mission) {
    std::vector<Placed> out;
    AddBase(out);
    AddGrove(out, 300, 1600, 200, 16, 11u);
    AddGrove(out, 1700, 300, 200, 16, 23u);
    AddGrove(out, 300, 400, 160, 12, 37u);
    if (mission == kContainerMission) {
        for (int i = 0; i < 8; ++i) out.push_back({kBuilding, kContainer, 1200.0f + 16.0f * float(i % 4), 1090.0f + 10.0f * float(i / 4), 0});
    }
    if (mission == kSupplyMission) {
        for (int i = 0; i < 12; ++i) out.push_back({kBuilding, kSupply, 1270.0f + 10.0f * float(i % 4), 1070.0f + 10.0f * float(i / 4), 0});
    }
    return out;
}

const std::vector<uint16_t>& Samples() {
    static const std::vector<uint16_t> samples = HeightMapSamples(kBattleMapSide);
    return samples;
}

// The height at the terrain's grid corner (column, row); row 0 and the last column are 0.
float CornerHeight(int column, int row, float scale) {
    const int side = kBattleMapSide;
    if (row <= 0 || row >= side || column < 0 || column >= side) return 0.0f;
    return float(Samples()[size_t(side - row) * side + size_t(column)]) * scale / 65536.0f;
}

float GroundHeight(float x, float z, float scale) {
    const float cx = std::clamp(x / kCell, 0.0f, float(kBattleMapSide - 1));
    const float cz = std::clamp(z / kCell, 0.0f, float(kBattleMapSide - 1));
    const int c = int(cx), r = int(cz);
    const float fx = cx - float(c), fz = cz - float(r);
    const float h00 = CornerHeight(c, r, scale), h10 = CornerHeight(c + 1, r, scale);
    const float h01 = CornerHeight(c, r + 1, scale), h11 = CornerHeight(c + 1, r + 1, scale);
    return (h00 * (1 - fx) + h10 * fx) * (1 - fz) + (h01 * (1 - fx) + h11 * fx) * fz;
}

MapObjectPlacement MakePlacement(const Placed& p, int number, float scale) {
    const MapObjectShape& shape = ShapeOf(p.type, p.reg);
    MapObjectPlacement out;
    std::snprintf(out.Name, sizeof out.Name, "%s%03d", shape.frame.c_str(), number);
    out.Type = p.type;
    out.Reg = p.reg;
    out.Destructible = shape.destructible ? 1 : 0;
    // The object stands on the lowest ground under its footprint.
    float hx = 0, hz = 0;
    HalfSizes(p, hx, hz);
    float y = GroundHeight(p.x, p.z, scale);
    for (float dx : {-hx, hx}) {
        for (float dz : {-hz, hz}) y = std::min(y, GroundHeight(p.x + dx, p.z + dz, scale));
    }
    out.Position = CVector3(p.x, y, p.z);
    out.Yaw = p.quarterTurns * kQuarterTurn;
    return out;
}

// Cells with their corner heights; cells under an object (bridges aside) are blocked.
void FillCells(CMapData& map, const std::vector<Placed>& placed, float scale) {
    map.SetGrid(kBattleMapSide, kBattleMapSide);
    std::vector<MapCell>& cells = map.Cells();
    for (int row = 0; row < kBattleMapSide; ++row) {
        for (int column = 0; column < kBattleMapSide; ++column) {
            cells[size_t(row) * kBattleMapSide + column].Height = int32_t(CornerHeight(column, row, scale));
        }
    }
    for (const Placed& p : placed) {
        if (p.type == kBridge) continue;
        float hx = 0, hz = 0;
        HalfSizes(p, hx, hz);
        const int c0 = std::max(0, int((p.x - hx) / kCell)), c1 = std::min(kBattleMapSide - 1, int((p.x + hx) / kCell));
        const int r0 = std::max(0, int((p.z - hz) / kCell)), r1 = std::min(kBattleMapSide - 1, int((p.z + hz) / kCell));
        for (int row = r0; row <= r1; ++row) {
            for (int column = c0; column <= c1; ++column) cells[size_t(row) * kBattleMapSide + column].Flags |= kBlocked;
        }
    }
}

// Appends index to every sector that the rectangle touches.
void AddToSectors(SectorTable& table, float x0, float z0, float x1, float z1, int32_t index) {
    const int c0 = std::max(0, int(x0 / kSector)), c1 = std::min(kSectors - 1, int(x1 / kSector));
    const int r0 = std::max(0, int(z0 / kSector)), r1 = std::min(kSectors - 1, int(z1 / kSector));
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) table[size_t(row) * kSectors + column].push_back(index);
    }
}

// The objects in the order the map's object manager keeps them: each object right after the
// last one of the same category and item, else last.
std::vector<size_t> ManagerOrder(const std::vector<Placed>& placed) {
    std::vector<size_t> order;
    for (size_t i = 0; i < placed.size(); ++i) {
        auto after = order.end();
        for (auto it = order.begin(); it != order.end(); ++it) {
            if (placed[*it].type == placed[i].type && placed[*it].reg == placed[i].reg) after = it + 1;
        }
        order.insert(after, i);
    }
    return order;
}

void FillSectorObjects(CMapData& map, const std::vector<Placed>& placed) {
    SectorTable table(size_t(kSectors) * kSectors);
    const std::vector<size_t> order = ManagerOrder(placed);
    for (size_t position = 0; position < order.size(); ++position) {
        const Placed& p = placed[order[position]];
        float hx = 0, hz = 0;
        HalfSizes(p, hx, hz);
        AddToSectors(table, p.x - hx, p.z - hz, p.x + hx, p.z + hz, int32_t(position));
    }
    for (std::vector<int32_t>& list : table) std::sort(list.begin(), list.end());
    map.SectorObjects() = std::move(table);
}

// One straight wall along the long side of every wall piece, listed in the sectors it crosses.
void FillWalls(CMapData& map, const std::vector<Placed>& placed) {
    SectorTable table(size_t(kSectors) * kSectors);
    for (const Placed& p : placed) {
        if (p.type != kFree || p.reg != kWall) continue;
        float hx = 0, hz = 0;
        HalfSizes(p, hx, hz);
        MapWall wall;
        if (hx >= hz) {
            wall = {p.x - hx, p.z, p.x + hx, p.z};
        } else {
            wall = {p.x, p.z - hz, p.x, p.z + hz};
        }
        AddToSectors(table, std::min(wall.X1, wall.X2), std::min(wall.Z1, wall.Z2), std::max(wall.X1, wall.X2),
                     std::max(wall.Z1, wall.Z2), int32_t(map.Walls().size()));
        map.Walls().push_back(wall);
    }
    map.SectorWalls() = std::move(table);
}

}  // namespace

const std::vector<MapObjectShape>& MapObjectShapes() {
    static const std::vector<MapObjectShape> shapes = {
        {kFree, kDrum, "Drum.yxf", "Drum", 1.2f, 1.5f, 1.2f, 0xFF3050A0, true},
        {kFree, kSandbag, "Sandbag.yxf", "Sandbag", 4.0f, 1.0f, 1.5f, 0xFFA09060, true},
        {kFree, kWall, "Wall.yxf", "Wall", 16.0f, 3.0f, 1.0f, 0xFF909090, true},
        {kTree, kConifer, "Tree_Conifer.yxf", "Conifer", 3.0f, 12.0f, 3.0f, 0xFF205020, false},
        {kTree, kBroadleaf, "Tree_Broadleaf.yxf", "Broadleaf", 5.0f, 9.0f, 5.0f, 0xFF307030, false},
        {kBuilding, kWarehouse, "Warehouse.yxf", "Warehouse", 24.0f, 10.0f, 16.0f, 0xFF8A8070, true},
        {kBuilding, kBarracks, "Barracks.yxf", "Barracks", 20.0f, 8.0f, 10.0f, 0xFF707860, true},
        {kBuilding, kControlTower, "ControlTower.yxf", "ControlTower", 8.0f, 24.0f, 8.0f, 0xFFB0B0B0, true},
        {kBuilding, kContainer, "Container.yxf", "Container", 12.0f, 5.0f, 5.0f, 0xFFB04020, true},
        {kBuilding, kSupply, "Supply.yxf", "Supply", 6.0f, 4.0f, 6.0f, 0xFF806030, true},
        {kBridge, kSteelBridge, "Bridge_Steel.yxf", "Bridge", 40.0f, 4.0f, 10.0f, 0xFF505860, false},
    };
    return shapes;
}

float BattleGroundHeight(float x, float z) { return GroundHeight(x, z, MapEnvironment{}.HeightScale); }

bool FillCampaignMap(int index, CMapData& map) {
    if (index < 0 || index >= kCampaignMissions) return false;
    map.SetDefaults();
    char name[64];
    std::snprintf(name, sizeof name, "フィールド01 作戦%02d", index == 10 ? 0 : index + 1);
    map.SetName(platform::Utf8ToCp932(name));
    map.SetMapFolder(std::string("Data\\Map\\") + kBattleMapFolderName);
    const float scale = map.Environment().HeightScale;
    const std::vector<Placed> placed = Layout(index);
    for (size_t i = 0; i < placed.size(); ++i) map.Placements().push_back(MakePlacement(placed[i], int(i), scale));
    FillCells(map, placed, scale);
    FillSectorObjects(map, placed);
    FillWalls(map, placed);
    return true;
}
