/*
 * Turns a square 16-bit height image into a terrain model, draws it and answers height, slope and
 * hit queries. Create works in a fixed order: the samples become a height grid, the grid becomes
 * patch meshes and block height ranges, and two quadtrees are built from the meshes and the grid.
 * UpdateMatrix places the draw tree's boxes in the world, and Draw walks that tree and culls by
 * them. The queries read the patches' CPU vertices in the terrain's own coordinates and do not
 * apply the world matrix.
 */
#include "engine/render/LandScape.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/render/BoxMath.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/DxConvert.h"
#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/d3dx/Math.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"

namespace {

constexpr int32_t kRow = CLandScape::kPatchVertices;
constexpr uint32_t kTrianglesPerPatch = 64 * 64 * 2;
// A patch's faces lie block by block (each block's faces together, blocks row by row), so
// that a run of blocks can be drawn on its own.
constexpr int32_t kBlockCells = CLandScape::kBlockCells;
constexpr int32_t kBlocksPerSide = CLandScape::kCellsPerPatch / kBlockCells;
constexpr int32_t kBlocksPerPatch = CLandScape::kBlocksPerPatch;
// 16 * 16 * 2 = 512, so the 16 blocks of a patch add up to kTrianglesPerPatch (8192) and block n
// starts at face 512 * n.
constexpr uint32_t kFacesPerBlock = kBlockCells * kBlockCells * 2;
constexpr float kBlockSize = kBlockCells * CLandScape::kCellSize;

CVector3 PositionOf(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

// Negated normal of the plane through a, b, c (which points up for the terrain's winding).
CVector3 UpNormal(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
    // For the flat corners (0,0,0), (4,0,0), (0,0,4) the cross product is (0,-16,0), which points
    // down, hence the change of sign below.
    d3dx::Plane plane = d3dx::PlaneNormalize(
        d3dx::PlaneFromPoints(ToDx(PositionOf(a)), ToDx(PositionOf(b)), ToDx(PositionOf(c))));
    return {-plane.a, -plane.b, -plane.c};
}

void Grow(CVector3& low, CVector3& high, const CVector3& min, const CVector3& max) {
    low = {std::min(low.x, min.x), std::min(low.y, min.y), std::min(low.z, min.z)};
    high = {std::max(high.x, max.x), std::max(high.y, max.y), std::max(high.z, max.z)};
}

// The parts of an extent: [0, n/2) and [n/2, n) (one part for n = 1).
int32_t Split(int32_t n, int32_t* offsets, int32_t* sizes) {
    // n must be at least 1: an extent of 0 would split into empty parts for ever and BuildQuadtree
    // would not reach a leaf.
    if (n == 1) {
        offsets[0] = 0;
        sizes[0] = 1;
        return 1;
    }
    offsets[0] = 0;
    sizes[0] = n / 2;
    offsets[1] = n / 2;
    // The second part takes the odd unit: 3 splits into 1 and 2.
    sizes[1] = n - n / 2;
    return 2;
}

// Fills the node at the back of the list (a leaf for a 1 x 1 extent, else up to four
// children at (x, z), (x + half, z), (x, z + half), (x + half, z + half) with their union
// box) and returns its index.
template <class Node, class MakeLeaf>
int32_t BuildQuadtree(std::vector<Node>& nodes, int32_t x, int32_t z, int32_t w, int32_t d, const MakeLeaf& makeLeaf) {
    // An index is kept, not a reference, because the list grows during the recursion.
    const int32_t self = int32_t(nodes.size()) - 1;
    if (w == 1 && d == 1) {
        makeLeaf(nodes[self], x, z);
        return self;
    }
    int32_t xo[2], xs[2], zo[2], zs[2];
    int32_t nx = Split(w, xo, xs), nz = Split(d, zo, zs);
    bool first = true;
    for (int32_t b = 0; b < 2; ++b)
        for (int32_t a = 0; a < 2; ++a) {
            // An extent of 1 has no second half: a 1 x 2 node fills slots 0 and 2 and leaves 1 and
            // 3 at -1.
            if (a >= nx || b >= nz) continue;
            nodes.emplace_back();
            int32_t child = BuildQuadtree(nodes, x + xo[a], z + zo[b], xs[a], zs[b], makeLeaf);
            // Looked up again after the recursion, since emplace_back may have moved the nodes.
            Node& node = nodes[self];
            // Bit 0 of the slot is the x half and bit 1 the z half; the visiting orders in
            // DrawNode and QueryCollision rely on this.
            node.children[b * 2 + a] = child;
            // The first child's box seeds the union, so the node's own unset box does not enter
            // it.
            if (first) node.boxMin = nodes[child].boxMin, node.boxMax = nodes[child].boxMax;
            else Grow(node.boxMin, node.boxMax, nodes[child].boxMin, nodes[child].boxMax);
            first = false;
        }
    return self;
}

}  // namespace

CLandScape::CLandScape(CY3DVisualContext* context) : CModel(context), m_landContext(context) {}

CLandScape::~CLandScape() = default;

int32_t CLandScape::SideOfFileSize(uint64_t bytes) {
    // Each side is a multiple of 64, so the terrain divides into 4, 8, 12 or 16 whole patches a
    // side.
    for (int32_t side : {256, 512, 768, 1024})
        if (bytes == uint64_t(side) * side * 2) return side;
    return 0;
}

bool CLandScape::TileName(const char* prefix, int32_t i, int32_t j, char (&out)[260]) {
    // Prefix "a", column 3 and row 12 give "ax03x12.dds"; two digits are enough for the 16 patches
    // of the largest side.
    int n = std::snprintf(out, sizeof out, "%sx%d%dx%d%d.dds", prefix, i / 10, i % 10, j / 10, j % 10);
    // snprintf returns the full length it needed, so 260 or more means the name was cut short.
    return n >= 0 && size_t(n) < sizeof out;
}

bool CLandScape::ReadHeights(const char* path, float heightScale, Grid& grid) {
    FILE* file = platform::OpenGameFile(path, "rb");
    if (!file) {
        DebugPrint("CModelMgr::CreateLandScape ファイルオープンエラー(%s)", path);
        return false;
    }
    // Stays 0 when the size cannot be read or is not allowed; the buffer is then empty and the
    // read counts as failed.
    int32_t side = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size > 0) side = SideOfFileSize(uint64_t(size));
    }
    std::vector<uint8_t> bytes(size_t(side) * side * 2);
    // The size check left the position at the end of the file, so it goes back to the start before
    // reading; a short read is refused too.
    bool read = side != 0 && std::fseek(file, 0, SEEK_SET) == 0 &&
                std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!read) {
        DebugPrint("ERROR : 画像サイズが不正です\n    << 画像サイズ = 256 * 256 or 512 * 512 or 768 * 768 or 1024 * 1024 >>\n");
        return false;
    }
    // Set only after a full read, so a failed load leaves the old sample counts in place.
    m_samplesX = m_samplesZ = side;
    const size_t stride = size_t(side) + 1;
    // The extra row and column supply the 65th vertices of the last patches. Grid row 0, row side
    // and column side are not filled from the image and stay at height 0.
    grid.assign(stride * stride, 0.0f);
    // The file's first row lies beyond the far edge and is not used; its last row is grid row 1.
    for (int32_t k = 1; k <= side - 1; ++k) {
        // Flips the image in z: with a side of 256, grid row 1 reads file row 255 and grid row 255
        // reads file row 1.
        const uint8_t* row = bytes.data() + size_t(side - k) * side * 2;
        for (int32_t c = 0; c < side; ++c) {
            // Samples are stored low byte first: the bytes 0x34 0x12 give 0x1234.
            uint32_t sample = uint32_t(row[2 * c]) | uint32_t(row[2 * c + 1]) << 8;
            // A sample of 32768 with a scale of 100 gives 50; the largest sample, 65535, stays
            // just under the scale.
            grid[k * stride + c] = float(sample) * heightScale / 65536.0f;
        }
    }
    return true;
}

