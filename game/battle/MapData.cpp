#include "game/battle/MapData.h"

#include "game/battle/FileFields.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kFileVersion = 1;
// The most of a map file that is read. Within it, the counts of placements, walls and sector
// indices are bounded only by the bytes read: their records cost what they take.
constexpr size_t kMaxMapFileBytes = 256u << 20;

template <class V, class E>
void EnvironmentFields(V& v, E& e) {
    v.FiniteF32(e.HeightScale);
    v.U32(e.TerrainColor);
    v.U32(e.Ambient);
    v.U32(e.LightColor);
    // The light's 16-bit angles take any value: one that is not a number turns it by none.
    v.F32(e.LightAngleA);
    v.F32(e.LightAngleB);
    v.U8(e.FogEnable);
    v.I32(e.FogMode);
    v.U32(e.FogColor);
    v.F32(e.FogStart);
    v.F32(e.FogEnd);
    v.F32(e.FogDensity);
    v.F32(e.SkyOffset);
}

template <class V, class P>
void PlacementFields(V& v, P& p) {
    v.Text(p.Name);
    v.I32(p.Type);
    v.I32(p.Reg);
    v.U8(p.Attribute);
    v.U8(p.Destructible);
    v.F32(p.Damage);
    v.Vec3(p.Position);
    v.I32(p.Yaw);
    v.I32(p.Extra1);
    v.I32(p.Extra2);
}

template <class V, class C>
void CellFields(V& v, C& c) {
    v.U32(c.Flags);
    v.I32(c.Obstacle);
    v.I32(c.Height);
}

// Walls are read as they are: one whose ends are not numbers is crossed by no movement.
template <class V, class W>
void WallFields(V& v, W& w) {
    v.F32(w.X1);
    v.F32(w.Z1);
    v.F32(w.X2);
    v.F32(w.Z2);
}

// Always one list per sector; sectors the table lacks are written empty.
void WriteSectors(CFileOut& out, const SectorTable& table, int32_t sectorCount) {
    out.I32(sectorCount);
    for (int32_t sector = 0; sector < sectorCount; ++sector) {
        const size_t index = static_cast<size_t>(sector);
        const std::vector<int32_t>* list = index < table.size() ? &table[index] : nullptr;
        out.I32(list ? static_cast<int32_t>(list->size()) : 0);
        if (list) {
            for (int32_t value : *list) {
                out.I32(value);
            }
        }
    }
}

// A table count below 1 ends the block: the map has no such table. Otherwise the table holds
// one list per sector of the grid: a table of another count would leave the map without the
// buildings or walls of some sectors. Every index must lie below indexLimit. A list count
// below 1 is an empty sector.
bool ReadSectors(CFileIn& in, SectorTable& table, int32_t sectorCount, int32_t indexLimit) {
    int32_t count = 0;
    in.I32(count);
    if (in.Ok() && count < 1) {
        table.clear();
        return true;
    }
    if (!in.Ok() || count != sectorCount || !in.Fits(count, count, sizeof(int32_t))) {
        in.Fail();
        return false;
    }
    table.assign(static_cast<size_t>(count), {});
    for (std::vector<int32_t>& list : table) {
        int32_t size = 0;
        in.I32(size);
        if (!in.Ok() || (size > 0 && !in.Fits(size, CFileIn::kAnyCount, sizeof(int32_t)))) {
            return false;
        }
        list.assign(static_cast<size_t>(std::max(size, 0)), 0);
        for (int32_t& value : list) {
            in.I32(value);
            if (value < 0 || value >= indexLimit) {
                in.Fail();
                return false;
            }
        }
    }
    return in.Ok();
}

}  // namespace

CMapData::CMapData() {
    SetDefaults();
}

void CMapData::SetDefaults() {
    SetName(platform::Utf8ToCp932("未設定"));
    m_environment = MapEnvironment{};
    m_placements.clear();
    m_sectorObjects.clear();
    CopyText(m_fullMapFolder, {});
    CopyText(m_mapFolder, {});
    m_path.clear();
    m_width = 0;
    m_height = 0;
    m_cells.clear();
    m_walls.clear();
    m_sectorWalls.clear();
}

std::string CMapData::GetName() const { return FieldText(m_name); }

std::string CMapData::GetMapFolder() const { return FieldText(m_mapFolder); }

void CMapData::SetName(std::string_view cp932Name) {
    CopyText(m_name, cp932Name);
}

void CMapData::SetMapFolder(std::string_view cp932Folder) {
    CopyText(m_mapFolder, cp932Folder);
}

void CMapData::SetFullMapFolder(std::string_view folder) {
    CopyText(m_fullMapFolder, folder);
}

