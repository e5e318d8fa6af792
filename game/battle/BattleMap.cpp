/*
 * Builds the ground of one battle from a CMapData, draws it, tears it down and passes environment
 * settings on to the renderer. Load runs the steps in a fixed order: the terrain comes first
 * because its sample counts set the size of the cell grid, and the patch and sector counts are
 * divided from that grid. Walls and placed objects must be in their lists before the sector
 * tables, whose entries are positions in those lists. Light, sky, object list and overview picture
 * may be absent, so the later code tests their pointers. Clear undoes a load and leaves the map
 * ready for the next one.
 */
#include "game/battle/BattleMap.h"

#include "engine/core/AppManager.h"
#include "engine/core/MathTable.h"
#include "engine/core/Matrix.h"
#include "engine/render/LandScape.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/SkyBox.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BuildingObject.h"
#include "game/battle/MapObjectMgr.h"
#include "game/battle/MapWall.h"
#include "game/battle/Obstacle.h"
#include "game/data/MapObjectList.h"
#include "game/shell/Config.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/weapons/EffectMgr.h"
#include "platform/dialog/MessageBox.h"
#include "platform/encoding/Encoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kMapAmbient = 0x808080;
constexpr uint32_t kFixedColour = 0xFF004700;
constexpr uint32_t kFixedFogColour = 0xFF002300;
// The y part of a unit normal is the cosine of the ground's tilt, so values below 0.577 mean
// slopes steeper than about 55 degrees.
constexpr float kSteepNormalY = 0.577f;
constexpr int32_t kDirectionalLight = 3;

void ShowError(const char* textCp932) {
    platform::MessageBox(GetMainWindow(), textCp932, SJIS("エラー"), platform::MB_TOPMOST | platform::MB_ICONERROR);
}

// The float colour channels (R, G, B, A) of 0x..RRGGBB.
void ColourChannels(uint32_t colour, float* rgba) {
    // Each byte is scaled to 0..1, so 0x80 gives 128 / 255, about 0.502. The top byte of the
    // colour is ignored and alpha is set to 1.
    rgba[0] = float((colour >> 16) & 0xFF) / 255.0f;
    rgba[1] = float((colour >> 8) & 0xFF) / 255.0f;
    rgba[2] = float(colour & 0xFF) / 255.0f;
    rgba[3] = 1.0f;
}

// A path inside the map folder.
template <size_t N>
bool JoinPath(char (&out)[N], const char* folder, const char* tail) {
    // snprintf returns the length the whole text needs without its terminator, so a result of N or
    // more means the path was cut. With a 260-byte buffer the longest accepted path has 259
    // characters. A null folder counts as empty.
    int written = std::snprintf(out, N, "%s%s", folder ? folder : "", tail);
    return written >= 0 && size_t(written) < N;
}

}  // namespace

CBattleMap::CBattleMap(CY3DVisualContext* visual, CY3DSoundContext* sound, const char* baseFolder)
    : m_visual(visual), m_sound(sound), m_baseFolder(baseFolder ? baseFolder : "") {
    // The configuration object lives only as long as this constructor, so the settings are read
    // here and not kept. A later change of the sound setting does not reach this map through it.
    CConfig config(m_baseFolder.c_str());
    config.Load();
    const ConfigBlock* settings = config.GetSettings();
    m_effects = std::make_unique<EffectMgr>(m_visual, m_baseFolder.c_str());
    m_soundEffects = std::make_unique<SoundEffectMgr>(m_sound, settings->quality, m_baseFolder.c_str());
    m_soundEffects->SetEnable(settings->soundEffects != 0);
}

CBattleMap::~CBattleMap() {
    // Clear goes first because the object manager was given plain pointers to both effect
    // managers, and because the terrain, sky and catalogue models may come from m_ownModels, which
    // is still alive here.
    Clear();
    m_effects.reset();
    m_soundEffects.reset();
}

CModelMgr* CBattleMap::ModelMgr() {
    // The device's model manager is preferred. The map's own one is made on first need and
    // survives Clear, so repeated loads without a device share it.
    if (m_visual && m_visual->GetModelMgr()) return m_visual->GetModelMgr();
    if (!m_ownModels) m_ownModels = std::make_unique<CModelMgr>(m_visual);
    return m_ownModels.get();
}

