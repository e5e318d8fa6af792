#include "apps/mkdata/BattleMaps.h"

#include "apps/mkdata/BattleDataSteps.h"
#include "apps/mkdata/Battlefields.h"
#include "apps/mkdata/WorldSteps.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"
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
constexpr float kClearance = 6.0f;  // ground kept free of objects around a unit's start

using Placed = PlacedObject;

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

// The field's objects, less those that would stand on a unit of the mission: scattered trees
// and houses give way to the squads.
std::vector<Placed> Layout(int index, const CMissionData& mission) {
    std::vector<Placed> out;
    for (const Placed& p : CampaignField(index).objects) {
        float hx = 0, hz = 0;
        HalfSizes(p, hx, hz);
        bool clear = true;
        for (const MissionSquad& squad : mission.Squads()) {
            for (const MissionMember& member : squad.Members) {
                const CVector3& at = member.Unit.Position;
                if (member.Unit.Reg < 0 || p.type == kBridgeObject) continue;
                if (std::abs(at.x - p.x) < hx + kClearance && std::abs(at.z - p.z) < hz + kClearance) clear = false;
            }
        }
        if (clear) out.push_back(p);
    }
    return out;
}

// The height samples of every field, made once.
const std::vector<uint16_t>& Samples(int index) {
    static std::vector<std::vector<uint16_t>> samples(kCampaignMissions);
    std::vector<uint16_t>& field = samples.at(size_t(index));
    if (field.empty()) field = HeightMapSamples(kBattleMapSide, CampaignField(index).terrain);
    return field;
}

// The height at the terrain's grid corner (column, row); row 0 and the last column are 0.
float CornerHeight(int index, int column, int row, float scale) {
    const int side = kBattleMapSide;
    if (row <= 0 || row >= side || column < 0 || column >= side) return 0.0f;
    return float(Samples(index)[size_t(side - row) * side + size_t(column)]) * scale / 65536.0f;
}

float GroundHeight(int index, float x, float z, float scale) {
    const float cx = std::clamp(x / kCell, 0.0f, float(kBattleMapSide - 1));
    const float cz = std::clamp(z / kCell, 0.0f, float(kBattleMapSide - 1));
    const int c = int(cx), r = int(cz);
    const float fx = cx - float(c), fz = cz - float(r);
    const float h00 = CornerHeight(index, c, r, scale), h10 = CornerHeight(index, c + 1, r, scale);
    const float h01 = CornerHeight(index, c, r + 1, scale), h11 = CornerHeight(index, c + 1, r + 1, scale);
    return (h00 * (1 - fx) + h10 * fx) * (1 - fz) + (h01 * (1 - fx) + h11 * fx) * fz;
}

// Whether the placed object is broken by fire: in a mission that counts one item, only that
// item is, so that the count is of what the mission names.
bool IsDestructible(const Placed& p, const Battlefield& field) {
    if (field.countedItem >= 0) return p.type == kBuildingObject && p.reg == field.countedItem;
    return ShapeOf(p.type, p.reg).destructible;
}

MapObjectPlacement MakePlacement(int index, const Placed& p, int number, float scale) {
    const MapObjectShape& shape = ShapeOf(p.type, p.reg);
    MapObjectPlacement out;
    std::snprintf(out.Name, sizeof out.Name, "%s%03d", shape.frame.c_str(), number);
    out.Type = p.type;
    out.Reg = p.reg;
    const Battlefield& field = CampaignField(index);
    out.Destructible = IsDestructible(p, field) ? 1 : 0;
    // The object stands on the lowest ground under its footprint; a bridge's deck lies level
    // with the banks.
    float hx = 0, hz = 0;
    HalfSizes(p, hx, hz);
    float y = GroundHeight(index, p.x, p.z, scale);
    for (float dx : {-hx, hx}) {
        for (float dz : {-hz, hz}) y = std::min(y, GroundHeight(index, p.x + dx, p.z + dz, scale));
    }
    if (p.type == kBridgeObject && field.water) {
        const float bankX = hx > hz ? hx : 0.0f, bankZ = hx > hz ? 0.0f : hz;
        y = std::max(GroundHeight(index, p.x - bankX, p.z - bankZ, scale), GroundHeight(index, p.x + bankX, p.z + bankZ, scale)) -
            shape.height;
    }
    out.Position = CVector3(p.x, y, p.z);
    out.Yaw = p.quarterTurns * kQuarterTurn;
    return out;
}

// Sets or clears the blocked byte of the cells under a placed object's footprint.
void MarkFootprint(std::vector<MapCell>& cells, const Placed& p, bool blocked) {
    float hx = 0, hz = 0;
    HalfSizes(p, hx, hz);
    const int c0 = std::max(0, int((p.x - hx) / kCell)), c1 = std::min(kBattleMapSide - 1, int((p.x + hx) / kCell));
    const int r0 = std::max(0, int((p.z - hz) / kCell)), r1 = std::min(kBattleMapSide - 1, int((p.z + hz) / kCell));
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            uint32_t& flags = cells[size_t(row) * kBattleMapSide + column].Flags;
            flags = blocked ? flags | kBlocked : flags & ~kBlocked;
        }
    }
}

