// Meshes drawn on real OpenGL (SDL_VIDEODRIVER=offscreen in the test run): lighting, the
// texture-stage combiner, fog and a cube with two materials.
#include <gtest/gtest.h>

#include <cmath>

#include "MeshFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "engine/render/Texture.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/PixelProbe.h"

using namespace gfx;

namespace {

// The squares are centred on the view axis, so the middle pixel always falls on them.
constexpr uint32_t kCentreX = ContextFixture::kWindowWidth / 2;
constexpr uint32_t kCentreY = ContextFixture::kWindowHeight / 2;

// SetUp opens the scene once; a test then draws as often as it needs, clearing between draws, and
// reads single pixels from the back buffer. Meshes and textures are collected in the two lists and
// live until TearDown, so a test can fail early without releasing them itself.
class MeshPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip comes before the context is initialised. TearDown runs even so, which is why it
        // checks the camera for null.
        if (!f.window->Get()) GTEST_SKIP() << "no OpenGL window";
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        ASSERT_TRUE(f.Initialize(desc));
        ASSERT_TRUE(f.context->BeginRender());
        camera = f.context->GetCameraMgr()->CreateCamera();
        camera->SetPerspective(60, 1.0f, 100.0f, 0);
        camera->ResetOrientation();
        camera->Update();
        f.context->GetCameraMgr()->SetCamera(camera);
        f.context->SetClearColor(0xFF000000);
        f.context->ClearScreen();
        // With blending off a pixel holds the result of the texture stages alone, not a mix with
        // the background.
        f.context->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        world.Identity();
    }
    void TearDown() override {
        // The references are dropped here while the context still exists, since the fixture's
        // members are destroyed after TearDown.
        for (CMesh* mesh : meshes) mesh->Release();
        for (CTexture* texture : textures) texture->Release();
        if (camera) camera->Release();
    }
    // A square facing the camera, filling the middle of the view.
    CMesh* Square(float z = 5.0f, uint32_t diffuse = 0xFFFFFFFF) {
        std::vector<MeshVertex> v;
        std::vector<uint16_t> i;
        // At depth 5 the view reaches 2.89 up and the square 2, so it covers about 69 percent of
        // the height and leaves the corners black.
        SquareInto(&v, &i, 2.0f, z, diffuse);
        CMesh* mesh = MakeMesh(f.context.get(), v, i);
        meshes.push_back(mesh);
        return mesh;
    }
    CTexture* Solid(uint32_t colour) {
        CTexture* texture = new CTexture(f.context.get());
        // The ASSERT macros return without a value, so a function that returns a pointer has to
        // use EXPECT.
        EXPECT_TRUE(texture->CreateBlankARGB("solid", 4, 4, true));
        texture->Fill(colour);
        textures.push_back(texture);
        return texture;
    }
    // The vector is the way the light travels: (0, 0, 1) strikes a square facing -z head on. The
    // light belongs to the light manager and is not in the fixture's lists.
    CLight* Light(float x, float y, float z, float r, float g, float b) {
        CLight* light = f.context->GetLightMgr()->CreateLight(3);
        CVector3 direction(x, y, z);
        light->SetDirection(&direction);
        const float colour[4] = {r, g, b, 1};
        light->SetDiffuse(colour);
        light->SetEnable(1);
        return light;
    }
    uint32_t Pixel(uint32_t x = kCentreX, uint32_t y = kCentreY) {
        return ReadBackBufferPixel(*f.context->GetDevice(), x, y);
    }
    static void ExpectNear(uint32_t actual, int r, int g, int b, int tolerance = 2) {
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The top byte is not
        // compared.
        EXPECT_NEAR(int((actual >> 16) & 0xFF), r, tolerance) << std::hex << actual;
        EXPECT_NEAR(int((actual >> 8) & 0xFF), g, tolerance) << std::hex << actual;
        EXPECT_NEAR(int(actual & 0xFF), b, tolerance) << std::hex << actual;
    }

    ContextFixture f{false};
    CCamera* camera = nullptr;
    CMatrix world;
    std::vector<CMesh*> meshes;
    std::vector<CTexture*> textures;
};