// ---- Loading

bool CBattleMap::Load(const CMapData& data, bool fixedPalette) {
    // Starting from an empty map lets Load be called again on the same object; the steps below
    // overwrite pointers such as m_terrain and m_light without releasing what they held.
    Clear();
    CreateLight();
    const std::string folderText = data.GetFullMapFolder()[0] ? data.GetFullMapFolder() : data.GetMapFolder();
    const char* folder = folderText.c_str();
    // A missing terrain is the one failure that stops the load, since the grid takes its size from
    // it. The sky box and the object list report their own errors and the load goes on without
    // them.
    if (!CreateLandscape(folder, data.Environment().HeightScale)) return false;
    m_width = m_terrain->GetSamplesX();
    m_height = m_terrain->GetSamplesZ();
    // Whole patches and sectors only: 256 cells a side give 4 patches and 64 sectors, and a
    // remainder from the division is dropped.
    m_patchesX = m_width / kCellsPerPatch;
    m_patchesZ = m_height / kCellsPerPatch;
    BuildCells(data);
    BuildObstacleOutlines();
    m_sectorsX = m_width / kCellsPerSector;
    m_sectorsZ = m_height / kCellsPerSector;
    BuildWalls(data);
    BuildSectorWalls(data);
    CreateSkyBox(folder);
    if (LoadMapObjects(folder)) PlaceMapObjects(data);
    // Runs after the placements, because the table's numbers are positions in the finished object
    // list. If the object list failed to load, each number is out of range and the chains stay
    // empty.
    BuildSectorObjects(data);
    ApplyEnvironment(data, fixedPalette);
    CreateOverview(folder);
    // The height blocks are made from the final cells, after BuildCells has chosen between the
    // file's grid and the terrain. Clearing the stale flag spares the first line-of-sight query a
    // rebuild.
    m_heightBlocks.Build(m_cells, m_width, m_height);
    m_heightBlocksStale = false;
    return true;
}

void CBattleMap::CreateLight() {
    LightMgr* lights = m_visual ? m_visual->GetLightMgr() : nullptr;
    if (!lights) return;
    lights->SetShadeFloor(0.5f);
    // Ambient, diffuse colour and direction are starting values: ApplyEnvironment replaces them at
    // the end of a successful load.
    lights->SetAmbient(kMapAmbient);
    m_light = lights->CreateLight(kDirectionalLight);
    if (!m_light) return;
    float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_light->SetDiffuse(white);
    CVector3 direction(1.0f, -1.0f, 1.0f);
    m_light->SetDirection(&direction);
    m_light->SetEnable(1);
}

bool CBattleMap::CreateLandscape(const char* folder, float heightScale) {
    LandScapeDesc desc;
    desc.heightScale = heightScale;
    // The three paths are joined in one condition, so if any is too long no terrain is requested
    // and the error below is shown.
    bool named = JoinPath(desc.heightMap, folder, "\\Landscape\\Heightmap.raw") &&
                 JoinPath(desc.tilePrefix, folder, "\\Landscape\\T") &&
                 JoinPath(desc.detailTexture, folder, "\\Landscape\\Detail.dds");
    m_terrain = named ? ModelMgr()->CreateLandScape(desc) : nullptr;
    if (!m_terrain) {
        ShowError(SJIS("ランドスケープ 作成 エラー"));
        return false;
    }
    float size = m_terrain->GetSizeX();
    // The sizes are compared exactly: 1024, 2048 and 3072 give classes 0, 1 and 2, and any other
    // size gives 3.
    m_sizeClass = size == 1024.0f ? 0 : size == 2048.0f ? 1 : size == 3072.0f ? 2 : 3;
    m_terrain->SetFog(true, -1);
    m_terrain->SetCullingEnabled(false);
    m_terrain->CalcBoundingBox();
    return true;
}

void CBattleMap::ReleaseLandscape() {
    if (m_terrain) m_terrain->Release();
    m_terrain = nullptr;
}

