/*
 * Writes sample models to files, loads them back through the engine's model manager and checks
 * what a running game would read: frames, ids, textures, collision planes and ray hits. The
 * fixture points the game's program folder at a temporary folder, so a model written there loads
 * by its game path. A test that reads geometry calls UpdateMatrix after loading and before it
 * looks at world matrices, planes or hits. The last test needs no render context and compares the
 * serialized image alone.
 */
#include "apps/mkdata/ModelSteps.h"
#include "apps/mkdata/VehicleModels.h"
#include "apps/mkdata/WeaponSteps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/ModelCache.h"
#include "engine/render/ModelMgr.h"
#include "platform/files/GamePath.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/support/TempFolder.h"

namespace {

class ModelStepsTest : public ::testing::Test {
protected:
    // The folder must be set before a Load, since the tests write under folder.Path() but load by
    // paths relative to it, such as Data\Model\box.yxf.
    void SetUp() override {
        platform::SetProgramFolder(folder.Path());
        ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
    }
    // The program folder is process-wide, so it is cleared before the temporary folder goes away
    // and other tests run.
    void TearDown() override { platform::SetProgramFolder({}); }

    // Returns null when the model can't be created. Otherwise the caller ends its use with
    // Release.
    CModel* Load(const std::string& gamePath) {
        ModelDesc desc;
        std::strncpy(desc.name, gamePath.c_str(), sizeof desc.name - 1);
        desc.unique = true;
        return f.context->GetModelMgr()->CreateModel(desc);
    }

    // Gives the first frame that answers to the name, or null, so the tests can assert on a
    // missing frame.
    static CFrame* FindFrame(CModel* model, const char* name) {
        for (int32_t i = 0; i < model->GetFrameCount(); ++i)
            if (model->GetFrame(i)->IsName(name)) return model->GetFrame(i);
        return nullptr;
    }

    // Members are destroyed in reverse order: the render context in f goes before the folder its
    // models were loaded from.
    CTempFolder folder;
    ContextFixture f;
};

// The box spans x -2 to 2, y 0 to 6 and z -1 to 1: centred across, but standing on y = 0. The
// expected distances and heights below follow from these numbers.
BoxModelDesc Building() {
    BoxModelDesc desc;
    desc.name = "Building";
    desc.width = 4, desc.height = 6, desc.depth = 2;
    desc.frames = {{"Door", 0, 1, -1}, {"Roof", 0, 6, 0}};
    return desc;
}

TEST_F(ModelStepsTest, BoxModelLoadsWithItsFramesAndOutwardCollisionFaces) {
    ASSERT_TRUE(WriteBoxModel(folder.Path() / "Data" / "Model" / "box.yxf", Building()));
    CModel* model = Load("Data\\Model\\box.yxf");
    ASSERT_NE(model, nullptr);
    model->UpdateMatrix();
    ASSERT_NE(FindFrame(model, "Building"), nullptr);
    CFrame* roof = FindFrame(model, "Roof");
    ASSERT_NE(roof, nullptr);
    EXPECT_FLOAT_EQ(roof->GetWorldMatrix().Get(4, 2), 6.0f);
    CFrame* collision = model->GetCollisionFrame();
    ASSERT_NE(collision, nullptr);
    // Six sides of two triangles each. This has to be an ASSERT, as the loop below reads twelve
    // planes.
    ASSERT_EQ(collision->GetMesh()->GetCollisionFaceCount(), 12u);
    // The box's middle lies behind every collision plane.
    float(*planes)[4] = collision->GetCollisionPlanes();
    // Puts the point (0, 3, 0) into each plane equation; x and z are zero, so their terms drop
    // out. A top plane with normal (0, 1, 0) and offset -6 gives 3 - 6 = -3, and a flipped one
    // would give +3.
    for (uint32_t face = 0; face < 12; ++face) EXPECT_LT(planes[face][1] * 3 + planes[face][3], 0.0f) << face;
    EXPECT_FLOAT_EQ(model->GetBoxMax()->y, 6.0f);
    model->Release();
}

TEST_F(ModelStepsTest, BoxFacesAreHitFromOutside) {
    ASSERT_TRUE(WriteBoxModel(folder.Path() / "b.yxf", Building()));
    CModel* model = Load("b.yxf");
    ASSERT_NE(model, nullptr);
    model->UpdateMatrix();
    CFrame* box = FindFrame(model, "Building");
    // Each distance is the start's coordinate less the side it meets: 10 - 1 = 9 along z, 10 - 2 =
    // 8 along x and 20 - 6 = 14 from above.
    const struct {
        CVector3 origin, direction;
        float distance;
    } rays[] = {
        {{0, 3, -10}, {0, 0, 1}, 9.0f},
        {{10, 3, 0}, {-1, 0, 0}, 8.0f},
        {{0, 20, 0}, {0, -1, 0}, 14.0f},
    };
    for (const auto& ray : rays) {
        uint32_t face = 0;
        CVector3 point;
        float distance = 0;
        EXPECT_TRUE(box->HitTest(&ray.origin, &ray.direction, &face, &point, &distance));
        EXPECT_FLOAT_EQ(distance, ray.distance);
    }
    model->Release();
}

TEST_F(ModelStepsTest, ListedModelsCarryTheFramesTheBattleLooksFor) {
    BuildContext context{GM_SAMPLE_DATA_DIR, folder.Path()};
    for (const BuildStep& step : ModelBuildSteps()) EXPECT_TRUE(step.run(context)) << step.name;
    for (const BuildStep& step : WeaponBuildSteps()) EXPECT_TRUE(step.run(context)) << step.name;
    // Collects the non-zero frame ids in frame order, so the comparisons below check the order as
    // well as the values.
    auto ids = [](CModel* model) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < model->GetFrameCount(); ++i)
            if (model->GetFrame(i)->GetId() != 0) out.push_back(model->GetFrame(i)->GetId());
        return out;
    };
    // The tank is filled and written directly, because the model and weapon steps run above are
    // not the vehicle steps. Its textures go beside it, or the track's texture check would have
    // nothing to load.
    CModelCache tank;
    ASSERT_TRUE(FillVehicleModel("Tank_Wolf.yxf", tank));
    ASSERT_TRUE(WriteModelImage(folder.Path() / "Data" / "Unit" / "Tank_Wolf.yxf", tank));
    for (const auto& [name, bytes] : VehicleTextures()) ASSERT_TRUE(WriteSampleFile(folder.Path() / "Data" / "Unit" / name, bytes));
    CModel* unit = Load("Data\\Unit\\Tank_Wolf.yxf");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(ids(unit), (std::vector<int32_t>{426, 427}));
    EXPECT_EQ(unit->GetAnimationLength(), vehicle_model::kAnimationLength);
    EXPECT_NE(FindFrame(unit, "Mount06"), nullptr);
    // The track frames carry textured meshes whose texture offsets scroll.
    ASSERT_NE(FindFrame(unit, "TrackL")->GetMesh(), nullptr);
    EXPECT_NE(FindFrame(unit, "TrackL")->GetMesh()->GetFirstMaterial()->GetTexture(0), nullptr);
    unit->Release();
    CModel* weapon = Load("Data\\Weapon\\AR21_L.yxf");
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(ids(weapon), std::vector<int32_t>{857});
    weapon->Release();
    CModel* missile = Load("Data\\Bullet\\Missile_Asm.yxf");
    ASSERT_NE(missile, nullptr);
    EXPECT_NE(FindFrame(missile, "Frame3_000bMFlare_Layer1"), nullptr);
    missile->Release();
    CModel* cartridge = Load("Data\\Cartridge\\Cartridge_Small.yxf");
    EXPECT_NE(cartridge, nullptr);
    // EXPECT_NE lets the test go on after a failure, so Release needs its own null check.
    if (cartridge) cartridge->Release();
}