bool CMapData::SetGrid(int32_t width, int32_t height) {
    if (width < 0 || height < 0 || width > kMaxCellsPerSide || height > kMaxCellsPerSide) {
        return false;
    }
    m_width = width;
    m_height = height;
    m_cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), MapCell{});
    m_sectorObjects.clear();
    m_sectorWalls.clear();
    return true;
}

std::string CMapData::Encode() const {
    CByteWriter bytes;
    CFileOut out(bytes);
    out.I32(kFileVersion);
    out.Text(m_name);
    out.Text(m_mapFolder);
    EnvironmentFields(out, m_environment);
    out.I32(static_cast<int32_t>(m_placements.size()));
    for (const MapObjectPlacement& placement : m_placements) {
        PlacementFields(out, placement);
    }
    out.I32(m_width);
    out.I32(m_height);
    const size_t cellCount = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    for (size_t i = 0; i < cellCount; ++i) {
        CellFields(out, i < m_cells.size() ? m_cells[i] : MapCell{});
    }
    WriteSectors(out, m_sectorObjects, GetSectorCount());
    out.I32(static_cast<int32_t>(m_walls.size()));
    if (!m_walls.empty()) {
        for (const MapWall& wall : m_walls) {
            WallFields(out, wall);
        }
        WriteSectors(out, m_sectorWalls, GetSectorCount());
    }
    return bytes.Data();
}

bool CMapData::DrawnSettingsAreFinite(bool fixedPalette) const {
    constexpr int32_t kFogNone = 0, kFogExp = 1, kFogExp2 = 2;
    const MapEnvironment& e = m_environment;
    const bool fogOn = !fixedPalette && e.FogEnable != 0 && e.FogMode != kFogNone;
    const bool exponential = e.FogMode == kFogExp || e.FogMode == kFogExp2;
    if (fogOn && exponential && !std::isfinite(e.FogDensity)) return false;
    if (fogOn && !exponential && !(std::isfinite(e.FogStart) && std::isfinite(e.FogEnd))) return false;
    return std::isfinite(e.SkyOffset);
}

bool CMapData::Decode(std::string_view image) {
    CByteReader bytes(image);
    CFileIn in(bytes);
    CMapData next;
    int32_t version = 0;
    int32_t placementCount = 0;
    in.I32(version);
    in.Text(next.m_name);
    in.Text(next.m_mapFolder);
    EnvironmentFields(in, next.m_environment);
    if (!in.Count(placementCount, CFileIn::kAnyCount, kPlacementBytes)) {
        return false;
    }
    next.m_placements.resize(static_cast<size_t>(placementCount));
    for (MapObjectPlacement& placement : next.m_placements) {
        PlacementFields(in, placement);
    }
    int32_t width = 0;
    int32_t height = 0;
    in.I32(width);
    in.I32(height);
    if (!in.Ok() || width < 0 || height < 0 || width > kMaxCellsPerSide || height > kMaxCellsPerSide ||
        !in.Fits(width * height, kMaxCellsPerSide * kMaxCellsPerSide, kCellBytes)) {
        in.Fail();
        return false;
    }
    next.SetGrid(width, height);
    for (MapCell& cell : next.m_cells) {
        CellFields(in, cell);
    }
    if (!ReadSectors(in, next.m_sectorObjects, next.GetSectorCount(), placementCount)) {
        return false;
    }
    // A wall count below 1 ends the file: the map has no walls and no sector wall table.
    int32_t wallCount = 0;
    in.I32(wallCount);
    if (in.Ok() && wallCount > 0) {
        if (!in.Fits(wallCount, CFileIn::kAnyCount, kWallBytes)) {
            return false;
        }
        next.m_walls.resize(static_cast<size_t>(wallCount));
        for (MapWall& wall : next.m_walls) {
            WallFields(in, wall);
        }
        if (!ReadSectors(in, next.m_sectorWalls, next.GetSectorCount(), wallCount)) {
            return false;
        }
    }
    // Whatever follows the last block is not read.
    if (!in.Ok()) {
        return false;
    }
    next.m_path = m_path;
    std::memcpy(next.m_fullMapFolder, m_fullMapFolder, sizeof m_fullMapFolder);
    *this = std::move(next);
    return true;
}

bool CMapData::Read(const char* path) {
    if (!path) {
        return false;
    }
    m_path = path;
    std::string image;
    return ReadGameFileStart(m_path, kMaxMapFileBytes, image) && Decode(image);
}

bool CMapData::WriteTo(const char* path) {
    if (!path) {
        return false;
    }
    m_path = path;
    return Write();
}

bool CMapData::Write() const { return platform::WriteGameFile(m_path, Encode()); }
