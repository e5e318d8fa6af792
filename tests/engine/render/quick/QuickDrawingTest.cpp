// The quicker drawing orders give the picture of the plain ones: the sky drawn behind the
// scene after it (on real OpenGL, SDL_VIDEODRIVER=offscreen in the test run), and terrain
// patches drawn near to far; the terrain's blocks near the eye are drawn without anisotropic
// filtering, every face once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/LandScape.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/ShadowMesh.h"
#include "engine/render/SkyBox.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "tests/engine/render/mesh/MeshFixture.h"
#include "tests/support/TempFolder.h"

using namespace gfx;

namespace {

// The whole back buffer, row by row, as 0xRRGGBB.
std::vector<uint32_t> Picture(Device& device) {
    std::vector<uint32_t> pixels;
    Surface* back = nullptr;
    if (FAILED(device.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return pixels;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        for (uint32_t y = 0; y < back->GetHeight(); ++y)
            for (uint32_t x = 0; x < back->GetWidth(); ++x) {
                uint32_t value = 0;
                std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + x * 4, 4);
                pixels.push_back(value & 0xFFFFFF);
            }
        back->UnlockRect();
    }
    back->Release();
    return pixels;
}

class SkyBehindTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!f.window->Get()) GTEST_SKIP() << "no OpenGL window";
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        ASSERT_TRUE(f.Initialize(desc));
        ASSERT_TRUE(f.context->BeginRender());
        CCamera* camera = f.context->GetCameraMgr()->CreateCamera();
        camera->SetPerspective(60, 1, 1000, 0);
        const CVector3 eye(0, 0, 0), target(0, 0, 10);
        camera->LookAt(&eye, &target, nullptr);
        camera->Update();
        f.context->GetCameraMgr()->SetCamera(camera);  // the manager releases it
        sky = f.context->GetModelMgr()->CreateSkyBox("NoSuchSky");  // untextured: white faces
        ASSERT_NE(sky, nullptr);
        std::vector<MeshVertex> v;
        std::vector<uint16_t> i;
        SquareInto(&v, &i, 2.0f, 5.0f, 0xFFFF0000);
        square = MakeMesh(f.context.get(), v, i);
        square->GetShaderKey()->lighting = 0;
        square->GetShaderKey()->fog = 0;
        world.Identity();
    }
    void TearDown() override {
        if (square) square->Release();
        if (sky) sky->Release();
    }
    void Clear() {
        f.context->SetClearColor(0xFF000000);
        f.context->SetClearZ(1.0f);
        f.context->ClearScreen();
        f.context->ClearZBuffer();
    }
    void DrawSquare() {
        f.context->SetRenderState(D3DRS_ZENABLE, 1);
        f.context->SetRenderState(D3DRS_ZWRITEENABLE, 1);
        f.context->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        square->Draw(world);
    }

    ContextFixture f{false};
    CSkyBox* sky = nullptr;
    CMesh* square = nullptr;
    CMatrix world;
};

// Sky first with the depth test off and then the square, or the square and then the sky
// behind it: the same pixels, the sky around the square, and the device's viewport as it was.
TEST_F(SkyBehindTest, SkyDrawnBehindGivesThePictureOfTheSkyDrawnFirst) {
    Clear();
    sky->Draw();
    DrawSquare();
    const std::vector<uint32_t> first = Picture(*f.context->GetDevice());
    Clear();
    DrawSquare();
    sky->DrawBehind();
    const std::vector<uint32_t> behind = Picture(*f.context->GetDevice());

    ASSERT_EQ(first.size(), size_t(ContextFixture::kWindowWidth) * ContextFixture::kWindowHeight);
    EXPECT_EQ(first.front(), 0xFFFFFFu);  // sky in the corner
    EXPECT_EQ(first[first.size() / 2 + ContextFixture::kWindowWidth / 2], 0xFF0000u);  // square in the middle
    size_t differing = 0;
    for (size_t k = 0; k < first.size(); ++k) differing += first[k] != behind[k] ? 1 : 0;
    EXPECT_EQ(differing, 0u);

    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(f.context->GetDevice()->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.MinZ, 0.0f);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
}