void CLandScape::BuildPatches(const Grid& grid, uint32_t counter) {
    const size_t stride = size_t(m_samplesX) + 1;
    const int32_t p = m_patchCount;
    m_blockHeights.clear();
    // One index list serves all patches, because their vertices are numbered alike.
    std::vector<uint16_t> indices;
    indices.reserve(kTrianglesPerPatch * 3);
    for (int32_t block = 0; block < kBlocksPerPatch; ++block) {
        // Block 6 is in block row 1, column 2, so its cells start at row 16, column 32.
        // HiddenBlocks numbers the blocks the same way.
        const int32_t top = block / kBlocksPerSide * kBlockCells, left = block % kBlocksPerSide * kBlockCells;
        for (int32_t r = top; r < top + kBlockCells; ++r)
            for (int32_t c = left; c < left + kBlockCells; ++c) {
                // The largest index used is 64 * 65 + 64 = 4224, which fits 16 bits.
                uint16_t k = uint16_t(r * kRow + c);
                // Both triangles share the diagonal from k + 1 to k + kRow. GetHeightAt,
                // GetCellNormals and HitSegment assume this split, so a change here must be made
                // there too.
                const uint16_t cell[6] = {uint16_t(k + kRow), uint16_t(k + 1), k,
                                          uint16_t(k + kRow + 1), uint16_t(k + 1), uint16_t(k + kRow)};
                indices.insert(indices.end(), cell, cell + 6);
            }
    }
    auto* root = new CFrame(m_landContext, 100001);
    AdoptRootFrame(root);
    char rootName[32];
    std::snprintf(rootName, sizeof rootName, "HightField_%02u", counter);
    root->SetName(rootName);
    SetModelName(rootName);
    // Patches are made row by row so that patch (px, pz) has index pz * p + px, the number by
    // which meshes and block heights are looked up later.
    for (int32_t pz = 0; pz < p; ++pz)
        for (int32_t px = 0; px < p; ++px) {
            std::vector<MeshVertex> vertices(kRow * kRow);
            for (int32_t r = 0; r < kRow; ++r)
                for (int32_t c = 0; c < kRow; ++c) {
                    MeshVertex& v = vertices[r * kRow + c];
                    std::memset(&v, 0, sizeof v);
                    v.position[0] = float(px) * kPatchSize + kCellSize * float(c);
                    // Neighbouring patches read the same grid samples on their common edge, so
                    // they meet without a gap: column 64 of patch 0 and column 0 of patch 1 are
                    // both grid column 64.
                    v.position[1] = grid[(size_t(pz) * 64 + r) * stride + size_t(px) * 64 + c];
                    v.position[2] = float(pz) * kPatchSize + kCellSize * float(r);
                    v.diffuse = 0xFFFFFFFF;
                    v.tex0[0] = float(c) / 64.0f;
                    // v runs against z: row 0 has 1 and row 64 has 0, in keeping with tile rows
                    // counted from the far edge.
                    v.tex0[1] = 1.0f - float(r) / 64.0f;
                    // The second set runs from 0 to 16 across the patch, one unit for every 4
                    // cells.
                    v.tex1[0] = v.tex0[0] * 16.0f;
                    v.tex1[1] = v.tex0[1] * 16.0f;
                }
            for (int32_t block = 0; block < kBlocksPerPatch; ++block) {
                const int32_t top = block / kBlocksPerSide * kBlockCells, left = block % kBlocksPerSide * kBlockCells;
                std::pair<float, float> range{vertices[top * kRow + left].position[1], vertices[top * kRow + left].position[1]};
                // Both ends are included, 17 x 17 vertices, because the block's outer faces reach
                // the vertices it shares with its neighbours.
                for (int32_t r = top; r <= top + kBlockCells; ++r)
                    for (int32_t c = left; c <= left + kBlockCells; ++c) {
                        const float y = vertices[r * kRow + c].position[1];
                        range = {std::min(range.first, y), std::max(range.second, y)};
                    }
                m_blockHeights.push_back(range);
            }
            auto* mesh = new CMesh(m_landContext);
            char name[300];
            std::snprintf(name, sizeof name, "%s_%d_%d", rootName, px, pz);
            mesh->SetName(name);
            mesh->SetVertexKinds(CMesh::FIELD_VERTEX);
            mesh->GetShaderKey()->fog = 0;
            mesh->GetShaderKey()->lighting = 0;
            auto* material = new CMaterial(m_landContext);
            // One material spans the whole patch; PlaceTextures later fills its stages 0 and 1 and
            // expects it to exist.
            material->SetSubset(0, kTrianglesPerPatch);
            mesh->AddMaterial(material);
            // The vertices are moved away here, so the block heights had to be gathered before;
            // the indices are passed unmoved for the next patch.
            mesh->SetVertices(std::move(vertices), indices);
            // BuildDrawTree takes its leaf boxes from the mesh, so the bounds must be ready before
            // it runs.
            mesh->CalcBounds();
            mesh->UpdateBuffer();
            AdoptMesh(mesh);
            root->SetMesh(mesh);
        }
}

