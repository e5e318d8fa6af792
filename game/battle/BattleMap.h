#pragma once
// The ground of one battle: the terrain with its sky and light, a grid of 4-unit cells with
// heights and blocked flags, the obstacles made of the blocked cells, straight walls, a grid of
// 16-unit sectors listing the walls and map objects near each place, and the questions units,
// projectiles and the AI ask about all this. Built once from a map data file; only building
// objects change during the battle.
#include "engine/core/RefList.h"
#include "engine/core/Vector3.h"
#include "game/battle/CellHeightBlocks.h"
#include "game/battle/MapData.h"
#include "game/battle/SightPath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CY3DVisualContext;
class CY3DSoundContext;
class CModelMgr;
class CLandScape;
class CLight;
class CMapWall;
class CObstacle;
class CObstacleOutline;
class CBuildingObject;
class CModel;
class CSkyBox;
class CSprite;
class CMapObjectList;
class CMapObjectListItem;
class MapObjectMgr;
class EffectMgr;
class SoundEffectMgr;
struct SteerRequest;

// A chain of the building objects of one sector.
struct SectorObjectNode {
    CBuildingObject* Object = nullptr;
    SectorObjectNode* Next = nullptr;
};

// The walls of one sector.
struct SectorWallEntry {
    int32_t Count = 0;
    CMapWall* const* Walls = nullptr;
};

class CBattleMap {
public:
    static constexpr float kCellSize = 4.0f;
    static constexpr float kSectorSize = 16.0f;
    static constexpr int32_t kCellsPerSector = 4;
    static constexpr int32_t kCellsPerPatch = 64;
    static constexpr uint32_t kBlockedMask = 0x00FF0000;  // the third byte of a cell's flags
    static constexpr uint32_t kSteepBits = 0x00030000;
    static constexpr int32_t kObjectCategories = 4;

    CBattleMap(CY3DVisualContext* visual = nullptr, CY3DSoundContext* sound = nullptr, const char* baseFolder = nullptr);
    virtual ~CBattleMap();
    CBattleMap(const CBattleMap&) = delete;
    CBattleMap& operator=(const CBattleMap&) = delete;

    // Reads the settings from the base folder and makes the map's own effect and sound-effect
    // managers (for destroyed buildings).
    // Builds the whole map; false (with only the light made) when the terrain cannot be made.
    bool Load(const CMapData& data, bool fixedPalette);
    void Clear();
    bool Update();
    bool Draw();

    // Loading steps.
    bool CreateLandscape(const char* folder, float heightScale);
    void ReleaseLandscape();
    bool CreateSkyBox(const char* folder);
    void ReleaseSkyBox();
    // The map-object list of the map folder, its manager and the catalogue models.
    bool LoadMapObjects(const char* folder);
    void ReleaseMapObjects();
    CBuildingObject* CreateMapObject(const MapObjectPlacement& placement);
    void ReleaseMapObject(CBuildingObject* object);
    // Cells from the terrain: steep ground away from the border is blocked. False without cells.
    bool ComputeCells();
    // Groups the blocked cells into obstacles and links their corners. False without cells.
    bool BuildObstacleOutlines();
    void ClearObstacles();
    // Every cell labelled `from` gets `to`; labels above `from` move down by one.
    void MergeObstacleLabels(int32_t from, int32_t to);
    // The corner that follows `corner` along the obstacle's outline, or null.
    CObstacleOutline* FindNextCorner(const CObstacle* obstacle, const CObstacleOutline* corner) const;
    void ApplyEnvironment(const CMapData& data, bool fixedPalette);