// A height image of side x side samples rising to the far corner.
std::string SlopeImage(int side) {
    std::string bytes(size_t(side) * side * 2, '\0');
    for (int k = 0; k < side * side; ++k) {
        const uint16_t s = uint16_t((k / side + k % side) * 40);
        bytes[size_t(k) * 2] = char(s & 0xFF);
        bytes[size_t(k) * 2 + 1] = char(s >> 8);
    }
    return bytes;
}

// A sloping terrain of side x side samples on the recording backend, and a camera on it.
class SlopeTerrain {
public:
    explicit SlopeTerrain(int side) {
        if (!f.Initialize(ContextFixture::GameDesc())) return;
        platform::SetProgramFolder(folder.Path());
        folder.Write("Landscape/Heightmap.raw", SlopeImage(side));
        LandScapeDesc desc;
        std::strncpy(desc.heightMap, "Landscape\\heightmap.raw", sizeof desc.heightMap - 1);
        std::strncpy(desc.tilePrefix, "T", sizeof desc.tilePrefix - 1);
        desc.heightScale = 400.0f;
        land = f.context->GetModelMgr()->CreateLandScape(desc);
    }
    ~SlopeTerrain() {
        if (land) land->Release();
        platform::SetProgramFolder({});
    }
    void Look(const CVector3& eye, const CVector3& target) {
        CCamera* camera = f.context->GetCameraMgr()->CreateCamera();
        camera->SetPerspective(60, 1, 5000, 0);
        camera->LookAt(&eye, &target, nullptr);
        camera->Update();
        f.context->GetCameraMgr()->SetCamera(camera);  // the manager releases it
    }

    ContextFixture f;
    CTempFolder folder;
    CLandScape* land = nullptr;
};

// The blocks of a patch the quick drawing leaves out as out of view of the current camera.
int32_t HiddenBlocksOf(CLandScape* land, CameraMgr* cameras, int32_t patch, bool (&hidden)[CLandScape::kBlocksPerPatch]) {
    return land->HiddenBlocks(patch, *land->GetWorldMatrix(), cameras->GetFrustumPlanes(), hidden);
}

// The start index and face count of a traced indexed draw.
bool ParseDraw(const std::string& call, uint32_t* start, uint32_t* faces) {
    uint32_t type = 0, baseVertex = 0, minIndex = 0, vertices = 0;
    return std::sscanf(call.c_str(), "DrawIndexedPrimitive(%u,%u,%u,%u,%u,%u)", &type, &baseVertex, &minIndex,
                       &vertices, start, faces) == 6;
}

// Near to far or in the tree's order, the same patches are drawn, from any place of the eye.
TEST(QuickTerrain, PatchesDrawnNearToFarAreThePatchesOfTheTreeOrder) {
    SlopeTerrain t(768);  // 12 x 12 patches: quarters of odd size
    CLandScape* land = t.land;
    ASSERT_NE(land, nullptr);
    const int32_t patches = land->GetPatchCount() * land->GetPatchCount();
    const CVector3 eyes[] = {{100, 300, 100}, {3000, 300, 200}, {1500, 600, 2900}, {2900, 300, 2900}};
    for (const CVector3& eye : eyes) {
        SCOPED_TRACE(eye.x + eye.z);
        t.Look(eye, CVector3(1536, 0, 1536));
        std::vector<std::vector<uint8_t>> shown;
        for (bool quick : {false, true}) {
            t.f.context->SetQuickDrawing(quick);
            const uint32_t drawsBefore = t.f.record.draws;
            land->Draw();
            shown.emplace_back(land->GetPatchVisibility(), land->GetPatchVisibility() + patches);
            if (!quick) EXPECT_EQ(t.f.record.draws - drawsBefore, uint32_t(land->GetVisiblePatchCount()));
            else EXPECT_GE(t.f.record.draws - drawsBefore, uint32_t(land->GetVisiblePatchCount()));
        }
        EXPECT_GT(land->GetVisiblePatchCount(), 0);
        EXPECT_EQ(shown[0], shown[1]);
    }
}