// Cells with their corner heights; cells under water or under an object are blocked, those
// under a bridge free.
void FillCells(int index, CMapData& map, const std::vector<Placed>& placed, float scale) {
    const Battlefield& field = CampaignField(index);
    map.SetGrid(kBattleMapSide, kBattleMapSide);
    std::vector<MapCell>& cells = map.Cells();
    for (int row = 0; row < kBattleMapSide; ++row) {
        for (int column = 0; column < kBattleMapSide; ++column) {
            MapCell& cell = cells[size_t(row) * kBattleMapSide + column];
            cell.Height = int32_t(CornerHeight(index, column, row, scale));
            if (field.water && field.water((column + 0.5) * kCell, (row + 0.5) * kCell)) cell.Flags |= kBlocked;
        }
    }
    for (const Placed& p : placed) {
        if (p.type != kBridgeObject) MarkFootprint(cells, p, true);
    }
    for (const Placed& p : placed) {
        if (p.type == kBridgeObject) MarkFootprint(cells, p, false);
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
        if (p.type != kFreeObject || p.reg != kWall) continue;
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
        {kFreeObject, kDrum, "Drum.yxf", "Drum", 1.2f, 1.5f, 1.2f, 0xFF3050A0, true},
        {kFreeObject, kSandbag, "Sandbag.yxf", "Sandbag", 4.0f, 1.0f, 1.5f, 0xFFA09060, true},
        {kFreeObject, kWall, "Wall.yxf", "Wall", 16.0f, 3.0f, 1.0f, 0xFF909090, true},
        {kTreeObject, kConifer, "Tree_Conifer.yxf", "Conifer", 3.0f, 12.0f, 3.0f, 0xFF205020, false},
        {kTreeObject, kBroadleaf, "Tree_Broadleaf.yxf", "Broadleaf", 5.0f, 9.0f, 5.0f, 0xFF307030, false},
        {kBuildingObject, kWarehouse, "Warehouse.yxf", "Warehouse", 24.0f, 10.0f, 16.0f, 0xFF8A8070, true},
        {kBuildingObject, kBarracks, "Barracks.yxf", "Barracks", 20.0f, 8.0f, 10.0f, 0xFF707860, true},
        {kBuildingObject, kControlTower, "ControlTower.yxf", "ControlTower", 8.0f, 24.0f, 8.0f, 0xFFB0B0B0, true},
        {kBuildingObject, kContainer, "Container.yxf", "Container", 12.0f, 5.0f, 5.0f, 0xFFB04020, true},
        {kBuildingObject, kSupply, "Supply.yxf", "Supply", 6.0f, 4.0f, 6.0f, 0xFF806030, true},
        {kBuildingObject, kHouse, "House.yxf", "House", 14.0f, 8.0f, 10.0f, 0xFFB09880, true},
        {kBuildingObject, kOffice, "Office.yxf", "Office", 18.0f, 26.0f, 18.0f, 0xFF8090A0, true},
        {kBridgeObject, kSteelBridge, "Bridge_Steel.yxf", "Bridge", 40.0f, 4.0f, 10.0f, 0xFF505860, false},
    };
    return shapes;
}

float BattleGroundHeight(int index, float x, float z) { return GroundHeight(index, x, z, MapEnvironment{}.HeightScale); }

namespace {

// The map of the battlefield of campaign mission `index` for a mission's squads.
void FillFieldMap(int index, const CMissionData& mission, const char* name, CMapData& map) {
    map.SetDefaults();
    const Battlefield& field = CampaignField(index);
    map.SetName(platform::Utf8ToCp932(field.folder + " " + name));
    map.SetMapFolder("Data\\Map\\" + field.folder);
    map.Environment().Ambient = field.ambient;
    map.Environment().LightColor = field.light;
    map.Environment().FogColor = field.terrain.horizon & 0xFFFFFFu;
    const float scale = map.Environment().HeightScale;
    const std::vector<Placed> placed = Layout(index, mission);
    for (size_t i = 0; i < placed.size(); ++i) map.Placements().push_back(MakePlacement(index, placed[i], int(i), scale));
    FillCells(index, map, placed, scale);
    FillSectorObjects(map, placed);
    FillWalls(map, placed);
}

}  // namespace

bool FillCampaignMap(int index, CMapData& map) {
    CMissionData mission;
    if (!FillCampaignMission(index, mission)) return false;
    char name[32];
    std::snprintf(name, sizeof name, "作戦%02d", index == 10 ? 0 : index + 1);
    FillFieldMap(index, mission, name, map);
    return true;
}

bool FillNetworkMap(int number, CMapData& map) {
    CMissionData mission;
    if (!FillNetworkMission(number, mission)) return false;
    const std::string file = NetworkMissionFile(number);
    FillFieldMap(NetworkMissionField(number), mission, file.substr(0, file.rfind('.')).c_str(), map);
    return true;
}