    // Accessors.
    int32_t GetSizeClass() const { return m_sizeClass; }
    int32_t GetCellsX() const { return m_width; }
    int32_t GetCellsZ() const { return m_height; }
    // Whether the data has no cell grid (W = H = 0: the cells come from the terrain) or one of
    // the terrain's size; a map file must fit its terrain.
    bool FitsGrid(const CMapData& data) const;
    int32_t GetSectorsX() const { return m_sectorsX; }
    int32_t GetSectorsZ() const { return m_sectorsZ; }
    int32_t GetPatchesX() const { return m_patchesX; }
    int32_t GetPatchesZ() const { return m_patchesZ; }
    float GetWorldSizeX() const;
    float GetWorldSizeZ() const;
    CLandScape* GetLandScape() const { return m_terrain; }
    CSkyBox* GetSkyBox() const { return m_sky; }
    CBuildingObject* GetFirstMapObject() const;
    int32_t GetMapObjectCount() const;
    // By map-object category and item; null (or 0) for an item the list does not have.
    CMapObjectListItem* GetListItem(int32_t type, int32_t reg) const;
    CModel* GetCatalogueModel(int32_t type, int32_t reg) const;
    int32_t GetPlacementCount(int32_t type, int32_t reg) const;
    CSprite* GetOverviewSprite() const { return m_overview; }
    int32_t GetOverviewSpriteIndex() const { return m_overviewIndex; }
    EffectMgr* GetEffectMgr() const { return m_effects.get(); }
    SoundEffectMgr* GetSoundEffectMgr() const { return m_soundEffects.get(); }
    CObstacle* GetFirstObstacle() const;
    int32_t GetObstacleCount() const { return m_obstacles.GetCount(); }
    CObstacle* GetObstacle(int32_t index) const;
    CMapWall* GetFirstWall() const;
    int32_t GetWallCount() const { return m_walls.GetCount(); }
    bool HasSectorWalls() const { return !m_sectorWalls.empty(); }
    bool HasSectorObjects() const { return !m_sectorObjects.empty(); }

    // Environment.
    void SetTerrainColor(uint32_t colour);
    uint32_t GetTerrainColor() const;
    void SetAmbient(uint32_t colour);
    uint32_t GetAmbient() const;
    void SetLightColor(uint32_t colour);
    uint32_t GetLightColor() const;
    void SetLightAngles(float a, float b);
    void GetLightAngles(float* a, float* b) const;
    void SetFogEnable(bool enable);
    bool GetFogEnable() const;
    void SetFogMode(int32_t mode);
    int32_t GetFogMode() const;
    void SetFogColor(uint32_t colour);
    uint32_t GetFogColor() const;
    void SetFogStart(float start);
    float GetFogStart() const;
    void SetFogEnd(float end);
    float GetFogEnd() const;
    void SetFogDensity(float density);
    float GetFogDensity() const;
    void SetSkyOffset(float offset);
    float GetSkyOffset() const;
    void SetSkyColor(uint32_t colour);

    // Queries. Positions are world coordinates; nothing here allocates or changes the map.
    float GetGroundHeight(float x, float z, CVector3* normal = nullptr) const;
    float GetTerrainHeight(int32_t x, int32_t z) const;
    bool HitTerrain(const CVector3* start, const CVector3* direction, const void* unused1, const void* unused2,
                    CVector3* hit) const;
    bool GetCellAt(int32_t col, int32_t row, MapCell* out) const;
    bool GetCell(float x, float z, MapCell* out) const;
    MapCell* GetCellPtrAt(int32_t col, int32_t row);
    const MapCell* GetCellPtrAt(int32_t col, int32_t row) const;
    MapCell* GetCellPtr(float x, float z);
    // Outside the grid counts as blocked.
    bool IsBlockedCell(int32_t col, int32_t row) const;
    bool IsBlocked(float x, float z) const;
    // Whether the straight line between the points passes above the cell heights. Cells off the
    // grid do not block; two points in one cell test that cell.
    bool HasLineOfSight(float x1, float y1, float z1, float x2, float y2, float z2) const;
    // The same answer, read from *path where the line stays above its runs; the path is first
    // rebuilt when it describes other end cells or cells that have changed since.
    bool HasLineOfSight(float x1, float y1, float z1, float x2, float y2, float z2, SightPath* path) const;
    // An end of a line of sight with its cell, for asking about many lines from it.
    static SightEnd SightEndAt(float x, float y, float z) { return {x, y, z, CellIndex(x), CellIndex(z)}; }
    bool HasLineOfSight(const SightEnd& a, const SightEnd& b, SightPath* path) const;
    // 2 within 300 units of the play area's edge (or beyond it), 1 within 350, else 0.
    int32_t CheckArea(const CVector3* position) const;
    // The first node of the sector's chain; null for an empty sector, a position off the grid
    // or a map without the table.
    const SectorObjectNode* GetSectorObjects(float x, float z) const;
    // The sector's walls; null off the grid or without the table.
    const SectorWallEntry* GetSectorEntry(float x, float z) const;
    // 1 with the first blocked cell of the grid line (the start cell is not tested), else 0.
    int32_t FindBlockedCell(int32_t col0, int32_t row0, int32_t col1, int32_t row1, int32_t* outCol,
                            int32_t* outRow) const;
    static double Distance(double x1, double z1, double x2, double z2);
    int32_t SteerAroundObstacles(SteerRequest* request) const;
    bool AddWall(int32_t col0, int32_t row0, int32_t col1, int32_t row1);
    bool RemoveWallsAt(int32_t col, int32_t row);