bool CBattleMap::FitsGrid(const CMapData& data) const {
    // Only 0 by 0 means "no grid"; a file with one side 0 is compared with the terrain like any
    // other. The answer is meaningful after Load, when m_width and m_height hold the terrain's
    // size, and is false without a terrain.
    const bool noGrid = data.GetWidth() == 0 && data.GetHeight() == 0;
    return m_terrain && (noGrid || (data.GetWidth() == m_width && data.GetHeight() == m_height));
}

// The file's grid only when it has the terrain's size; otherwise the cells come from the terrain.
void CBattleMap::BuildCells(const CMapData& data) {
    // The grid is filled with default cells first, so ComputeCells finds the right size and has no
    // old flags to add to.
    m_cells.assign(size_t(m_width) * size_t(m_height), MapCell{});
    // The cell count is checked as well as the two sides, because the rest of the code indexes row
    // * m_width + col without asking how many cells the file really held.
    bool fits = data.GetWidth() == m_width && data.GetHeight() == m_height &&
                data.Cells().size() == m_cells.size() && !m_cells.empty();
    if (fits) {
        m_cells = data.Cells();
    } else {
        ComputeCells();
    }
}

bool CBattleMap::ComputeCells() {
    if (m_cells.empty() || !m_terrain) return false;
    for (int32_t row = 0; row < m_height; ++row) {
        for (int32_t col = 0; col < m_width; ++col) {
            // Both normals start pointing straight up, so a cell whose normals are left untouched
            // counts as level ground.
            CVector3 n1(0.0f, 1.0f, 0.0f);
            CVector3 n2(0.0f, 1.0f, 0.0f);
            float height = 0.0f;
            m_terrain->GetCellNormals(float(col) * kCellSize, float(row) * kCellSize, &n1, &n2, &height);
            MapCell& cell = m_cells[size_t(row) * m_width + col];
            // Converting a float outside the int32_t range is undefined, so heights are held to
            // two thousand million either way and NaN or infinity becomes 0. The fraction is cut
            // toward zero: 12.9 is stored as 12.
            cell.Height = std::isfinite(height) ? int32_t(std::clamp(height, -2.0e9f, 2.0e9f)) : 0;
            bool border = col == 0 || row == 0 || col == m_width - 1 || row == m_height - 1;
            // One steep normal of the two is enough to block the cell. The bits are added to the
            // flags and not taken away, so a second run over the same cells keeps earlier blocks.
            if (!border && (n1.y < kSteepNormalY || n2.y < kSteepNormalY)) cell.Flags |= kSteepBits;
        }
    }
    return true;
}

void CBattleMap::BuildWalls(const CMapData& data) {
    // Walls are appended in file order, because BuildSectorWalls looks them up by their position
    // in this list.
    for (const MapWall& wall : data.Walls()) m_walls.AddTail(new CMapWall(wall.X1, wall.Z1, wall.X2, wall.Z2));
}

// Indices outside the wall list are skipped; sectors beyond the file's table stay empty.
void CBattleMap::BuildSectorWalls(const CMapData& data) {
    const SectorTable& table = data.SectorWalls();
    if (table.empty()) return;
    std::vector<CMapWall*> walls;
    // The linked list is copied into an array so that the table's numbers can be used as direct
    // indices.
    for (CRefObject* o = m_walls.GetHead(); o; o = o->GetNext()) walls.push_back(static_cast<CMapWall*>(o));
    size_t sectors = size_t(m_sectorsX) * size_t(m_sectorsZ);
    m_sectorWallLists.assign(sectors, {});
    m_sectorWalls.assign(sectors, SectorWallEntry{});
    for (size_t s = 0; s < sectors && s < table.size(); ++s) {
        for (int32_t index : table[s]) {
            if (index >= 0 && size_t(index) < walls.size()) m_sectorWallLists[s].push_back(walls[size_t(index)]);
        }
    }
    // The entries are filled in a second pass, since each push_back above may move a list's
    // storage. The pointers stay good only while m_sectorWallLists is left unchanged.
    for (size_t s = 0; s < sectors; ++s) {
        m_sectorWalls[s].Count = int32_t(m_sectorWallLists[s].size());
        m_sectorWalls[s].Walls = m_sectorWallLists[s].empty() ? nullptr : m_sectorWallLists[s].data();
    }
}