TEST_F(ModelStepsTest, CylindersAlongEachAxisAreHitFromOutsideAcrossAndAlongTheirAxis) {
    // A 2 x 4 x 6 extent: across the axis the cylinder fills it, along the axis its caps close it.
    const struct {
        Solid solid;
        CVector3 origin, direction;
        float distance;
    } rays[] = {
        {Solid::kCylinderX, {10, 2, 0}, {-1, 0, 0}, 9.0f},  {Solid::kCylinderX, {0, 2, -10}, {0, 0, 1}, 7.0f},
        {Solid::kCylinderY, {0, 20, 0}, {0, -1, 0}, 16.0f}, {Solid::kCylinderY, {10, 2, 0}, {-1, 0, 0}, 9.0f},
        {Solid::kCylinderZ, {0, 2, -10}, {0, 0, 1}, 7.0f},  {Solid::kCylinderZ, {0, 20, 0}, {0, -1, 0}, 16.0f},
    };
    int file = 0;
    for (const auto& ray : rays) {
        SCOPED_TRACE(file);
        ModelPart part = BoxPart("Solid", 0, 0, 0, 0, 2, 4, 6);
        part.solid = ray.solid;
        CModelCache image;
        FillModelParts(image, {BoxPart("Root", -1, 0, 0, 0), part});
        // Each ray gets its own file, c0.yxf to c5.yxf, with the number that the trace above shows
        // on a failure.
        const std::string name = "c" + std::to_string(file++) + ".yxf";
        ASSERT_TRUE(WriteModelImage(folder.Path() / name, image));
        CModel* model = Load(name);
        ASSERT_NE(model, nullptr);
        model->UpdateMatrix();
        uint32_t face = 0;
        CVector3 point;
        float distance = 0;
        EXPECT_TRUE(FindFrame(model, "Solid")->HitTest(&ray.origin, &ray.direction, &face, &point, &distance));
        EXPECT_NEAR(distance, ray.distance, 1e-4f);
        // The middle lies behind every face's plane.
        float(*planes)[4] = model->GetCollisionFrame()->GetCollisionPlanes();
        // The test point is (0, 2, 0), half of the height of 4, so only the y term and the offset
        // count.
        for (uint32_t i = 0; i < model->GetCollisionFrame()->GetMesh()->GetCollisionFaceCount(); ++i)
            EXPECT_LT(planes[i][1] * 2 + planes[i][3], 0.0f) << i;
        model->Release();
    }
}

TEST(ModelStepsImageTest, BoxModelImageSurvivesTheFileRoundTrip) {
    CModelCache image;
    FillBoxModel(image, Building());
    CModelCache again;
    ASSERT_TRUE(again.Parse(image.Serialize(), ""));
    EXPECT_EQ(again.Serialize(), image.Serialize());
    // Two frames more than the Door and Roof that the description lists.
    EXPECT_EQ(again.frames.size(), 4u);
    // Twelve triangles of three indices each.
    EXPECT_EQ(again.groups[0].levels[0].indices.size(), 36u);
}

}  // namespace