// The patches' faces lie block by block: each run of 512 faces covers its own 16 x 16 cells
// and every cell's two triangles come once.
TEST(QuickTerrain, PatchFacesLieBlockByBlock) {
    SlopeTerrain t(256);
    ASSERT_NE(t.land, nullptr);
    CMesh* mesh = t.land->GetMesh(5);
    ASSERT_EQ(mesh->GetIndexCount(), 24576u);
    const uint16_t* indices = mesh->GetIndices();
    std::set<std::tuple<uint16_t, uint16_t, uint16_t>> triangles;
    for (uint32_t face = 0; face < 8192; ++face) {
        const int32_t block = int32_t(face / 512), top = block / 4 * 16, left = block % 4 * 16;
        const uint16_t* v = indices + face * 3;
        for (int k = 0; k < 3; ++k) {
            const int32_t row = v[k] / 65, column = v[k] % 65;
            ASSERT_TRUE(row >= top && row <= top + 16 && column >= left && column <= left + 16)
                << "face " << face << " of block " << block;
        }
        triangles.insert({v[0], v[1], v[2]});
    }
    EXPECT_EQ(triangles.size(), 8192u);
}

// The blocks of a patch nearer to the eye than the plain-filter distance, in the ground plane.
TEST(QuickTerrain, NearBlocksAreThoseWithinThePlainFilterDistance) {
    SlopeTerrain t(512);  // 8 x 8 patches of 256 units
    ASSERT_NE(t.land, nullptr);
    const float d = CLandScape::kPlainFilterDistance;
    ASSERT_EQ(d, 64.0f) << "the cases below are laid out for a distance of one block (64 units)";
    struct Case {
        int32_t patch;
        CVector3 eye;
        std::vector<int32_t> near;
    } cases[] = {
        {0, {32, 500, 32}, {0, 1, 4, 5}},                  // over block 0, however high
        {9, {256 + 128, 10, 256 + 128}, {5, 6, 9, 10}},    // on the corner of four blocks
        {9, {256 + 96, 10, 256 + 96}, {0, 1, 2, 4, 5, 6, 8, 9, 10}},
        {1, {256 - d + 0.5f, 10, 32}, {0}},                // just short of the next patch
        {1, {256 - d - 0.5f, 10, 32}, {}},
        {0, {-d - 1.0f, 10, -d - 1.0f}, {}},               // outside the terrain
        {63, {2048 + 10, 10, 2048 + 10}, {15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "patch " << c.patch << " eye " << c.eye.x << "," << c.eye.z);
        bool near[CLandScape::kBlocksPerPatch];
        const int32_t count = t.land->NearBlocks(c.patch, c.eye, near);
        std::vector<int32_t> found;
        for (int32_t b = 0; b < CLandScape::kBlocksPerPatch; ++b)
            if (near[b]) found.push_back(b);
        EXPECT_EQ(found, c.near);
        EXPECT_EQ(count, int32_t(found.size()));
    }
}

// A block the quick drawing leaves out has no vertex inside the view frustum; looking along or
// across the terrain, some blocks of the patches in view are left out.
TEST(QuickTerrain, HiddenBlocksHaveNoVertexInView) {
    SlopeTerrain t(768);
    CLandScape* land = t.land;
    ASSERT_NE(land, nullptr);
    CameraMgr* cameras = t.f.context->GetCameraMgr();
    const int32_t patches = land->GetPatchCount() * land->GetPatchCount();
    const CVector3 eyes[][2] = {{{100, 230, 100}, {1536, 0, 1536}},
                                {{1530, 260, 1530}, {1700, 0, 2900}},
                                {{1536, 900, 1536}, {1540, 0, 1530}},  // looking down
                                {{-400, 300, -400}, {1536, 0, 1536}}};
    int32_t hiddenCount = 0;
    for (const auto& look : eyes) {
        SCOPED_TRACE(testing::Message() << look[0].x << "," << look[0].y << "," << look[0].z);
        t.Look(look[0], look[1]);
        CMatrix viewProjection;
        cameras->GetViewProjectionMatrix(&viewProjection);
        const float* m = viewProjection.GetData();
        auto inView = [&](const MeshVertex& v) {
            float clip[4];
            for (int j = 0; j < 4; ++j)
                clip[j] = v.position[0] * m[j] + v.position[1] * m[4 + j] + v.position[2] * m[8 + j] + m[12 + j];
            return clip[3] > 0.0f && std::abs(clip[0]) <= clip[3] && std::abs(clip[1]) <= clip[3] && clip[2] >= 0.0f &&
                   clip[2] <= clip[3];
        };
        int32_t shownCount = 0;
        for (int32_t p = 0; p < patches; ++p) {
            bool hidden[CLandScape::kBlocksPerPatch];
            hiddenCount += HiddenBlocksOf(land, cameras, p, hidden);
            const MeshVertex* v = land->GetMesh(p)->GetVertices();
            for (int32_t b = 0; b < CLandScape::kBlocksPerPatch; ++b) {
                const int32_t top = b / 4 * 16, left = b % 4 * 16;
                bool anyInView = false;
                for (int32_t r = top; r <= top + 16; ++r)
                    for (int32_t c = left; c <= left + 16; ++c) anyInView = anyInView || inView(v[r * 65 + c]);
                shownCount += anyInView ? 1 : 0;
                EXPECT_FALSE(hidden[b] && anyInView) << "patch " << p << " block " << b;
            }
        }
        EXPECT_GT(shownCount, 0);
    }
    EXPECT_GT(hiddenCount, 0);
}

// Under anisotropic filtering the quick drawing draws the near blocks at level 1 and the rest at
// the level set, every face of each block in view once, and leaves the level as it was; under
// plain filtering each run of blocks in view is one draw.
TEST(QuickTerrain, NearBlocksAreDrawnWithoutAnisotropicFiltering) {
    SlopeTerrain t(768);
    CLandScape* land = t.land;
    ContextFixture& f = t.f;
    ASSERT_NE(land, nullptr);
    const int32_t patches = land->GetPatchCount() * land->GetPatchCount();
    struct Case {
        CVector3 eye, target;
        bool anisotropic;
    } cases[] = {
        // The slope lies about 190 units high along the diagonal: the eyes are above it.
        {{100, 230, 100}, {1536, 0, 1536}, true},     // on the terrain's corner
        {{1530, 260, 1530}, {1700, 0, 2900}, true},   // on the corner of four patches
        {{-400, 300, -400}, {1536, 0, 1536}, true},   // outside it: no block near
        {{1530, 260, 1530}, {1700, 0, 2900}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.eye.x << "," << c.eye.z << (c.anisotropic ? " anisotropic" : " linear"));
        t.Look(c.eye, c.target);
        f.context->SetSamplerState(0, D3DSAMP_MINFILTER, c.anisotropic ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR);
        f.context->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 16);
        f.context->SetQuickDrawing(true);
        f.ForgetCalls();
        land->Draw();

        int32_t nearBlocks = 0, shownBlocks = 0, runs = 0;
        for (int32_t p = 0; p < patches; ++p) {
            if (!land->GetPatchVisibility()[p]) continue;
            bool near[CLandScape::kBlocksPerPatch], hidden[CLandScape::kBlocksPerPatch];
            land->NearBlocks(p, c.eye, near);
            HiddenBlocksOf(land, f.context->GetCameraMgr(), p, hidden);
            for (int32_t b = 0; b < CLandScape::kBlocksPerPatch; ++b) {
                if (hidden[b]) continue;
                ++shownBlocks;
                nearBlocks += near[b] ? 1 : 0;
                const bool sameRun = b > 0 && !hidden[b - 1] && (!c.anisotropic || near[b - 1] == near[b]);
                runs += sameRun ? 0 : 1;
            }
        }
        uint32_t level = 16, draws = 0, faces = 0, plainFaces = 0;
        for (const std::string& call : f.record.calls) {
            uint32_t type = 0, value = 0, start = 0, count = 0;
            if (std::sscanf(call.c_str(), "SetSamplerState(0,%u,0x%X)", &type, &value) == 2 && type == D3DSAMP_MAXANISOTROPY)
                level = value;
            if (!ParseDraw(call, &start, &count)) continue;
            ++draws;
            faces += count;
            plainFaces += level == 1 ? count : 0;
            EXPECT_EQ(start % 1536, 0u) << "runs start on a block";
            EXPECT_EQ(count % 512, 0u);
        }
        EXPECT_GT(land->GetVisiblePatchCount(), 0);
        EXPECT_EQ(faces, uint32_t(shownBlocks) * 512u);
        EXPECT_EQ(plainFaces, c.anisotropic ? uint32_t(nearBlocks) * 512u : 0u);
        EXPECT_EQ(draws, uint32_t(runs));
        if (c.anisotropic && c.eye.x > 0) { EXPECT_GT(nearBlocks, 0); }
        EXPECT_EQ(level, 16u);
        uint32_t kept = 0;
        f.context->GetDevice()->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &kept);
        EXPECT_EQ(kept, 16u);
    }
}