void CBattleMap::Clear() {
    m_cells.clear();
    if (m_light && m_visual && m_visual->GetLightMgr()) m_visual->GetLightMgr()->ReleaseLight(m_light);
    m_light = nullptr;
    ClearObstacles();
    m_walls.ReleaseAll();
    m_removedWalls.ReleaseAll();
    m_sectorWalls.clear();
    m_sectorWallLists.clear();
    // The sector chains hold plain pointers to building objects, so they are dropped before
    // ReleaseMapObjects frees those objects.
    m_sectorObjects.clear();
    m_sectorNodes.clear();
    ReleaseMapObjects();
    ReleaseLandscape();
    ReleaseSkyBox();
    ReleaseOverview();
    m_sizeClass = 0;
    m_width = m_height = 0;
    // The blocks still describe the old cells, so they are marked for rebuilding. The effect
    // managers, the map's own model manager and the stored fog and light values are left as they
    // are.
    m_heightBlocksStale = true;
    m_patchesX = m_patchesZ = 0;
    m_sectorsX = m_sectorsZ = 0;
}

bool CBattleMap::Update() {
    // The next pointer is read after the object's own Update, so an object must still be in the
    // list when its Update returns.
    for (CBuildingObject* o = GetFirstMapObject(); o; o = static_cast<CBuildingObject*>(o->GetNext())) o->Update();
    return true;
}

// Building objects are drawn when one of the terrain patches they cover was drawn.
bool CBattleMap::Draw() {
    // The terrain covers most of the sky: drawn behind it, the sky fills only what is left.
    const bool skyBehind = m_visual && m_visual->IsQuickDrawing();
    // The sky is drawn exactly once, either here as a backdrop or after the terrain through
    // DrawBehind, depending on the drawing mode.
    if (m_sky && !skyBehind) m_sky->Draw();
    const uint8_t* patchFlags = nullptr;
    if (m_terrain) {
        m_terrain->Draw();
        // The flags are fetched after the terrain's Draw, so they tell which patches this frame
        // showed. Without a terrain they stay null and no building object is drawn.
        patchFlags = m_terrain->GetPatchVisibility();
    }
    if (m_sky && skyBehind) m_sky->DrawBehind();
    constexpr uint32_t kAlphaTestEnable = 15;
    if (m_visual) m_visual->SetRenderState(kAlphaTestEnable, 1);
    if (m_objects && patchFlags) {
        // GetPatchCount is taken as the count along one side, so its square is the limit for an
        // index into the flags.
        const int32_t patchCount = m_terrain->GetPatchCount() * m_terrain->GetPatchCount();
        for (CBuildingObject* o = GetFirstMapObject(); o; o = static_cast<CBuildingObject*>(o->GetNext())) {
            const int32_t* patches = o->GetPatches();
            bool shown = false;
            for (int32_t i = 0; i < o->GetPatchCount() && !shown; ++i) {
                // The range test comes before the flag is read, and the loop stops at the first
                // visible patch. An object with no patches is not shown.
                shown = patches[i] >= 0 && patches[i] < patchCount && patchFlags[patches[i]] != 0;
            }
            if (!shown) continue;
            // A destroyed object without a broken model draws nothing; the intact model is not
            // used in its place.
            CModel* model = o->IsDestroyed() ? o->GetBrokenModel() : o->GetModel();
            if (model) model->Draw(true);
        }
    }
    m_effects->Draw();
    return true;
}

bool CBattleMap::CreateSkyBox(const char* folder) {
    char prefix[260];
    m_sky = JoinPath(prefix, folder, "\\SkyBox\\Sky") ? ModelMgr()->CreateSkyBox(prefix) : nullptr;
    if (!m_sky) {
        ShowError(SJIS("スカイボックス 作成 エラー"));
        return false;
    }
    return true;
}

void CBattleMap::ReleaseSkyBox() {
    if (m_sky) m_sky->Release();
    m_sky = nullptr;
}