void CLandScape::PlaceTextures(const LandScapeDesc& desc) {
    TextureMgr* textures = m_landContext ? m_landContext->GetTextureMgr() : nullptr;
    // Missing textures are not an error: the terrain stays without them and Create still succeeds.
    if (!textures) return;
    const int32_t p = m_patchCount;
    // One byte longer than the field, so a prefix that fills it completely still ends in a zero.
    char prefix[sizeof desc.tilePrefix + 1] = {};
    std::memcpy(prefix, desc.tilePrefix, sizeof desc.tilePrefix);
    for (int32_t j = 0; j < p; ++j)
        for (int32_t i = 0; i < p; ++i) {
            char name[260];
            if (!TileName(prefix, i, j, name)) continue;
            DebugPrint("\n        SetTexture to Landscape(%d, %d)", i, j);
            CTexture* texture = textures->CreateTexture(name, true, false);
            if (!texture) continue;
            // TilePatch turns the row round: with 4 patches a side, tile (1, 0) goes to patch 3 *
            // 4 + 1 = 13.
            GetMesh(TilePatch(i, j))->GetFirstMaterial()->SetTexture(0, texture, 1);
            texture->Release();
        }
    char detail[sizeof desc.detailTexture + 1] = {};
    std::memcpy(detail, desc.detailTexture, sizeof desc.detailTexture);
    CTexture* texture = textures->CreateTexture(detail, true, false);
    if (!texture) return;
    // The detail texture is shared by all patches, so its creation reference is released once,
    // after the loop.
    for (int32_t m = 0; m < p * p; ++m) GetMesh(m)->GetFirstMaterial()->SetTexture(1, texture, 4);
    texture->Release();
}