// A window of faces draws the part of each material's subset inside it, and nothing of a
// subset outside it.
TEST(QuickTerrain, DrawFacesDrawsTheSubsetsWithinTheWindow) {
    ContextFixture f;
    ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
    std::vector<MeshVertex> v;
    std::vector<uint16_t> i;
    for (int k = 0; k < 5; ++k) SquareInto(&v, &i, 1.0f, 5.0f + float(k));  // 10 faces
    CMesh* mesh = MakeMesh(f.context.get(), v, i);
    mesh->GetFirstMaterial()->SetSubset(0, 4);
    auto* second = new CMaterial(f.context.get());
    second->SetSubset(12, 6);  // faces 4 to 9
    mesh->AddMaterial(second);
    struct Case {
        uint32_t first, count;
        std::vector<std::pair<uint32_t, uint32_t>> draws;  // start index, faces
    } cases[] = {
        {0, 10, {{0, 4}, {12, 6}}},
        {3, 4, {{9, 1}, {12, 3}}},
        {4, 2, {{12, 2}}},
        {0, 4, {{0, 4}}},
        {8, 100, {{24, 2}}},
        {10, 5, {}},
    };
    CMatrix world;
    world.Identity();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "+" << c.count);
        f.ForgetCalls();
        mesh->DrawFaces(world, c.first, c.count);
        std::vector<std::pair<uint32_t, uint32_t>> draws;
        for (const std::string& call : f.record.calls) {
            uint32_t start = 0, count = 0;
            if (ParseDraw(call, &start, &count)) draws.emplace_back(start, count);
        }
        EXPECT_EQ(draws, c.draws);
    }
    mesh->Release();
}