bool CBattleMap::LoadMapObjects(const char* folder) {
    ReleaseMapObjects();
    char path[260];
    auto list = std::make_unique<CMapObjectList>();
    std::string listPath = std::string("\\MapObject\\") + SJIS("マップオブジェクトリスト.txt");
    if (!JoinPath(path, folder, listPath.c_str()) || !list->LoadMapObjectList(path)) {
        ShowError(SJIS("マップオブジェクトリスト 作成 エラー"));
        return false;
    }
    // The list becomes a member only once it has loaded. After a failure m_objects stays null too,
    // so CreateMapObject answers null instead of placing anything.
    m_objectList = std::move(list);
    m_objects = std::make_unique<MapObjectMgr>(m_visual, m_effects.get(), m_soundEffects.get(), ModelMgr());
    char source[260];
    // The result needs no check: the longer list path has just fitted into a buffer of the same
    // size.
    JoinPath(source, folder, "\\");
    m_objects->SetSource(m_objectList.get(), source);
    for (int32_t type = 0; type < kObjectCategories; ++type) {
        int32_t count = m_objectList->GetCount(type);
        // Both arrays get one slot per list item, with a negative count taken as 0. HasListItem
        // uses the size of m_placementCounts as the valid range, so the two must keep equal
        // lengths.
        m_catalogue[type].assign(size_t(std::max(count, 0)), nullptr);
        m_placementCounts[type].assign(size_t(std::max(count, 0)), 0);
        for (int32_t reg = 0; reg < count; ++reg) {
            ModelDesc desc;
            desc.animationChannels = 1;
            const CMapObjectListItem* item = m_objectList->GetAt(type, reg);
            // A skipped item keeps its null model, so the later items still sit at their own
            // index.
            if (!item || !JoinPath(desc.name, source, (std::string("MapObject\\") + item->GetFileName()).c_str())) continue;
            CModel* model = ModelMgr()->CreateModel(desc);
            if (model) model->SetFrameDrawFlag(false, -1);
            m_catalogue[type][size_t(reg)] = model;
        }
    }
    return true;
}

void CBattleMap::ReleaseMapObjects() {
    m_objects.reset();  // releases every building object
    // The list outlives the manager, which was given a plain pointer to it in LoadMapObjects. The
    // catalogue models are released after the building objects as well.
    m_objectList.reset();
    for (int32_t type = 0; type < kObjectCategories; ++type) {
        for (CModel* model : m_catalogue[type]) {
            if (model) model->Release();
        }
        m_catalogue[type].clear();
        m_placementCounts[type].clear();
    }
}

bool CBattleMap::HasListItem(int32_t type, int32_t reg) const {
    // The category is tested before it is used as an index. Before a load the count arrays are
    // empty, so every item is refused.
    return type >= 0 && type < kObjectCategories && reg >= 0 && size_t(reg) < m_placementCounts[type].size();
}

CBuildingObject* CBattleMap::CreateMapObject(const MapObjectPlacement& placement) {
    if (!m_objects || !HasListItem(placement.Type, placement.Reg)) return nullptr;
    CBuildingObject* object = m_objects->CreateBuildingObject(placement);
    // Only successful placements are counted, and ReleaseMapObject does not lower the number.
    if (object) ++m_placementCounts[placement.Type][size_t(placement.Reg)];
    return object;
}

void CBattleMap::ReleaseMapObject(CBuildingObject* object) {
    if (m_objects) m_objects->ReleaseBuildingObject(object);
}

void CBattleMap::PlaceMapObjects(const CMapData& data) {
    for (const MapObjectPlacement& placement : data.Placements()) {
        CBuildingObject* object = CreateMapObject(placement);
        // The patches are worked out once, from the intact model. Draw uses the same ones after
        // the object is destroyed.
        if (object) object->SetPatches(PatchesOf(object->GetModel()));
    }
}

