// The quicker drawing orders give the picture of the plain ones: the sky drawn behind the
// scene after it (on real OpenGL, SDL_VIDEODRIVER=offscreen in the test run), and terrain
// patches drawn near to far, every face of the blocks in view once at the battle's sampler
// level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Frame.h"
#include "engine/render/LandScape.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "engine/render/Model.h"
#include "engine/render/ModelCache.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/ShadowMesh.h"
#include "engine/render/SkyBox.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "tests/engine/render/mesh/MeshFixture.h"
#include "tests/engine/render/model/ModelTestSupport.h"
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

// The quick drawing draws every face of each block in view once, a run of blocks in one draw,
// at the sampler level the battle set (anisotropic or not) for every block, the nearest too,
// and leaves the sampler as it was.
TEST(QuickTerrain, EveryBlockKeepsTheSamplerLevel) {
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
        {{-400, 300, -400}, {1536, 0, 1536}, true},   // outside it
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

        int32_t shownBlocks = 0, runs = 0;
        for (int32_t p = 0; p < patches; ++p) {
            if (!land->GetPatchVisibility()[p]) continue;
            bool hidden[CLandScape::kBlocksPerPatch];
            HiddenBlocksOf(land, f.context->GetCameraMgr(), p, hidden);
            for (int32_t b = 0; b < CLandScape::kBlocksPerPatch; ++b) {
                if (hidden[b]) continue;
                ++shownBlocks;
                runs += b > 0 && !hidden[b - 1] ? 0 : 1;
            }
        }
        uint32_t level = 16, draws = 0, faces = 0, otherLevelFaces = 0;
        for (const std::string& call : f.record.calls) {
            uint32_t type = 0, value = 0, start = 0, count = 0;
            if (std::sscanf(call.c_str(), "SetSamplerState(0,%u,0x%X)", &type, &value) == 2 && type == D3DSAMP_MAXANISOTROPY)
                level = value;
            if (!ParseDraw(call, &start, &count)) continue;
            ++draws;
            faces += count;
            otherLevelFaces += level != 16 ? count : 0;
            EXPECT_EQ(start % 1536, 0u) << "runs start on a block";
            EXPECT_EQ(count % 512, 0u);
        }
        EXPECT_GT(land->GetVisiblePatchCount(), 0);
        EXPECT_EQ(faces, uint32_t(shownBlocks) * 512u);
        EXPECT_EQ(draws, uint32_t(runs));
        EXPECT_EQ(otherLevelFaces, 0u);
        uint32_t kept = 0, filter = 0;
        f.context->GetDevice()->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &kept);
        f.context->GetDevice()->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
        EXPECT_EQ(kept, 16u);
        EXPECT_EQ(filter, uint32_t(c.anisotropic ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR));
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

using namespace model_test;

// Triangles of a closed shape or a ground, each turned so that it faces away from the centre.
struct Shape {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;

    void Face(uint16_t a, uint16_t b, uint16_t c, const CVector3& centre) {
        auto at = [&](uint16_t i) {
            const float* p = vertices[i].position;
            return CVector3(p[0], p[1], p[2]);
        };
        CVector3 n;
        n.Cross(at(b) - at(a), at(c) - at(a));
        CVector3 out = at(a);
        out += at(b);
        out += at(c);
        out = CVector3(out.x / 3, out.y / 3, out.z / 3) - centre;
        if (n.Dot(out) < 0) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    uint16_t Add(float x, float y, float z) {
        vertices.push_back(Vertex(x, y, z));
        return uint16_t(vertices.size() - 1);
    }
};

Shape Ground(float half) {
    Shape s;
    const uint16_t a = s.Add(-half, 0, -half), b = s.Add(-half, 0, half), c = s.Add(half, 0, half),
                   d = s.Add(half, 0, -half);
    const CVector3 below(0, -1, 0);
    s.Face(a, b, c, below);
    s.Face(a, c, d, below);
    return s;
}

// A sphere of slices x stacks quads whose neighbours share their vertices.
Shape Sphere(const CVector3& centre, float radius, int slices, int stacks) {
    Shape s;
    for (int j = 0; j <= stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const float up = 3.1415927f * float(j) / float(stacks), round = 6.2831855f * float(i) / float(slices);
            s.Add(centre.x + radius * std::sin(up) * std::cos(round), centre.y + radius * std::cos(up),
                  centre.z + radius * std::sin(up) * std::sin(round));
        }
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const auto k = [&](int jj, int ii) { return uint16_t(jj * slices + (ii % slices)); };
            if (j > 0) s.Face(k(j, i), k(j, i + 1), k(j + 1, i + 1), centre);
            if (j + 1 < stacks) s.Face(k(j, i), k(j + 1, i + 1), k(j + 1, i), centre);
        }
    return s;
}