    // The cell (or sector) index of a world coordinate, truncated toward zero; values far off
    // the grid are clamped so that they stay off it.
    static int32_t CellIndex(float v) { return GridIndex(v, kCellSize); }
    static int32_t SectorIndex(float v) { return GridIndex(v, kSectorSize); }

private:
    static int32_t GridIndex(float v, float size) {
        // 2^20 cells is far beyond any grid; NaN counts as off the low edge.
        constexpr float kFar = 1048576.0f;
        const float q = v / size;
        if (!(q > -kFar)) return -int32_t(kFar);
        if (q >= kFar) return int32_t(kFar);
        return int32_t(q);
    }
    // One pass of the line of sight: cell k lies sign * k cells along the main axis and
    // sign * trunc(k * slope) across it from the start cell, where the line is at
    // startHeight + k * rise.
    struct SightPass {
        int32_t startCol, startRow, sign;
        bool alongColumns;
        float slope, startHeight, rise;
        void CellOf(int32_t k, int32_t* col, int32_t* row) const;
        // trunc(k * slope): |slope| <= 1 and the steps of a line between clamped cells stay far
        // below 2^24, so the product is finite and exact to truncate as it is.
        int32_t AcrossOf(int32_t k) const { return int32_t(float(k) * slope); }
        // Steps after k (going by step) whose cells stay in the height table's stretch of k's.
        int32_t LeftInSpan(int32_t k, int32_t step) const;
        double LineHeight(int32_t k) const;
    };
    // A line of sight between two end cells, ready to walk: its two passes of n steps (each
    // going by step), and whether its heights are finite, so that a run can be passed over
    // when its highest cell lies at or below the run's lower end.
    struct SightLine {
        int32_t col1, row1, col2, row2;
        int32_t n, step;
        bool runsSkippable;
        SightPass passes[2];
    };
    SightLine PlanSight(const SightEnd& a, const SightEnd& b) const;
    // Whether the path's last answer holds for the line: the same end cells over the same map
    // cells, with ends that moved less than its leeway.
    bool KeptAnswerHolds(const SightEnd& a, const SightEnd& b, const SightPath& path) const;
    // Calls visit(i, j) for each run of steps i..j of the pass, in order, until it answers false;
    // runs end where the height table's stretches end. False when a visit answered false.
    template <class Visit>
    static bool ForEachRun(const SightPass& pass, int32_t n, Visit visit);
    bool LineOverBlocks(const SightLine& line) const;
    // Also keeps the answer in the path, with its leeway, and the exact top of every run walked.
    bool LineOverPath(const SightLine& line, SightPath& path) const;
    // The same over a path made anew for the line's end cells, its runs' tops first read from the
    // height table (a line too long to keep is walked without a path).
    bool LineOverNewPath(const SightLine& line, SightPath& path) const;
    // One run of the path (steps i..run.Last): false when a cell blocks; leeway becomes the
    // least of it and the run's, or how far the blocking cell rises above the line.
    bool LineOverRun(const SightLine& line, const SightPass& pass, int32_t i, SightPath::Run& run, double& leeway) const;
    static void KeepAnswer(const SightLine& line, bool clear, double leeway, SightPath& path);
    // Whether the height blocks show that no cell of steps i..j can block.
    bool RunClear(const SightPass& pass, int32_t i, int32_t j) const;
    // What a walk over a run saw besides its answer: how far the line may sink and stay clear of
    // the run's cells, or (blocked) rise and still be blocked by the cell found; and, when clear,
    // the highest cell of the run on the grid (INT32_MIN with none).
    struct RunLook {
        double leeway;
        int32_t top;
    };
    // Whether a cell of steps i..j blocks.
    bool RunBlocked(const SightPass& pass, int32_t i, int32_t j, int32_t step, RunLook* look = nullptr) const;
    CModelMgr* ModelMgr();
    void CreateLight();
    void BuildCells(const CMapData& data);
    void BuildWalls(const CMapData& data);
    void BuildSectorWalls(const CMapData& data);
    void PlaceMapObjects(const CMapData& data);
    std::vector<int32_t> PatchesOf(CModel* model) const;
    void BuildSectorObjects(const CMapData& data);
    void CreateOverview(const char* folder);
    void ReleaseOverview();
    bool HasListItem(int32_t type, int32_t reg) const;
    void LabelObstacles();
    void MakeCorners(const std::vector<std::vector<int32_t>>& cellsByLabel);
    void LinkCorners();
    bool InGrid(int32_t col, int32_t row) const { return col >= 0 && row >= 0 && col < m_width && row < m_height; }
    const CObstacle* ObstacleOfCell(int32_t col, int32_t row) const;
    void ChooseDirection(SteerRequest* request, const CObstacle* obstacle, int32_t goalCol, int32_t goalRow) const;