// The quick drawing's shadow volume leaves out the edges two lit faces share in opposite
// directions, by position whether or not the faces share the vertices, and keeps the rest.
TEST(QuickShadows, EdgesSharedByLitFacesAreLeftOut) {
    ContextFixture f;
    ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
    auto at = [](float x, float y, float z) { return MeshVertex{{x, y, z}, {}, 0, {}, {}}; };
    struct Case {
        const char* name;
        std::vector<MeshVertex> vertices;
        std::vector<uint16_t> indices;
        CVector3 light;
        uint32_t plain, quick;
    } cases[] = {
        {"square, shared diagonal", {at(0, 0, 0), at(0, 1, 0), at(1, 0, 0), at(1, 1, 0)}, {0, 1, 2, 2, 1, 3},
         {0, 0, 1}, 36, 24},
        {"square, split vertices", {at(0, 0, 0), at(0, 1, 0), at(1, 0, 0), at(1, 0, 0), at(0, 1, 0), at(1, 1, 0)},
         {0, 1, 2, 3, 4, 5}, {0, 0, 1}, 36, 24},
        {"edge run the same way twice", {at(0, 0, 0), at(0, 1, 0), at(1, 0, 0), at(-1, 0, 0.5f)}, {0, 1, 2, 0, 1, 3},
         {-1, 0, 0}, 36, 36},
        {"one face lit", {at(0, 0, 0), at(0, 1, 0), at(1, 0, 0), at(1, 1, 0)}, {0, 1, 2, 1, 2, 3}, {0, 0, 1}, 18, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMesh mesh(f.context.get());
        mesh.SetVertices(c.vertices, c.indices);
        CShadowMesh shadow(f.context.get(), &mesh);
        for (bool quick : {false, true}) {
            f.context->SetQuickDrawing(quick);
            ASSERT_TRUE(shadow.Build(c.light));
            EXPECT_EQ(shadow.GetVertexCount(), quick ? c.quick : c.plain) << (quick ? "quick" : "plain");
        }
    }
}

}  // namespace