// The patches of the rectangle that the model's bounding box covers, rows outer; rows and
// columns beyond the terrain are left out.
std::vector<int32_t> CBattleMap::PatchesOf(CModel* model) const {
    std::vector<int32_t> patches;
    if (!model || m_patchesX <= 0 || m_patchesZ <= 0) return patches;
    CVector3 corners[8];
    model->GetBoxCorners(corners);
    const float sizeX = m_terrain->GetPatchSizeX(), sizeZ = m_terrain->GetPatchSizeZ();
    // The range starts from the first corner and is widened by the others, so it holds whichever
    // way the model is turned. GridIndex cuts toward zero, so a corner slightly below 0 falls in
    // the first row or column.
    int32_t c0 = GridIndex(corners[0].x, sizeX), c1 = c0;
    int32_t r0 = GridIndex(corners[0].z, sizeZ), r1 = r0;
    for (const CVector3& c : corners) {
        c0 = std::min(c0, GridIndex(c.x, sizeX));
        c1 = std::max(c1, GridIndex(c.x, sizeX));
        r0 = std::min(r0, GridIndex(c.z, sizeZ));
        r1 = std::max(r1, GridIndex(c.z, sizeZ));
    }
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, m_patchesX - 1);
    r1 = std::min(r1, m_patchesZ - 1);
    // With 256-unit patches, 4 to a row, a box over x 200..600 and z 300..400 covers columns 0..2
    // of row 1, giving patches 4, 5 and 6. A box wholly off the terrain leaves the first index
    // above the last after the clamping, so the loops add nothing.
    for (int32_t row = r0; row <= r1; ++row) {
        for (int32_t col = c0; col <= c1; ++col) patches.push_back(row * m_patchesX + col);
    }
    return patches;
}

// Chains of building objects per sector; indices outside the object list are skipped.
void CBattleMap::BuildSectorObjects(const CMapData& data) {
    const SectorTable& table = data.SectorObjects();
    if (table.empty()) return;
    const size_t sectors = size_t(m_sectorsX) * size_t(m_sectorsZ);
    std::vector<CBuildingObject*> objects;
    for (CBuildingObject* o = GetFirstMapObject(); o; o = static_cast<CBuildingObject*>(o->GetNext())) objects.push_back(o);
    size_t nodes = 0;
    // This counts skipped numbers too, so it is an upper limit for the nodes made below.
    for (size_t s = 0; s < sectors && s < table.size(); ++s) nodes += table[s].size();
    m_sectorNodes.clear();
    m_sectorNodes.reserve(nodes);  // no reallocation below: nodes link to each other
    m_sectorObjects.assign(sectors, nullptr);
    for (size_t s = 0; s < sectors && s < table.size(); ++s) {
        // tail points at the slot the next node goes into: first the sector's head, then the Next
        // field of the last node. A sector listing 5 and 2 becomes 5, 2, null, and a skipped
        // number leaves the chain unbroken.
        SectorObjectNode** tail = &m_sectorObjects[s];
        for (int32_t index : table[s]) {
            if (index < 0 || size_t(index) >= objects.size()) continue;
            m_sectorNodes.push_back({objects[size_t(index)], nullptr});
            *tail = &m_sectorNodes.back();
            tail = &m_sectorNodes.back().Next;
        }
    }
}

void CBattleMap::CreateOverview(const char* folder) {
    TextureMgr* textures = m_visual ? m_visual->GetTextureMgr() : nullptr;
    SpriteMgr* sprites = m_visual ? m_visual->GetSpriteMgr() : nullptr;
    char path[260];
    // The overview is optional: each failure here returns without a message and leaves
    // GetOverviewSprite null.
    if (!textures || !sprites || !JoinPath(path, folder, "\\Map_Top.bmp")) return;
    CTexture* texture = textures->CreateTexture(path, false, false);
    if (!texture) return;
    m_overview = sprites->CreateSprite(2, 1);
    if (m_overview) m_overview->SetTexture(texture);
    // Released before the sprite is tested, so the local reference is given up on both paths.
    texture->Release();
    if (!m_overview) return;
    const int32_t rect[4] = {0, 0, 1024, 1024};
    m_overviewIndex = m_overview->AddSprite(rect, 0, 0, 1, true);
}

