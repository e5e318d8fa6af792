// Model and sky faults found in review: what a frame keeps from a mesh it no longer has, the
// sky's projection left to the rest of the frame, captured texture names, and a damaged mesh
// in a .X file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Frame.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/ModelCache.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/ShadowMesh.h"
#include "engine/render/SkyBox.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/engine/render/model/ModelTestSupport.h"
#include "tests/engine/render/world/XModelTestSupport.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class RenderMends2Test : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(folder.Path());
        ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
    }
    void TearDown() override {
        for (CModel* model : models) model->Release();
        platform::SetProgramFolder({});
    }

    // Writes Data\Model\<name> and returns its game path.
    std::string Write(const std::string& name, const std::string& bytes) {
        folder.Write(fs::path("Data") / "Model" / name, bytes);
        return "Data\\Model\\" + name;
    }
    std::string WriteImage(const std::string& name, CModelCache& image) {
        fs::create_directories(folder.Path() / "Data" / "Model");
        std::string path = "Data\\Model\\" + name;
        EXPECT_TRUE(image.Write(path.c_str()));
        return path;
    }
    CModel* Load(const std::string& path, bool shadow = false) {
        ModelDesc desc;
        std::strncpy(desc.name, path.c_str(), sizeof desc.name - 1);
        desc.shadow = shadow;
        CModel* model = f.context->GetModelMgr()->CreateModel(desc);
        if (model) models.push_back(model);
        return model;
    }
    CCamera* PlaceCamera(const CVector3& eye, const CVector3& target, float far = 1000.0f) {
        CCamera* camera = f.context->GetCameraMgr()->CreateCamera();
        camera->SetPerspective(60, 1, far, 0);
        camera->LookAt(&eye, &target, nullptr);
        camera->Update();
        f.context->GetCameraMgr()->SetCamera(camera);  // the manager releases it
        return camera;
    }
    void LightFromAbove() {
        CLight* light = f.context->GetLightMgr()->CreateLight(3);
        CVector3 down(0, -1, 0.2f);
        light->SetDirection(&down);
        light->SetEnable(1);
        f.context->SetShadowEnable(true);
    }

    CTempFolder folder;
    ContextFixture f;
    std::vector<CModel*> models;
};

// The sample model with a child mesh whose collision data is a fan of `triangles` faces.
void CollisionSample(CModelCache& image, int triangles) {
    model_test::FillSample(image, "NONE");
    for (CModelCache::Level& level : image.groups[0].levels) {
        level.collisionVertices = {0, 0, 0};
        level.collisionFaces.clear();
        for (int t = 0; t <= triangles; ++t)
            level.collisionVertices.insert(level.collisionVertices.end(), {float(t), 1, float(t * t)});
        for (int t = 0; t < triangles; ++t)
            level.collisionFaces.insert(level.collisionFaces.end(), {0, uint16_t(t + 1), uint16_t(t + 2)});
    }
}

// A deleted mesh takes the frame's shadow volume and collision arrays with it: the next
// shadowed draw near the camera and the next frame update use nothing of it.
TEST_F(RenderMends2Test, DeletedMeshLeavesNoShadowOrCollisionBehind) {
    CModelCache image;
    CollisionSample(image, 1);
    CModel* model = Load(WriteImage("a.yxf", image), true);
    ASSERT_NE(model, nullptr);
    LightFromAbove();
    PlaceCamera(CVector3(0, 5, -20), CVector3(0, 5, 0));
    CFrame* frame = model->GetFrame(1);
    ASSERT_NE(frame->GetShadowMesh(), nullptr);
    ASSERT_TRUE(frame->HasCollision());
    model->UpdateMatrix();
    model->Draw(true);

    model->DeleteMesh(frame->GetMesh());
    EXPECT_EQ(frame->GetMesh(), nullptr);
    EXPECT_EQ(frame->GetShadowMesh(), nullptr);
    EXPECT_FALSE(frame->HasCollision());
    for (int round = 0; round < 2; ++round) {
        model->UpdateMatrix();
        model->Draw(true);
        model->DrawShadowVolume();
    }
}

// A mesh put into a frame (as the loader's grip takes a weapon's mounting) brings its own
// shadow volume and collision arrays of its own size, larger or smaller.
TEST_F(RenderMends2Test, SwappedMeshSizesTheFramesCollisionAndShadow) {
    CModelCache small, large;
    CollisionSample(small, 1);
    CollisionSample(large, 6);
    CModel* model = Load(WriteImage("small.yxf", small), true);
    CModel* weapon = Load(WriteImage("large.yxf", large), true);
    ASSERT_TRUE(model && weapon);
    LightFromAbove();
    PlaceCamera(CVector3(0, 5, -20), CVector3(0, 5, 0));
    CFrame* grip = model->GetFrame(1);
    CMesh* own = grip->GetMesh();
    CMesh* mounting = weapon->GetFrame(1)->GetMesh();
    ASSERT_EQ(mounting->GetCollisionFaceCount(), 6u);

    for (CMesh* mesh : {mounting, own, mounting}) {
        grip->SetMesh(mesh);
        ASSERT_NE(grip->GetShadowMesh(), nullptr);
        EXPECT_EQ(grip->GetShadowMesh()->GetMesh(), mesh);
        model->Move(1, 2, 3);
        model->UpdateMatrix();
        model->Draw(true);
        // The last face's plane is that of the mesh now held, in world space.
        const uint32_t last = mesh->GetCollisionFaceCount() - 1;
        const CVector3* v = grip->GetCollisionVertices();
        const float(*planes)[4] = grip->GetCollisionPlanes();
        const CVector3& a = v[0];
        const CVector3& c = v[last + 2];
        EXPECT_NEAR(planes[last][0] * a.x + planes[last][1] * a.y + planes[last][2] * a.z + planes[last][3], 0, 1e-3f);
        EXPECT_NEAR(planes[last][0] * c.x + planes[last][1] * c.y + planes[last][2] * c.z + planes[last][3], 0, 1e-3f);
    }
}