bool CLandScape::Create(const LandScapeDesc& desc, uint32_t counter) {
    char path[sizeof desc.heightMap + 1] = {};
    std::memcpy(path, desc.heightMap, sizeof desc.heightMap);
    Grid grid;
    // Nothing has been built at this point, so a failure leaves the model as it was.
    if (!ReadHeights(path, desc.heightScale, grid)) return false;
    m_patchCount = m_samplesX / kCellsPerPatch;
    DebugPrint("\n○ CreateModel(LandScape)   / ID [0x%08X] / ", RenderObjectId(this));
    DebugPrint("  MeshNum [%d x %d = %d] / CellSize [%d x %d] {", m_patchCount, m_patchCount,
               m_patchCount * m_patchCount, kCellsPerPatch, kCellsPerPatch);
    BuildPatches(grid, counter);
    PlaceTextures(desc);
    SetCullingEnabled(false);
    m_sizeX = m_sizeZ = float(m_patchCount) * kPatchSize;
    m_heightScale = desc.heightScale;
    m_drawTree.clear();
    // BuildQuadtree fills the node at the back of the list, so the root has to be added before the
    // call.
    m_drawTree.emplace_back();
    BuildDrawTree(0, 0, m_patchCount, m_patchCount);
    m_collisionTree.clear();
    m_collisionTree.emplace_back();
    // Counted in leaves of 2 x 2 cells: 256 samples give 128 x 128 leaves. The grid lives only as
    // long as this call, so the tree must be built here.
    BuildCollisionTree(0, 0, m_samplesX / 2, m_samplesZ / 2, grid);
    ResetChannels(1);
    ResetTransform();
    // Comes after the draw tree is built, as it fills in the corners and planes of every node.
    UpdateMatrix();
    // One flag per patch; Draw only clears them and DrawNode writes by patch index, so the size
    // must be right from here on.
    m_patchVisible.assign(size_t(m_patchCount) * m_patchCount, 0);
    return true;
}