void CBattleMap::ReleaseOverview() {
    if (m_overview) {
        // An index of -1 means no entry was added to the sprite, so there is nothing to remove.
        if (m_overviewIndex >= 0) m_overview->RemoveSprite(m_overviewIndex);
        m_overview->Release();
    }
    m_overview = nullptr;
    m_overviewIndex = -1;
}

// ---- Accessors

CBuildingObject* CBattleMap::GetFirstMapObject() const { return m_objects ? m_objects->GetHead() : nullptr; }

int32_t CBattleMap::GetMapObjectCount() const { return m_objects ? m_objects->GetCount() : 0; }

CMapObjectListItem* CBattleMap::GetListItem(int32_t type, int32_t reg) const {
    return m_objectList && HasListItem(type, reg) ? m_objectList->GetAt(type, reg) : nullptr;
}

CModel* CBattleMap::GetCatalogueModel(int32_t type, int32_t reg) const {
    // Null also for a listed item whose model could not be made, so a valid item does not
    // guarantee a model.
    return HasListItem(type, reg) ? m_catalogue[type][size_t(reg)] : nullptr;
}

int32_t CBattleMap::GetPlacementCount(int32_t type, int32_t reg) const {
    return HasListItem(type, reg) ? m_placementCounts[type][size_t(reg)] : 0;
}

float CBattleMap::GetWorldSizeX() const { return m_terrain ? m_terrain->GetSizeX() : 0.0f; }
float CBattleMap::GetWorldSizeZ() const { return m_terrain ? m_terrain->GetSizeZ() : 0.0f; }

CObstacle* CBattleMap::GetFirstObstacle() const { return static_cast<CObstacle*>(m_obstacles.GetHead()); }

CObstacle* CBattleMap::GetObstacle(int32_t index) const {
    return index >= 0 && size_t(index) < m_obstacleIndex.size() ? m_obstacleIndex[size_t(index)] : nullptr;
}

CMapWall* CBattleMap::GetFirstWall() const { return static_cast<CMapWall*>(m_walls.GetHead()); }

// ---- Environment

void CBattleMap::ApplyEnvironment(const CMapData& data, bool fixedPalette) {
    constexpr uint32_t kFixedSkyColour = 0xFF19FF19;
    const MapEnvironment& e = data.Environment();
    // The fixed palette replaces the colours and the fog distances and density. The light angles,
    // fog switch, fog mode and sky offset still come from the map data.
    SetTerrainColor(fixedPalette ? kFixedColour : e.TerrainColor);
    SetAmbient(fixedPalette ? kFixedColour : e.Ambient);
    SetLightColor(fixedPalette ? kFixedColour : e.LightColor);
    SetLightAngles(e.LightAngleA, e.LightAngleB);
    SetFogEnable(e.FogEnable != 0);
    SetFogMode(e.FogMode);
    SetFogColor(fixedPalette ? kFixedFogColour : e.FogColor);
    SetFogStart(fixedPalette ? 400.0f : e.FogStart);
    SetFogEnd(fixedPalette ? 500.0f : e.FogEnd);
    SetFogDensity(fixedPalette ? 0.005f : e.FogDensity);
    // Without the fixed palette the sky box keeps the colour it was made with. This and the offset
    // need m_sky, so the sky must be created before this method runs.
    if (fixedPalette) SetSkyColor(kFixedSkyColour);
    SetSkyOffset(e.SkyOffset);
}

void CBattleMap::SetTerrainColor(uint32_t colour) {
    if (m_terrain) m_terrain->SetVertexColor(&colour);
}

uint32_t CBattleMap::GetTerrainColor() const { return m_terrain ? m_terrain->GetVertexColor() : 0; }

void CBattleMap::SetAmbient(uint32_t colour) {
    // The light manager is the only place the ambient colour is kept. Without one the value is
    // lost and GetAmbient answers 0.
    if (m_visual && m_visual->GetLightMgr()) m_visual->GetLightMgr()->SetAmbient(colour);
}

uint32_t CBattleMap::GetAmbient() const {
    return m_visual && m_visual->GetLightMgr() ? m_visual->GetLightMgr()->GetAmbient() : 0;
}