// The sky is drawn with a far plane of its own; the camera and the device's projection are
// the camera's own again afterwards, for the terrain and units drawn next.
TEST_F(RenderMends2Test, SkyBoxGivesTheCameraItsFarPlaneBack) {
    CCamera* camera = PlaceCamera(CVector3(0, 5, -20), CVector3(0, 5, 0), 5000.0f);
    CSkyBox* sky = f.context->GetModelMgr()->CreateSkyBox("Data\\Sky");
    ASSERT_NE(sky, nullptr);
    models.push_back(sky);
    CMatrix expected;
    camera->GetProjection(&expected);
    for (int frame = 0; frame < 2; ++frame) {
        sky->Draw();
        EXPECT_EQ(camera->GetFar(), 5000.0f);
        gfx::D3DMATRIX projection{};
        ASSERT_EQ(f.context->GetDevice()->GetTransform(gfx::D3DTS_PROJECTION, &projection), gfx::D3D_OK);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(projection.m[r][c], expected.Get(r + 1, c + 1)) << r << c;
    }
}

const char* const kWalkerTexture = "skin\\red.bmp";

std::string TinyBmp() { return imagefiles::MakeBmp({2, 2, 24, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}}); }

// The stage textures of every material of every level of a captured image.
std::vector<std::string> TextureNames(const CModelCache& image) {
    std::vector<std::string> names;
    for (const CModelCache::Group& g : image.groups)
        for (const CModelCache::Level& l : g.levels)
            for (const CModelCache::Material& m : l.materials)
                for (const auto& t : m.textures)
                    if (std::strcmp(t, "NONE") != 0) names.emplace_back(t);
    return names;
}

// Captured texture names are relative to the model's folder, also where the texture lies
// beside it, for engine model files and .X files alike, so that the written file read back
// finds its textures.
TEST_F(RenderMends2Test, CaptureKeepsTextureNamesRelativeToTheModel) {
    folder.Write(fs::path("Data") / "Model" / "skin" / "red.bmp", TinyBmp());
    folder.Write(fs::path("Data") / "Texture" / "t.bmp", TinyBmp());
    auto sample = [&](const std::string& name, const char* texture) {
        CModelCache image;
        model_test::FillSample(image, texture);
        return WriteImage(name, image);
    };
    fs::create_directories(folder.Path() / "Data" / "Model" / "Unit");
    const struct Case {
        const char* name;
        std::string path;
        const char* texture;
    } cases[] = {
        {"in the model's folder", sample("a.yxf", kWalkerTexture), kWalkerTexture},
        {"beside the model's folder", sample("b.yxf", "..\\Texture\\t.bmp"), "..\\Texture\\t.bmp"},
        {"two folders up", sample("Unit\\c.yxf", "..\\..\\Texture\\t.bmp"), "..\\..\\Texture\\t.bmp"},
        {".X file", Write("walker.x", xmodel_test::kWalker), kWalkerTexture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CModel* model = Load(c.path);
        ASSERT_NE(model, nullptr);
        CModelCache image;
        ASSERT_TRUE(image.Capture(model));
        const std::vector<std::string> names = TextureNames(image);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), c.texture);
        const std::string copy = c.path + ".copy.yxf";  // in the same folder
        ASSERT_TRUE(image.Write(copy.c_str()));
        CModel* back = Load(copy);
        ASSERT_NE(back, nullptr);
        CModelCache again;
        ASSERT_TRUE(again.Capture(back));
        const std::vector<std::string> found = TextureNames(again);
        ASSERT_FALSE(found.empty()) << "the copy finds its textures";
        EXPECT_EQ(found.front(), c.texture);
    }
}

// One damaged mesh in a .X file is left out; its frames, the other meshes and the animation
// still load.
TEST_F(RenderMends2Test, DamagedXMeshIsSkippedAndTheRestLoads) {
    const std::string walker = xmodel_test::kWalker;
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string text = walker;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    CModel* whole = Load(Write("whole.x", walker));
    ASSERT_NE(whole, nullptr);
    const struct Case {
        const char* name;
        std::string text;
        int meshes;
    } cases[] = {
        {"loose mesh's face past its vertices", edit("3; 0, 1, 2;;", "3; 0, 1, 3;;"), 1},
        {"box's face material past its materials", edit("1, 0, 1;;", "1, 0, 3;;"), 1},
        {"box's normal face unlike its face", edit("3; 1, 1, 1;,", "4; 1, 1, 1, 1;,"), 1},
        {"both", edit("3; 0, 1, 2;;", "3; 0, 1, 3;;").replace(walker.find("1, 0, 1;;"), 9, "1, 0, 3;;"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CModel* model = Load(Write(std::string(c.name) + ".x", c.text));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetMeshCount(), c.meshes);
        EXPECT_EQ(model->GetFrameCount(), whole->GetFrameCount());
        EXPECT_EQ(model->GetAnimationCount(), whole->GetAnimationCount());
    }
}

}  // namespace