void CLandScape::BuildDrawTree(int32_t x, int32_t z, int32_t w, int32_t d) {
    BuildQuadtree(m_drawTree, x, z, w, d, [this](CTreeFrame& leaf, int32_t px, int32_t pz) {
        leaf.patchIndex = px + m_patchCount * pz;
        leaf.mesh = GetMesh(leaf.patchIndex);
        // The mesh is used unchecked, so all patches must have been adopted before the tree is
        // built.
        leaf.mesh->GetBoxMin(&leaf.boxMin);
        leaf.mesh->GetBoxMax(&leaf.boxMax);
    });
}

// Leaves are blocks of 2 x 2 cells; their height is taken from the block's first four samples.
void CLandScape::BuildCollisionTree(int32_t x, int32_t z, int32_t w, int32_t d, const Grid& grid) {
    const size_t stride = size_t(m_samplesX) + 1;
    BuildQuadtree(m_collisionTree, x, z, w, d, [&](CLandNode& leaf, int32_t bx, int32_t bz) {
        auto at = [&](int32_t row, int32_t column) { return grid[size_t(row) * stride + size_t(column)]; };
        // The 0 in the list keeps the top from falling below the box's bottom at 0.
        float top = std::max({0.0f, at(2 * bz, 2 * bx), at(2 * bz, 2 * bx + 1), at(2 * bz + 1, 2 * bx),
                              at(2 * bz + 1, 2 * bx + 1)});
        // A leaf is 2 cells of 4 units wide: leaf (3, 1) reads columns 6 and 7 of rows 2 and 3 and
        // covers x 24 to 32, z 8 to 16.
        leaf.boxMin = CVector3(8.0f * float(bx), 0.0f, 8.0f * float(bz));
        leaf.boxMax = CVector3(8.0f * float(bx) + 8.0f, top, 8.0f * float(bz) + 8.0f);
    });
}

void CLandScape::UpdateMatrix(int32_t unused) {
    // The base class goes first, since the boxes below are placed with the world matrix.
    CModel::UpdateMatrix(unused);
    if (!m_landContext) return;
    // Inner nodes are placed as well as leaves, because DrawNode tests each level with these
    // stored corners and planes.
    for (CTreeFrame& node : m_drawTree)
        m_landContext->GetBoxCornersAndPlanes(node.boxMin, node.boxMax, node.corners, node.planes, *GetWorldMatrix());
}

void CLandScape::Draw() {
    // Cleared before the device check, so a call that cannot draw reports no visible patches
    // rather than the last frame's.
    std::fill(m_patchVisible.begin(), m_patchVisible.end(), uint8_t(0));
    m_visiblePatchCount = 0;
    if (!m_landContext || !m_landContext->GetDevice()) return;
    m_landContext->SetRenderState(gfx::D3DRS_LIGHTING, 0);
    m_landContext->SetRenderState(gfx::D3DRS_ZENABLE, 1);
    m_landContext->SetRenderState(gfx::D3DRS_ZWRITEENABLE, 1);
    m_landContext->SetRenderState(gfx::D3DRS_CULLMODE, gfx::D3DCULL_CCW);
    m_landContext->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 0);
    if (!m_drawTree.empty()) DrawNode(0);
}