TEST_F(MeshPixelTest, LitQuadFollowsTheAngleOfTheLight) {
    CMesh* mesh = Square();
    // White modulated with the lit colour gives the lit colour unchanged, so the pixel shows the
    // lighting alone.
    mesh->GetFirstMaterial()->SetTexture(0, Solid(0xFFFFFFFF), 1);
    CLight* light = Light(0, 0, 1, 1.0f, 0.5f, 0.25f);
    mesh->Draw(world);
    ExpectNear(Pixel(), 255, 128, 64);
    // At 60 degrees from the normal the light gives half.
    CVector3 slanted(0, 0.8660254f, 0.5f);
    // The intensity is the dot product of the normal and the reversed direction, here 0.5, so 255,
    // 128, 64 become 128, 64, 32.
    light->SetDirection(&slanted);
    f.context->ClearScreen();
    mesh->Draw(world);
    ExpectNear(Pixel(), 128, 64, 32);
    // Behind the face: only the ambient colour is left.
    CVector3 behind(0, 0, -1);
    light->SetDirection(&behind);
    // The light now adds nothing, and the ambient 0x40 gives 64 in each channel.
    f.context->GetLightMgr()->SetAmbient(0xFF404040);
    f.context->ClearScreen();
    mesh->Draw(world);
    ExpectNear(Pixel(), 64, 64, 64);
    EXPECT_EQ(Pixel(2, 2), 0u);  // outside the quad
    f.context->GetLightMgr()->ReleaseLight(light);
}

// One blend type on stage 1, the texture it reads, and the colour expected when stage 0 passes on
// (200, 100, 50).
struct CombinerCase {
    uint32_t blendType;
    uint32_t second;  // colour of the stage-1 texture
    int r, g, b;
};

TEST_F(MeshPixelTest, StageCombinerResults) {
    // Stage 0 modulates its texture with the white vertex colour: (200, 100, 50).
    const CombinerCase cases[] = {
        {2, 0xFF408020, 64, 128, 32},    // select the texture
        {3, 0xFF408020, 50, 50, 6},      // modulate
        {4, 0xFF408020, 100, 100, 13},   // modulate 2x
        {5, 0xFF408020, 0, 28, 0},       // texture - current
        {6, 0xFF408020, 255, 228, 82},   // add
        {9, 0xFFC0A080, 195, 195, 195},  // dot product with the diffuse colour
        {0, 0xFF408020, 200, 100, 50},   // disabled
        {7, 0xFF408020, 200, 100, 50},   // bump mapping: no bump format, the colour passes on
        {8, 0xFF408020, 200, 100, 50},
    };
    CTexture* base = Solid(0xFFC86432);
    for (const CombinerCase& c : cases) {
        CMesh* mesh = Square();
        // Without lighting the diffuse colour stays the white of the vertices, which stage 0 and
        // the dot product both rely on.
        mesh->GetShaderKey()->lighting = 0;
        CMaterial* material = mesh->GetFirstMaterial();
        material->SetTexture(0, base, 1);
        material->SetTexture(1, Solid(c.second), c.blendType);
        f.context->ClearScreen();
        mesh->Draw(world);
        // The trace names the blend type when a pixel check inside the loop fails.
        SCOPED_TRACE(c.blendType);
        ExpectNear(Pixel(), c.r, c.g, c.b, 3);
    }
}

TEST_F(MeshPixelTest, DisabledStageTurnsOffTheStagesAfterIt) {
    CMesh* mesh = Square();
    mesh->GetShaderKey()->lighting = 0;
    CMaterial* material = mesh->GetFirstMaterial();
    material->SetTexture(0, Solid(0xFF204060), 1);
    material->SetTexture(1, nullptr, 0);
    // Had this add stage run, the pixel would be (160, 192, 224) instead of the colour of stage 0.
    material->SetTexture(2, Solid(0xFF808080), 6);
    mesh->Draw(world);
    ExpectNear(Pixel(), 32, 64, 96);
}

TEST_F(MeshPixelTest, TextureOffsetMovesStageZeroCoordinates) {
    // Left half red, right half green; an offset of half the width shows green on the left.
    CTexture* texture = new CTexture(f.context.get());
    textures.push_back(texture);
    ASSERT_TRUE(texture->CreateBlankARGB("halves", 2, 1, true));
    void* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(texture->Lock(&bits, &pitch));
    // The texture is one row high, so the two texels can be written without using the pitch.
    static_cast<uint32_t*>(bits)[0] = 0xFFFF0000;
    static_cast<uint32_t*>(bits)[1] = 0xFF00FF00;
    texture->Unlock();
    texture->UpdateFromBackup();
    // Linear filtering would mix the two texels into shades between red and green; point sampling
    // keeps both halves pure.
    f.context->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    f.context->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    CMesh* mesh = Square();
    mesh->GetShaderKey()->lighting = 0;
    CMaterial* material = mesh->GetFirstMaterial();
    material->SetTexture(0, texture, 2);
    mesh->Draw(world);
    uint32_t left = Pixel(kCentreX - 30, kCentreY), right = Pixel(kCentreX + 30, kCentreY);
    ExpectNear(left, 255, 0, 0);
    ExpectNear(right, 0, 255, 0);
    // On the left u moves from 0 - 0.5 to 0.5 - 1, the green texel. On the right it passes 1 and
    // wraps around to the red one.
    material->SetTextureOffset(0.5f, 0);
    f.context->ClearScreen();
    mesh->Draw(world);
    ExpectNear(Pixel(kCentreX - 30, kCentreY), 0, 255, 0);
    ExpectNear(Pixel(kCentreX + 30, kCentreY), 255, 0, 0);
}