// A box whose six sides each have four vertices of their own.
Shape SplitBox(const CVector3& low, const CVector3& high) {
    Shape s;
    const CVector3 centre((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {0.0f, 1.0f}) {
            uint16_t corner[4];
            for (int k = 0; k < 4; ++k) {
                float t[3];
                t[axis] = side;
                t[(axis + 1) % 3] = float(k & 1);
                t[(axis + 2) % 3] = float(k >> 1);
                corner[k] = s.Add(low.x + (high.x - low.x) * t[0], low.y + (high.y - low.y) * t[1],
                                  low.z + (high.z - low.z) * t[2]);
            }
            s.Face(corner[0], corner[1], corner[3], centre);
            s.Face(corner[0], corner[3], corner[2], centre);
        }
    return s;
}

CModelCache::Group ShapeGroup(const Shape& shape, float red, float green, float blue) {
    CModelCache::Level level = MakeLevel(kBasic, 0, "NONE");
    level.vertexCount = uint32_t(shape.vertices.size());
    level.vertices.resize(shape.vertices.size() * sizeof(MeshVertex));
    std::memcpy(level.vertices.data(), shape.vertices.data(), level.vertices.size());
    level.indices = shape.indices;
    level.materials[0] = MakeMaterial("NONE", 0, uint32_t(shape.indices.size() / 3), 0);
    level.materials[0].material.Diffuse = {0, 0, 0, 1};
    level.materials[0].material.Emissive = {red, green, blue, 1};
    level.collisionVertices.clear();
    level.collisionFaces.clear();
    for (int axis = 0; axis < 3; ++axis) {
        level.boxMin[axis] = 1e9f;
        level.boxMax[axis] = -1e9f;
        for (const MeshVertex& v : shape.vertices) {
            level.boxMin[axis] = std::min(level.boxMin[axis], v.position[axis]);
            level.boxMax[axis] = std::max(level.boxMax[axis], v.position[axis]);
        }
    }
    level.radius = 60;
    CModelCache::Group group;
    group.levels = {level};
    return group;
}

// The stencil shadows of a ground under a sphere and a box whose sides share no vertex, with
// the volumes the quick drawing builds (edges two lit faces share left out) and with every
// edge's volume: the same pixels darkened, from above, at a grazing eye and from inside a
// volume, under a high and a low light (on real OpenGL, SDL_VIDEODRIVER=offscreen in the test run).
TEST(QuickShadows, VolumesWithoutSharedEdgesDarkenTheSamePixels) {
    ContextFixture f{false};
    if (!f.window->Get()) GTEST_SKIP() << "no OpenGL window";
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    std::filesystem::create_directories(folder.Path() / "Data" / "Model");
    ASSERT_TRUE(f.StartWindowedScene());
    CModelCache image;
    CModelCache::Frame root, ground, sphere, box;
    SetText(root.name, sizeof root.name, "root");
    root.matrix.Identity();
    for (CModelCache::Frame* frame : {&ground, &sphere, &box}) {
        *frame = root;
        frame->parent = 0;
    }
    ground.mesh = 0;
    sphere.mesh = 1;
    box.mesh = 2;
    image.frames = {root, ground, sphere, box};
    image.groups = {ShapeGroup(Ground(40), 1, 1, 1), ShapeGroup(Sphere(CVector3(0, 5, 0), 3, 14, 9), 1, 0, 0),
                    ShapeGroup(SplitBox(CVector3(6, 1, -8), CVector3(9, 7, -5)), 0, 0, 1)};
    image.SetValid(true);
    ASSERT_TRUE(image.Write("Data\\Model\\shadows.yxf"));
    ModelDesc request;
    std::strncpy(request.name, "Data\\Model\\shadows.yxf", sizeof request.name - 1);
    request.shadow = 1;
    CModel* model = f.context->GetModelMgr()->CreateModel(request);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetFrameCount(), 4);
    const CVector3 origin(0, 0, 0);
    model->SetPosition(&origin);
    model->SetCullingEnabled(false);
    CLight* light = f.context->GetLightMgr()->CreateLight(3);
    light->SetEnable(1);

    struct View {
        const char* name;
        CVector3 light, eye, target;
    } views[] = {
        {"high light, from above", {0.45f, -1, 0.3f}, {10, 15, -16}, {3, 0, -2}},
        {"high light, grazing", {0.45f, -1, 0.3f}, {22, 1.5f, -12}, {2, 1, 0}},
        {"high light, inside the sphere's volume", {0.45f, -1, 0.3f}, {2.5f, 0.4f, 1.5f}, {20, 0.4f, 14}},
        {"high light, along the box's volume", {0.45f, -1, 0.3f}, {-6, 6, -20}, {12, 0, 2}},
        {"low light, from above", {-0.9f, -0.35f, 0.2f}, {4, 16, -20}, {-4, 0, -2}},
        {"low light, inside the box's volume", {-0.9f, -0.35f, 0.2f}, {3, 0.5f, -6.5f}, {-10, 0.5f, -6}},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        CVector3 direction = view.light;
        light->SetDirection(&direction);
        CCamera* camera = f.context->GetCameraMgr()->CreateCamera();
        camera->SetPerspective(60, 0.5f, 1000, 0);
        camera->LookAt(&view.eye, &view.target, nullptr);
        camera->Update();
        f.context->GetCameraMgr()->SetCamera(camera);
        camera->Release();
        // The volumes are built in the quick drawing or not; everything else is drawn alike.
        auto draw = [&](bool shadows, bool quickVolumes) {
            f.context->SetQuickDrawing(false);
            f.context->SetShadowEnable(shadows);
            f.context->SetClearColor(0xFF000000);
            f.context->SetClearZ(1.0f);
            f.context->ClearScreen();
            f.context->ClearZBuffer();
            f.context->SetRenderState(D3DRS_ZENABLE, 1);
            f.context->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
            f.context->SetQuickDrawing(quickVolumes);
            model->Draw(true);
            f.context->SetQuickDrawing(false);
            f.context->DrawShadowVolumes();
            f.context->DrawShadow();
            return Picture(*f.context->GetDevice());
        };
        const std::vector<uint32_t> lit = draw(false, false);
        auto volumeVertices = [&] {
            uint32_t count = 0;
            for (int frame = 1; frame < 4; ++frame) count += model->GetFrame(frame)->GetShadowMesh()->GetVertexCount();
            return count;
        };
        const std::vector<uint32_t> every = draw(true, false);
        const uint32_t everyVertices = volumeVertices();
        const std::vector<uint32_t> quick = draw(true, true);
        const uint32_t quickVertices = volumeVertices();
        ASSERT_EQ(every.size(), size_t(ContextFixture::kWindowWidth) * ContextFixture::kWindowHeight);
        ASSERT_EQ(quick.size(), every.size());
        size_t shaded = 0, differing = 0;
        for (size_t k = 0; k < every.size(); ++k) {
            shaded += every[k] != lit[k] ? 1 : 0;
            differing += every[k] != quick[k] ? 1 : 0;
        }
        EXPECT_LT(quickVertices, everyVertices / 2);
        EXPECT_GT(shaded, every.size() / 50);
        EXPECT_EQ(differing, 0u);
    }
    f.context->GetLightMgr()->ReleaseLight(light);
    model->Release();
    platform::SetProgramFolder({});
}

}  // namespace