void CLandScape::DrawNode(int32_t index) {
    const CTreeFrame& node = m_drawTree[index];
    CameraMgr* cameras = m_landContext->GetCameraMgr();
    // A box out of view drops its whole subtree. Without a camera manager nothing is culled.
    if (cameras && !cameras->IsBoxVisible(node.corners, node.planes)) return;
    if (node.mesh) {
        const CCamera* camera = cameras ? cameras->GetCamera() : nullptr;
        if (camera && m_landContext->IsQuickDrawing()) {
            DrawVisibleBlocks(node, cameras->GetFrustumPlanes());
        } else {
            node.mesh->Draw(*GetWorldMatrix());
        }
        // The patch counts as visible by its own box, even if DrawVisibleBlocks then finds all its
        // blocks hidden.
        m_patchVisible[node.patchIndex] = 1;
        ++m_visiblePatchCount;
        return;
    }
    // Quarters nearest the eye first, so that the depth test spares the hidden ones' pixels.
    static constexpr int32_t kOrders[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}};
    int32_t order = 0;
    const CCamera* camera = cameras ? cameras->GetCamera() : nullptr;
    if (camera && m_landContext->IsQuickDrawing()) {
        const CVector3* eye = camera->GetPosition();
        // An eye beyond the middle in x adds 1 and in z adds 2: high x with low z gives order 1,
        // which visits quarters 1, 0, 3, 2.
        order = (eye->x > 0.5f * (node.boxMin.x + node.boxMax.x) ? 1 : 0) +
                (eye->z > 0.5f * (node.boxMin.z + node.boxMax.z) ? 2 : 0);
    }
    for (int32_t quarter : kOrders[order])
        if (node.children[quarter] >= 0) DrawNode(node.children[quarter]);
}

int32_t CLandScape::HiddenBlocks(int32_t patch, const CMatrix& world, const float (*frustum)[4],
                                 bool (&hidden)[kBlocksPerPatch]) const {
    // A small margin keeps blocks that only touch a plane.
    constexpr float kMargin = 1.0f;
    // The max keeps the division valid while there are no patches. With 4 a side, patch 6 starts
    // at x = 512, z = 256.
    const float left = float(patch % std::max(m_patchCount, 1)) * kPatchSize;
    const float top = float(patch / std::max(m_patchCount, 1)) * kPatchSize;
    int32_t count = 0;
    for (int32_t block = 0; block < kBlocksPerPatch; ++block) {
        const std::pair<float, float>& heights = m_blockHeights[size_t(patch) * kBlocksPerPatch + size_t(block)];
        const float x0 = left + float(block % kBlocksPerSide) * kBlockSize;
        const float z0 = top + float(block / kBlocksPerSide) * kBlockSize;
        // The stored heights are the block's true extremes, so the box encloses all its faces
        // before the margin is added.
        const CVector3 low(x0 - kMargin, heights.first - kMargin, z0 - kMargin);
        const CVector3 high(x0 + kBlockSize + kMargin, heights.second + kMargin, z0 + kBlockSize + kMargin);
        CVector3 corners[8];
        float planes[6][4];
        CY3DVisualContext::GetBoxCornersAndPlanes(low, high, corners, planes, world);
        hidden[block] = false;
        for (int32_t p = 0; p < 6 && !hidden[block]; ++p) {
            bool outside = true;
            // All eight corners must be behind the same plane. A block outside the view but not
            // behind any single plane is kept, which costs some drawing but loses nothing visible.
            for (const CVector3& c : corners)
                outside = outside && frustum[p][0] * c.x + frustum[p][1] * c.y + frustum[p][2] * c.z + frustum[p][3] < 0.0f;
            hidden[block] = outside;
        }
        count += hidden[block] ? 1 : 0;
    }
    return count;
}

// The blocks of the patch (row by row, 16 x 16 cells each) in view, a run of them in one draw.
void CLandScape::DrawVisibleBlocks(const CTreeFrame& node, const float (*frustum)[4]) {
    bool hidden[kBlocksPerPatch] = {};
    HiddenBlocks(node.patchIndex, *GetWorldMatrix(), frustum, hidden);
    for (int32_t first = 0; first < kBlocksPerPatch;) {
        if (hidden[first]) {
            ++first;
            continue;
        }
        // Runs may pass the end of a block row, as the faces continue there. With blocks 0 and 5
        // hidden, the draws are 2048 faces from 512 and 5120 faces from 3072.
        int32_t end = first + 1;
        while (end < kBlocksPerPatch && !hidden[end]) ++end;
        node.mesh->DrawFaces(*GetWorldMatrix(), uint32_t(first) * kFacesPerBlock, uint32_t(end - first) * kFacesPerBlock);
        first = end;
    }
}