void CBattleMap::SetLightColor(uint32_t colour) {
    // The full value is stored even when there is no light, so GetLightColor returns what was set,
    // top byte included, while the light itself gets alpha 1.
    m_lightColor = colour;
    float rgba[4];
    ColourChannels(colour, rgba);
    if (m_light) m_light->SetDiffuse(rgba);
}

uint32_t CBattleMap::GetLightColor() const { return m_lightColor; }

void CBattleMap::SetLightAngles(float a, float b) {
    CMatrix pitch;
    CMatrix yaw;
    pitch.RotationX(RadianToAngle(b));
    yaw.RotationY(RadianToAngle(a));
    // Pitch is applied before yaw, and the third row of the product is the forward axis after both
    // turns. With a = 0 and b = pi/2 the light points straight down, (0, -1, 0); with a = pi/2 and
    // b = 0 it points along +x. Swapping the factors would break the inverse in GetLightAngles.
    CMatrix rotation = pitch * yaw;
    CVector3 direction(rotation.Get(3, 1), rotation.Get(3, 2), rotation.Get(3, 3));
    if (m_light) m_light->SetDirection(&direction);
}

// The angles come back from the light's direction (sin a cos b, -sin b, cos a cos b): a in
// (-pi, pi], b in [-pi/2, pi/2]. Without a light both are 0.
void CBattleMap::GetLightAngles(float* a, float* b) const {
    CVector3 direction(0.0f, 0.0f, 0.0f);
    if (m_light) m_light->GetDirection(&direction);
    if (a) *a = m_light ? std::atan2(direction.x, direction.z) : 0.0f;
    // Rounding can carry y slightly past 1, where asin gives NaN, hence the clamp. When the light
    // points straight up or down, cos b is 0 and the angle a can no longer be recovered.
    if (b) *b = m_light ? std::asin(std::clamp(-direction.y, -1.0f, 1.0f)) : 0.0f;
}

void CBattleMap::SetFogEnable(bool enable) {
    if (m_visual) m_visual->SetFogEnable(enable);
}

// Unlike the other fog values the switch is kept only by the device, so without one this is false
// whatever was set.
bool CBattleMap::GetFogEnable() const { return m_visual && m_visual->GetFogEnable(); }

void CBattleMap::SetFogMode(int32_t mode) {
    m_fogMode = mode;
    if (m_visual) m_visual->SetFogMode(uint32_t(mode));
}

int32_t CBattleMap::GetFogMode() const { return m_fogMode; }

void CBattleMap::SetFogColor(uint32_t colour) {
    // The top byte is dropped before storing, so 0xFF002300 is kept, passed on and read back as
    // 0x002300.
    m_fogColor = colour & 0xFFFFFF;
    if (m_visual) m_visual->SetFogColor(m_fogColor);
}

uint32_t CBattleMap::GetFogColor() const { return m_fogColor; }

void CBattleMap::SetFogStart(float start) {
    m_fogStart = start;
    if (m_visual) m_visual->SetFogStart(start);
}

float CBattleMap::GetFogStart() const { return m_fogStart; }

void CBattleMap::SetFogEnd(float end) {
    m_fogEnd = end;
    if (m_visual) m_visual->SetFogEnd(end);
}

float CBattleMap::GetFogEnd() const { return m_fogEnd; }

void CBattleMap::SetFogDensity(float density) {
    m_fogDensity = density;
    if (m_visual) m_visual->SetFogDensity(density);
}

float CBattleMap::GetFogDensity() const { return m_fogDensity; }

void CBattleMap::SetSkyOffset(float offset) {
    if (m_sky) m_sky->SetHeightOffset(offset);
}

float CBattleMap::GetSkyOffset() const { return m_sky ? m_sky->GetHeightOffset() : 0.0f; }

// 0xAARRGGBB as the sky box takes it: B, G, R, A.
void CBattleMap::SetSkyColor(uint32_t colour) {
    // Shifting makes the order independent of the machine's byte order: 0xFF19FF19 becomes 0x19,
    // 0xFF, 0x19, 0xFF.
    const uint8_t bytes[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
    if (m_sky) m_sky->SetColor(bytes);
}