TEST_F(MeshPixelTest, FogBlendsByDistance) {
    // Linear fog from 0 to 10 leaves (10 - 5) / 10 = 0.5 of the colour at depth 5, so white and
    // blue mix to (128, 128, 255).
    f.context->SetFog(D3DFOG_LINEAR, 0x0000FF, 0.0f, 10.0f, 0.0f);
    f.context->SetFogEnable(true);
    CMesh* mesh = Square(5.0f);
    mesh->GetShaderKey()->lighting = 0;
    // Fog needs both switches, this one in the mesh's key and the one on the context; the second
    // half of the test turns off the latter.
    mesh->GetShaderKey()->fog = 1;
    mesh->Draw(world);
    ExpectNear(Pixel(), 128, 128, 255, 3);
    // Without the context's permission the key's fog is not used.
    f.context->SetFogEnable(false);
    f.context->ClearScreen();
    mesh->Draw(world);
    ExpectNear(Pixel(), 255, 255, 255);
}

// A cube of side 2 with its faces wound clockwise seen from outside.
void CubeInto(std::vector<MeshVertex>* vertices, std::vector<uint16_t>* indices) {
    // Each row is a face normal followed by the direction that counts as up on that face. The
    // order of the rows matters to the caller, which assigns materials by index range.
    const float faces[6][6] = {{0, 0, -1, 0, 1, 0}, {0, 0, 1, 0, 1, 0}, {0, 1, 0, 0, 0, 1},
                               {1, 0, 0, 0, 1, 0},  {-1, 0, 0, 0, 1, 0}, {0, -1, 0, 0, 0, 1}};
    for (const auto& face : faces) {
        CVector3 n(face[0], face[1], face[2]), v(face[3], face[4], face[5]), u;
        // The third axis points right for a viewer outside: for the -z face it is (0, 0, -1) x (0,
        // 1, 0) = (1, 0, 0). The corners then run from upper left clockwise.
        u.Cross(n, v);
        // Every face has its own four vertices, because a corner shared by three faces could carry
        // only one normal.
        uint16_t base = uint16_t(vertices->size());
        for (auto [su, sv] : {std::pair{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}) {
            CVector3 p(n.x + su * u.x + sv * v.x, n.y + su * u.y + sv * v.y, n.z + su * u.z + sv * v.z);
            vertices->push_back(Vertex(p.x, p.y, p.z, n.x, n.y, n.z));
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices->push_back(uint16_t(base + i));
    }
}

TEST_F(MeshPixelTest, TwoMaterialCubeTurnedToShowTwoFaces) {
    std::vector<MeshVertex> v;
    std::vector<uint16_t> i;
    CubeInto(&v, &i);
    CMesh* cube = MakeMesh(f.context.get(), v, i);
    meshes.push_back(cube);
    cube->GetShaderKey()->lighting = 0;
    CMaterial* red = cube->GetFirstMaterial();
    // MakeMesh gave this material all 12 triangles; it is cut down to the first 6 so that the two
    // ranges do not overlap.
    red->SetSubset(0, 6);  // -z, +z and +y faces
    red->SetTexture(0, Solid(0xFFFF0000), 2);
    CMaterial* green = new CMaterial(f.context.get());
    // The start counts indices and the length counts triangles: three faces of 6 indices come
    // first, so this begins at 18.
    green->SetSubset(18, 6);  // +x, -x and -y faces
    green->SetTexture(0, Solid(0xFF00FF00), 2);
    cube->AddMaterial(green);
    // The depth test keeps nearer faces in front although the whole green range, with its far
    // side, is drawn after the red one.
    f.context->SetRenderState(D3DRS_ZENABLE, 1);
    f.context->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    f.context->SetClearZ(1.0f);
    f.context->ClearZBuffer();
    CMatrix turn, place;
    turn.RotationY(8192);  // an eighth of a turn
    place.Translation(0, 0, 6);
    // The turn is applied first, about the cube's own centre, and then the move. The other way
    // round the cube would swing about the camera.
    world.SetProduct(turn, place);
    uint32_t before = f.context->GetTriangleCount();
    cube->Draw(world);
    // The count grows by both subsets of 6, including the triangles that face away.
    EXPECT_EQ(f.context->GetTriangleCount(), before + 12);
    // The -z face turns to the left, the +x face to the right.
    ExpectNear(Pixel(kCentreX - 20, kCentreY), 255, 0, 0);
    ExpectNear(Pixel(kCentreX + 20, kCentreY), 0, 255, 0);
    // The nearest edge is at depth 4.59 and reaches about 38 percent of the way to the top, so the
    // border of the view stays black.
    EXPECT_EQ(Pixel(kCentreX, 5), 0u);
    EXPECT_EQ(Pixel(5, kCentreY), 0u);
}

}  // namespace