const MeshVertex* CLandScape::PatchAt(float x, float z) const {
    // Written as a negated test so that NaN, which fails every comparison, is refused before the
    // conversion to int.
    if (!(x >= 0.0f && x < kCellSize * float(m_samplesX) && z >= 0.0f && z < kCellSize * float(m_samplesZ)))
        return nullptr;
    int32_t px = int32_t(x / kPatchSize), pz = int32_t(z / kPatchSize);
    if (px >= m_patchCount || pz >= m_patchCount) return nullptr;
    CMesh* mesh = GetMesh(pz * m_patchCount + px);
    return mesh ? mesh->GetVertices() : nullptr;
}

float CLandScape::GetHeight(int32_t cellX, int32_t cellZ) const {
    if (cellX < 0 || cellX >= m_samplesX || cellZ < 0 || cellZ >= m_samplesZ) return 0.0f;
    const MeshVertex* v = PatchAt(float(cellX) * kCellSize, float(cellZ) * kCellSize);
    if (!v) return 0.0f;
    // Cell 70 is column 6 of patch 1. The local column is at most 63, so the vertices at k + 1 and
    // k + kRow + 1 are still in the patch.
    int32_t c = cellX % kCellsPerPatch, r = cellZ % kCellsPerPatch;
    const int32_t k = r * kRow + c;
    // The cell's highest corner, not the height of the surface at a point as GetHeightAt gives.
    return std::max({v[k].position[1], v[k + 1].position[1], v[k + kRow].position[1], v[k + kRow + 1].position[1]});
}

const MeshVertex* CLandScape::CellAt(float x, float z) const {
    const MeshVertex* v = PatchAt(x, z);
    if (!v) return nullptr;
    // Held to cell 63, the last one with vertices on its far side, should rounding yield 64.
    const int32_t cx = std::min(int32_t((x - v[0].position[0]) / kCellSize), kCellsPerPatch - 1);
    const int32_t cz = std::min(int32_t((z - v[0].position[2]) / kCellSize), kCellsPerPatch - 1);
    return v + cz * kRow + cx;
}

float CLandScape::GetHeightAt(float x, float z, CVector3* normal) const {
    const MeshVertex* v = CellAt(x, z);
    if (!v) return 0.0f;
    const MeshVertex& v0 = v[0];
    const MeshVertex& v1 = v[1];
    const MeshVertex& v2 = v[kRow];
    const MeshVertex& v3 = v[kRow + 1];
    // Tells the side of the v1-v2 diagonal. In a cell from (0, 0) to (4, 4), point (1, 1) gives 1
    // - 9 = -8, the triangle at v0; (3, 3) gives 9 - 1 = 8, the one at v3. A point on the diagonal
    // takes the second.
    bool first = (x - v2.position[0]) * (z - v1.position[2]) - (z - v2.position[2]) * (x - v1.position[0]) < 0.0f;
    const MeshVertex& a = first ? v0 : v1;
    const MeshVertex& b = first ? v1 : v3;
    d3dx::Plane plane = d3dx::PlaneFromPoints(ToDx(PositionOf(a)), ToDx(PositionOf(b)), ToDx(PositionOf(v2)));
    // A vertical line through (x, z) with its ends outside the range of heights. Without a
    // crossing the result is 0 and normal is left untouched.
    d3dx::Vector3 top{x, 1.1f * m_heightScale, z}, bottom{x, -1.1f * m_heightScale, z}, at{};
    if (!d3dx::PlaneIntersectLine(plane, top, bottom, &at)) return 0.0f;
    if (normal) {
        d3dx::Plane unit = d3dx::PlaneNormalize(plane);
        *normal = CVector3(-unit.a, -unit.b, -unit.c);
    }
    return at.y;
}

