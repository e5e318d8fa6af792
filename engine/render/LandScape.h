#pragma once
// The battle map's ground: a square height field read from a raw 16-bit height image, cut
// into patches of 64 x 64 cells of 4 units (their faces block by block, 16 x 16 cells to a
// block), one tile texture per patch plus a shared detail texture, drawn through a quadtree of
// patch boxes and asked for heights, slopes and segment hits through a second quadtree of
// 2 x 2-cell leaves. Everything but the device buffers and
// the drawing is computed on the CPU, with or without a device.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/render/Model.h"

struct MeshVertex;

// The request of CModelMgr::CreateLandScape.
struct LandScapeDesc {
    char heightMap[260] = {};
    char tilePrefix[260] = {};
    char detailTexture[260] = {};
    float heightScale = 0.0f;
};

// A node of the draw quadtree: a patch box (the union of the children's in an inner node).
struct CTreeFrame {
    int32_t children[4] = {-1, -1, -1, -1};  // node indices, -1 for none
    CVector3 boxMin;
    CVector3 boxMax;
    CVector3 corners[8];
    float planes[6][4] = {};
    int32_t patchIndex = -1;  // -1 in an inner node
    CMesh* mesh = nullptr;    // the patch of a leaf (the model holds the reference)
};

// A node of the collision quadtree.
struct CLandNode {
    int32_t children[4] = {-1, -1, -1, -1};
    CVector3 boxMin;
    CVector3 boxMax;
};

class CLandScape : public CModel {
public:
    static constexpr int32_t kCellsPerPatch = 64;
    static constexpr int32_t kPatchVertices = 65;
    static constexpr float kCellSize = 4.0f;
    static constexpr float kPatchSize = 256.0f;
    static constexpr int32_t kBlockCells = 16;
    static constexpr int32_t kBlocksPerPatch = (kCellsPerPatch / kBlockCells) * (kCellsPerPatch / kBlockCells);

    explicit CLandScape(CY3DVisualContext* context = nullptr);
    ~CLandScape() override;

    // Builds the terrain; false when the height image cannot be opened or has a wrong size.
    bool Create(const LandScapeDesc& desc, uint32_t counter);
    void UpdateMatrix(int32_t unused = 0) override;
    void Draw();

    float GetHeight(int32_t cellX, int32_t cellZ) const;
    float GetHeightAt(float x, float z, CVector3* normal) const;
    void GetCellNormals(float x, float z, CVector3* normal1, CVector3* normal2, float* maxHeight) const;
    bool HitSegment(const CVector3* start, const CVector3* direction, const void* unused1, const void* unused2,
                    CVector3* hit) const;
    uint32_t GetVertexColor() const { return m_vertexColour; }
    void SetVertexColor(const uint32_t* colour);

    const uint8_t* GetPatchVisibility() const { return m_patchVisible.data(); }
    int32_t GetVisiblePatchCount() const { return m_visiblePatchCount; }
    float GetSizeX() const { return m_sizeX; }
    float GetSizeZ() const { return m_sizeZ; }
    int32_t GetSamplesX() const { return m_samplesX; }
    int32_t GetSamplesZ() const { return m_samplesZ; }
    int32_t GetPatchCount() const { return m_patchCount; }
    float GetPatchSizeX() const { return kPatchSize; }
    float GetPatchSizeZ() const { return kPatchSize; }
    const std::vector<CTreeFrame>& GetDrawTree() const { return m_drawTree; }
    const std::vector<CLandNode>& GetCollisionTree() const { return m_collisionTree; }

    // The side of a height image of this many bytes (0 for a size that is not allowed).
    static int32_t SideOfFileSize(uint64_t bytes);
    // The tile texture of tile column i and tile row j (rows counted from the far z edge);
    // false when the name does not fit.
    static bool TileName(const char* prefix, int32_t i, int32_t j, char (&out)[260]);
    // The patch (px + P * pz) that tile (i, j) covers.
    int32_t TilePatch(int32_t i, int32_t j) const { return (m_patchCount - 1 - j) * m_patchCount + i; }
    // Marks the blocks of a patch whose box (placed by world) lies wholly outside one plane of
    // the view frustum (planes facing in, as CameraMgr keeps them), and counts them.
    int32_t HiddenBlocks(int32_t patch, const CMatrix& world, const float (*frustum)[4],
                         bool (&hidden)[kBlocksPerPatch]) const;

private:
    // The model's own drawing stays reachable only through CModel.
    using CModel::Draw;
    using Grid = std::vector<float>;  // (side + 1)^2 heights, [row][column]

    bool ReadHeights(const char* path, float heightScale, Grid& grid);
    void BuildPatches(const Grid& grid, uint32_t counter);
    void PlaceTextures(const LandScapeDesc& desc);
    // Nodes cover w x d units from (x, z); an odd extent splits into n/2 and n - n/2.
    void BuildDrawTree(int32_t x, int32_t z, int32_t w, int32_t d);
    void BuildCollisionTree(int32_t x, int32_t z, int32_t w, int32_t d, const Grid& grid);
    bool QueryCollision(int32_t node, const CVector3& start, const CVector3& direction, CVector3* leafMin) const;
    void DrawNode(int32_t node);
    // The quick drawing's patch: only the blocks in view.
    void DrawVisibleBlocks(const CTreeFrame& node, const float (*frustum)[4]);
    // The patch under (x, z) and its vertices, or null outside the terrain.
    const MeshVertex* PatchAt(float x, float z) const;
    // Vertex (c, r) of the cell under (x, z) (row stride 65), or null outside the terrain.
    const MeshVertex* CellAt(float x, float z) const;

    std::vector<CTreeFrame> m_drawTree;  // the root first
    int32_t m_patchCount = 0;
    int32_t m_visiblePatchCount = 0;
    int32_t m_samplesX = 0;
    int32_t m_samplesZ = 0;
    float m_sizeX = 0.0f;
    float m_sizeZ = 0.0f;
    float m_heightScale = 0.0f;
    std::vector<uint8_t> m_patchVisible;
    // The lowest and highest vertex of each block, kBlocksPerPatch per patch.
    std::vector<std::pair<float, float>> m_blockHeights;
    std::vector<CLandNode> m_collisionTree;  // the root first
    uint32_t m_vertexColour = 0xFFFFFFFF;
    CY3DVisualContext* m_landContext;
};