    CY3DVisualContext* m_visual;
    CY3DSoundContext* m_sound;
    std::string m_baseFolder;
    std::unique_ptr<CModelMgr> m_ownModels;  // without a device: the terrain's model manager

    int32_t m_sizeClass = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<MapCell> m_cells;
    // Kept for the line of sight; rebuilt there after a cell was handed out for writing.
    mutable CellHeightBlocks m_heightBlocks;
    mutable bool m_heightBlocksStale = true;
    CRefList m_obstacles;
    std::vector<CObstacle*> m_obstacleIndex;  // by label
    CRefList m_walls;
    CRefList m_removedWalls;  // taken out of m_walls by RemoveWallsAt; the sector lists may name them
    int32_t m_patchesX = 0;
    int32_t m_patchesZ = 0;
    std::vector<std::vector<CMapWall*>> m_sectorWallLists;
    std::vector<SectorWallEntry> m_sectorWalls;
    std::vector<SectorObjectNode> m_sectorNodes;
    std::vector<SectorObjectNode*> m_sectorObjects;
    int32_t m_sectorsX = 0;
    int32_t m_sectorsZ = 0;
    CLandScape* m_terrain = nullptr;
    CSkyBox* m_sky = nullptr;
    CLight* m_light = nullptr;
    std::unique_ptr<EffectMgr> m_effects;
    std::unique_ptr<SoundEffectMgr> m_soundEffects;
    std::unique_ptr<MapObjectMgr> m_objects;
    std::unique_ptr<CMapObjectList> m_objectList;
    CSprite* m_overview = nullptr;
    int32_t m_overviewIndex = -1;
    // Per category, per list item: the preloaded model and the number of placements made.
    std::vector<CModel*> m_catalogue[kObjectCategories];
    std::vector<int32_t> m_placementCounts[kObjectCategories];

    // Environment values where no device keeps them.
    uint32_t m_lightColor = 0;
    int32_t m_fogMode = 0;
    uint32_t m_fogColor = 0;
    float m_fogStart = 0.0f;
    float m_fogEnd = 0.0f;
    float m_fogDensity = 0.0f;
};
