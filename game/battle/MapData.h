#pragma once
// The map data file of one battlefield: where its terrain and sky lie, lighting and fog,
// the placed map objects, the cell grid, the walls and the per-sector object and wall lists.
// The battle map is built from it.
#include "engine/core/Vector3.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct MapObjectPlacement {
    char Name[64]{};
    int32_t Type = 0;  // map-object category 0-3
    int32_t Reg = 0;   // item within the category
    uint8_t Attribute = 0;
    uint8_t Destructible = 0;
    float Damage = 0.0f;
    CVector3 Position;
    int32_t Yaw = 0;
    int32_t Extra1 = 0;
    int32_t Extra2 = 0;
};

struct MapCell {
    uint32_t Flags = 0;
    int32_t Obstacle = -1;
    int32_t Height = 0;
};

struct MapWall {
    float X1 = 0.0f;
    float Z1 = 0.0f;
    float X2 = 0.0f;
    float Z2 = 0.0f;
};

// Lighting, fog and terrain settings of the header.
struct MapEnvironment {
    float HeightScale = 153.0f;
    uint32_t TerrainColor = 0xFFFFFFFF;
    uint32_t Ambient = 0x808080;
    uint32_t LightColor = 0xFFFFFF;
    float LightAngleA = 0.7853982f;
    float LightAngleB = 0.7853982f;
    uint8_t FogEnable = 1;
    int32_t FogMode = 3;
    uint32_t FogColor = 0xFFFFFF;
    float FogStart = 400.0f;
    float FogEnd = 500.0f;
    float FogDensity = 0.005f;
    float SkyOffset = 0.0f;
};

// One list of indices per 4 x 4-cell sector, row-major. An absent table (empty vector) is
// written as one empty list per sector.
using SectorTable = std::vector<std::vector<int32_t>>;

class CMapData {
public:
    static constexpr size_t kHeaderBytes = 445;
    static constexpr size_t kPlacementBytes = 102;
    static constexpr size_t kCellBytes = 12;
    static constexpr size_t kWallBytes = 16;
    static constexpr int32_t kMaxCellsPerSide = 1024;

    CMapData();
    virtual ~CMapData() = default;
    CMapData(const CMapData&) = default;
    CMapData& operator=(const CMapData&) = default;
    CMapData(CMapData&&) = default;
    CMapData& operator=(CMapData&&) = default;

    void SetDefaults();

    // Reads a whole map file (a game path). A sector table count below 1 leaves that table
    // absent; a wall count below 1 ends the file with no walls. False for a null path, a
    // missing file or a damaged one (counts past its end, sector tables of another positive
    // count than the grid's sectors, indices outside their lists, a height scale that is not
    // finite); the object then keeps its previous contents (only the path is stored). Bytes
    // after the last block are not read.
    bool Read(const char* path);
    // Stores the path and writes; false for a null path.
    bool WriteTo(const char* path);
    // Writes to the stored path; false when the file cannot be written.
    bool Write() const;

    // The file image, and its reverse (false for a damaged image, leaving this unchanged).
    std::string Encode() const;
    bool Decode(std::string_view bytes);

    // The texts of the fixed fields (kept byte for byte as read).
    std::string GetName() const;
    void SetName(std::string_view cp932Name);
    std::string GetMapFolder() const;
    void SetMapFolder(std::string_view cp932Folder);
    const char* GetFullMapFolder() const { return m_fullMapFolder; }
    void SetFullMapFolder(std::string_view folder);
    const std::string& GetPath() const { return m_path; }

    MapEnvironment& Environment() { return m_environment; }
    const MapEnvironment& Environment() const { return m_environment; }
    // Whether the fog and sky values the picture takes are numbers. The fog values are read as
    // they are and taken only while fog is on: start and end for linear fog, the density for
    // exponential fog, none of them under the fixed palette, which replaces all three.
    bool DrawnSettingsAreFinite(bool fixedPalette) const;
    std::vector<MapObjectPlacement>& Placements() { return m_placements; }
    const std::vector<MapObjectPlacement>& Placements() const { return m_placements; }

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // Sets the grid size (0 or more, at most kMaxCellsPerSide) with free cells; the sector
    // tables are emptied. False for a size out of range.
    bool SetGrid(int32_t width, int32_t height);
    int32_t GetSectorCount() const { return (m_width / 4) * (m_height / 4); }
    std::vector<MapCell>& Cells() { return m_cells; }
    const std::vector<MapCell>& Cells() const { return m_cells; }

    std::vector<MapWall>& Walls() { return m_walls; }
    const std::vector<MapWall>& Walls() const { return m_walls; }
    // Building indices per sector (into the map-object list); empty when absent.
    SectorTable& SectorObjects() { return m_sectorObjects; }
    const SectorTable& SectorObjects() const { return m_sectorObjects; }
    // Wall indices per sector; empty when absent.
    SectorTable& SectorWalls() { return m_sectorWalls; }
    const SectorTable& SectorWalls() const { return m_sectorWalls; }

private:
    char m_name[128]{};
    MapEnvironment m_environment;
    std::vector<MapObjectPlacement> m_placements;
    SectorTable m_sectorObjects;
    char m_fullMapFolder[260]{};
    char m_mapFolder[260]{};
    std::string m_path;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<MapCell> m_cells;
    std::vector<MapWall> m_walls;
    SectorTable m_sectorWalls;
};