void CLandScape::GetCellNormals(float x, float z, CVector3* normal1, CVector3* normal2, float* maxHeight) const {
    const MeshVertex* v = CellAt(x, z);
    // Outside the terrain the outputs are not written, so a caller must set them beforehand.
    if (!v) return;
    const MeshVertex& v0 = v[0];
    const MeshVertex& v1 = v[1];
    const MeshVertex& v2 = v[kRow];
    const MeshVertex& v3 = v[kRow + 1];
    if (normal1) *normal1 = UpNormal(v0, v1, v2);
    if (normal2) *normal2 = UpNormal(v1, v3, v2);
    if (maxHeight) *maxHeight = std::max({v0.position[1], v1.position[1], v2.position[1], v3.position[1]});
}

bool CLandScape::QueryCollision(int32_t index, const CVector3& start, const CVector3& direction,
                                CVector3* leafMin) const {
    const CLandNode& node = m_collisionTree[index];
    // An inner box encloses its children's boxes, so a miss here rules out the whole subtree.
    if (!boxmath::LineMeetsBox(start, direction, node.boxMin, node.boxMax)) return false;
    bool leaf = std::all_of(std::begin(node.children), std::end(node.children), [](int32_t c) { return c < 0; });
    if (leaf) {
        *leafMin = node.boxMin;
        return true;
    }
    static constexpr int32_t kOrders[4][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}, {1, 0, 3, 2}, {3, 2, 1, 0}};
    // Starts on the side the direction comes from: a negative x takes the high-x quarters first.
    // Here x adds 2 and z adds 1, the reverse of DrawNode, so the two tables are not
    // interchangeable.
    const int32_t* order = kOrders[(direction.x < 0.0f ? 2 : 0) + (direction.z < 0.0f ? 1 : 0)];
    for (int32_t i = 0; i < 4; ++i) {
        int32_t child = node.children[order[i]];
        // The first leaf met ends the search, so the visiting order decides which leaf is
        // returned.
        if (child >= 0 && QueryCollision(child, start, direction, leafMin)) return true;
    }
    return false;
}

bool CLandScape::HitSegment(const CVector3* start, const CVector3* direction, const void*, const void*,
                            CVector3* hit) const {
    CVector3 low;
    if (m_collisionTree.empty() || !QueryCollision(0, *start, *direction, &low)) return false;
    const MeshVertex* v = PatchAt(low.x, low.z);
    if (!v) return false;
    // Leaf corners are multiples of 8 units, so g and h are even and at most 62, and the 3 x 3
    // vertices below stay inside the patch. For low.x = 264, g is (264 - 256) / 4 = 2.
    const int32_t g = int32_t((low.x - v[0].position[0]) / kCellSize);
    const int32_t h = int32_t((low.z - v[0].position[2]) / kCellSize);
    CVector3 block[9];
    // Vertices are numbered row by row: k = 5 is row h + 1, column g + 2.
    for (int32_t k = 0; k < 9; ++k) block[k] = PositionOf(v[(h + k / 3) * kRow + g + k % 3]);
    static constexpr int32_t kTriangles[8][3] = {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5},
                                                 {3, 6, 4}, {4, 6, 7}, {4, 7, 5}, {5, 7, 8}};
    // Not null, because PatchAt has just returned vertices from the mesh of this same index.
    const CMesh* mesh = GetMesh(int32_t(low.z / kPatchSize) * m_patchCount + int32_t(low.x / kPatchSize));
    for (const auto& t : kTriangles) {
        float distance = 0.0f;
        if (mesh->IntersectTriangle(start, direction, &block[t[0]], &block[t[1]], &block[t[2]], hit, &distance))
            return true;
    }
    return false;
}

void CLandScape::SetVertexColor(const uint32_t* colour) {
    m_vertexColour = *colour;
    for (int32_t m = 0; m < GetMeshCount(); ++m) {
        CMesh* mesh = GetMesh(m);
        MeshVertex* v = mesh->GetVertices();
        // The test of v passes over a mesh without vertices; the buffer is updated once per mesh,
        // after all its colours are written.
        for (uint32_t i = 0; v && i < mesh->GetVertexCount(); ++i) v[i].diffuse = m_vertexColour;
        mesh->UpdateBuffer();
    }
}
