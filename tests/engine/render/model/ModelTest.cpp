#include "engine/render/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/render/Animation.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Frame.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/ShadowMesh.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/d3dx/XFile.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/engine/render/model/ModelTestSupport.h"
#include "tests/engine/render/world/XModelTestSupport.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/support/TempFolder.h"

using namespace model_test;

namespace {

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(folder.Path());
        ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
        std::filesystem::create_directories(folder.Path() / "Data" / "Model");
    }
    void TearDown() override {
        for (CModel* model : models) model->Release();
        platform::SetProgramFolder({});
    }

    CModelMgr* Mgr() { return f.context->GetModelMgr(); }
    // The sample without animation and textures, placed: its frame 1 holds a quad at y = 5.
    CModel* StillSample(const char* file) {
        CModelCache image;
        FillSample(image, "NONE");
        image.frames[1].animation = -1;
        CModel* model = Mgr()->CreateModel(Desc(WriteSample(file, &image)));
        model->UpdateMatrix();
        return model;
    }

    // Writes the sample (or the given image) as Data\Model\<name>.
    std::string WriteSample(const char* name, CModelCache* image = nullptr) {
        CModelCache sample;
        if (!image) {
            FillSample(sample, "NONE");
            image = &sample;
        }
        std::string path = std::string("Data\\Model\\") + name;
        EXPECT_TRUE(image->Write(path.c_str()));
        return path;
    }

    static ModelDesc Desc(const std::string& name, bool unique = false, bool shadow = false, uint32_t value = 0) {
        ModelDesc desc;
        std::strncpy(desc.name, name.c_str(), sizeof desc.name - 1);
        desc.unique = unique;
        desc.shadow = shadow;
        desc.userValue = value;
        return desc;
    }
    // A model of the context's manager, released after the test.
    CModel* Load(const std::string& path, bool shadow = false) {
        CModel* model = Mgr()->CreateModel(Desc(path, false, shadow));
        if (model) models.push_back(model);
        return model;
    }

    // Two unique models of the chain sample (see FillChain).
    void LoadChainTwice(CModel** every, CModel** late);

    void PlaceCamera(const CVector3& eye, const CVector3& target) {
        CCamera* camera = f.context->GetCameraMgr()->CreateCamera();
        camera->SetPerspective(60, 1, 1000, 0);
        camera->LookAt(&eye, &target, nullptr);
        camera->Update();
        f.context->GetCameraMgr()->SetCamera(camera);
        camera->Release();
    }
    // A directional light from above, left with the light manager, and shadows on.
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

TEST_F(ModelTest, EngineModelFileBuildsFramesMeshesAndAnimation) {
    CModel* model = Mgr()->CreateModel(Desc(WriteSample("a.yxf"), false, false, 5));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetFrameCount(), 2);
    EXPECT_EQ(model->GetMeshCount(), 1);
    EXPECT_EQ(model->GetAnimationCount(), 1);
    EXPECT_EQ(model->GetUserValue(), 5u);
    EXPECT_EQ(model->GetAnimationLength(), 2u);
    CFrame* child = model->GetFrame(1);
    EXPECT_EQ(child->GetParent(), model->GetFrame(0));
    EXPECT_EQ(child->GetId(), 351);
    EXPECT_EQ(child->GetMesh()->GetLodCount(), 2u);
    EXPECT_EQ(child->GetMesh()->GetNextLod()->GetLodDistance(), 200.0f);
    EXPECT_EQ(model->GetCollisionFrame(), child);
    EXPECT_EQ(model->GetFrame(-1), nullptr);
    EXPECT_EQ(model->GetFrame(2), nullptr);
    // The box is taken before the channels exist: the child stands at its stored height, and
    // the root adds its zero corners.
    EXPECT_EQ(model->GetBoxMin()->x, -1.0f);
    EXPECT_EQ(model->GetBoxMax()->y, 6.0f);

    model->PlayAnimation(0, 0, -1, 1, false);
    model->UpdateAnimation();
    EXPECT_EQ(child->GetWorldMatrix().Get(4, 1), 10.0f);
    // Without position keys the frame keeps its own translation; here the keys replace it.
    EXPECT_EQ(child->GetWorldMatrix().Get(4, 2), 0.0f);
    CVector3 at(3, 4, 5);
    model->SetPosition(&at);
    EXPECT_EQ(child->GetWorldMatrix().Get(4, 1), 13.0f);
    EXPECT_EQ(child->GetCollisionVertices()[2].x, 14.0f);
    model->Release();
}

// What a frame's bounds hold for a world matrix, the mesh box and collision data of the time,
// in world arrays of the given sizes (a face naming a vertex beyond them has a zero plane;
// what lies past the data keeps what the frame had).
struct FrameBounds {
    CVector3 corners[8];
    float boxPlanes[6][4];
    std::vector<CVector3> vertices;
    std::vector<float> planes;

    FrameBounds(const CMatrix& world, const CVector3& low, const CVector3& high, std::vector<CVector3> shape,
                const std::vector<uint16_t>& faces, size_t vertexRoom, size_t faceRoom)
        : vertices(std::min(shape.size(), vertexRoom)), planes(std::min(faces.size() / 3, faceRoom) * 4, 0.0f) {
        CY3DVisualContext::GetBoxCornersAndPlanes(low, high, corners, boxPlanes, world);
        shape.resize(vertices.size());
        CY3DVisualContext::TransformCoords(shape.data(), vertices.data(), uint32_t(shape.size()), world);
        for (size_t face = 0; face < planes.size() / 4; ++face) {
            const uint16_t* corner = &faces[face * 3];
            if (corner[0] >= shape.size() || corner[1] >= shape.size() || corner[2] >= shape.size()) continue;
            const CVector3& a = vertices[corner[0]];
            CVector3 normal;
            normal.Cross(vertices[corner[1]] - a, vertices[corner[2]] - a);
            const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            normal = CVector3(normal.x / length, normal.y / length, normal.z / length);
            const float plane[4] = {normal.x, normal.y, normal.z, -normal.Dot(a)};
            std::copy(plane, plane + 4, &planes[face * 4]);
        }
    }

    // Bit for bit what the frame gives now.
    void ExpectIn(CFrame* frame) const {
        EXPECT_EQ(std::memcmp(corners, frame->GetBoxCorners(), sizeof corners), 0);
        EXPECT_EQ(std::memcmp(boxPlanes, frame->GetBoxPlanes(), sizeof boxPlanes), 0);
        const CVector3* frameVertices = frame->GetCollisionVertices();
        for (size_t i = 0; i < vertices.size(); ++i) {
            EXPECT_EQ(std::memcmp(&vertices[i], &frameVertices[i], sizeof(CVector3)), 0) << "vertex " << i;
        }
        const float* framePlanes = frame->GetCollisionPlanes()[0];
        for (size_t i = 0; i < planes.size(); ++i) EXPECT_EQ(planes[i], framePlanes[i]) << "plane value " << i;
    }
};

FrameBounds BoundsOf(const CMatrix& world, const CMesh& mesh, size_t vertexRoom, size_t faceRoom) {
    CVector3 low, high;
    mesh.GetBoxMin(&low);
    mesh.GetBoxMax(&high);
    const CVector3* shape = mesh.GetCollisionVertices();
    const uint16_t* faces = mesh.GetCollisionFaces();
    return FrameBounds(world, low, high, std::vector<CVector3>(shape, shape + mesh.GetCollisionVertexCount()),
                       std::vector<uint16_t>(faces, faces + size_t(mesh.GetCollisionFaceCount()) * 3), vertexRoom,
                       faceRoom);
}

void MoveTo(CModel* model, std::mt19937& random) {
    std::uniform_real_distribution<float> any(-50.0f, 50.0f);
    CVector3 at(any(random), any(random), any(random));
    CVector3 front(any(random), any(random), any(random));
    model->SetPosition(&at);
    model->SetFront(&front);
    model->UpdateMatrix();
}

// The frame box and collision shape are filled when asked for: whether or not they were read
// after each update, they hold what the last update's world matrix gives.
TEST_F(ModelTest, FrameBoundsFollowTheLastUpdateWhenAskedLate) {
    CModel* model = Mgr()->CreateModel(Desc(WriteSample("a.yxf")));
    ASSERT_NE(model, nullptr);
    CFrame* child = model->GetFrame(1);
    const CMesh* mesh = child->GetMesh();
    ASSERT_TRUE(child->HasCollision());
    std::mt19937 random(57);
    for (int update = 0; update < 24; ++update) {
        MoveTo(model, random);
        if (update % 3 == 1) continue;  // not asked: the next update replaces it
        SCOPED_TRACE(update);
        BoundsOf(child->GetWorldMatrix(), *mesh, mesh->GetCollisionVertexCount(), mesh->GetCollisionFaceCount())
            .ExpectIn(child);
    }
    model->Release();
}

// A mesh whose box or collision data are set anew between an update and the first ask: the
// frame answers with what the mesh held at the update; after the next update with the new
// data, as far as the frame's world arrays (sized when the mesh was set) reach.
TEST_F(ModelTest, FrameBoundsKeepTheMeshDataOfTheUpdate) {
    CModel* model = Mgr()->CreateModel(Desc(WriteSample("a.yxf")));
    ASSERT_NE(model, nullptr);
    CFrame* child = model->GetFrame(1);
    CMesh* mesh = child->GetMesh();
    const size_t vertexRoom = mesh->GetCollisionVertexCount();
    const size_t faceRoom = mesh->GetCollisionFaceCount();
    ASSERT_GE(vertexRoom, 3u);
    ASSERT_GE(faceRoom, 1u);
    const std::vector<CVector3> loaded(mesh->GetCollisionVertices(), mesh->GetCollisionVertices() + vertexRoom);
    const std::vector<uint16_t> loadedFaces(mesh->GetCollisionFaces(), mesh->GetCollisionFaces() + faceRoom * 3);
    auto shifted = [&](uint16_t by) {
        std::vector<uint16_t> faces = loadedFaces;
        for (uint16_t& index : faces) index = uint16_t(index + by);
        return faces;
    };
    std::vector<CVector3> moved = loaded;
    for (CVector3& v : moved) v = CVector3(v.x * 2.0f + 1.0f, v.y - 3.0f, v.z * 0.5f);
    std::vector<CVector3> more = moved;
    for (size_t i = 0; i < 40; ++i) more.emplace_back(float(i), 7.0f, -float(i));
    std::vector<uint16_t> moreFaces = loadedFaces;
    for (uint16_t i = 0; i + 2 < 40; i += 3) {
        for (uint16_t k = 0; k < 3; ++k) moreFaces.push_back(uint16_t(vertexRoom + i + k));
    }
    struct Case {
        const char* name;
        std::vector<CVector3> vertices;
        std::vector<uint16_t> faces;
    };
    const Case cases[] = {
        {"moved vertices", moved, loadedFaces},
        {"faces naming missing vertices", std::vector<CVector3>(loaded.begin(), loaded.begin() + 3), shifted(3)},
        {"more vertices and faces than the frame holds", more, moreFaces},
        {"no collision data", {}, {}},
    };
    std::mt19937 random(57);
    CVector3 low, high;
    mesh->GetBoxMin(&low);
    mesh->GetBoxMax(&high);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mesh->SetCollision(loaded, loadedFaces);
        mesh->SetBounds(mesh->GetRadius(), CVector3(), low, high);
        MoveTo(model, random);
        const FrameBounds atUpdate = BoundsOf(child->GetWorldMatrix(), *mesh, vertexRoom, faceRoom);
        mesh->SetCollision(c.vertices, c.faces);
        mesh->SetBounds(mesh->GetRadius(), CVector3(), CVector3(low.x - 1.0f, low.y * 2.0f, low.z),
                        CVector3(high.x, high.y * 3.0f, high.z + 2.0f));
        atUpdate.ExpectIn(child);
        MoveTo(model, random);
        BoundsOf(child->GetWorldMatrix(), *mesh, vertexRoom, faceRoom).ExpectIn(child);
    }
    model->Release();
}

// The model's world box is worked out when asked for: asked late, after a skipped ask, or
// after the world matrix was set by hand, it is what the last update's world matrix gives.
TEST_F(ModelTest, ModelBoxFollowsTheLastUpdateWhenAskedLate) {
    CModel* model = Mgr()->CreateModel(Desc(WriteSample("a.yxf")));
    ASSERT_NE(model, nullptr);
    std::mt19937 random(57);
    for (int update = 0; update < 12; ++update) {
        SCOPED_TRACE(update);
        MoveTo(model, random);
        const CMatrix atUpdate = *model->GetWorldMatrix();
        if (update % 3 == 1) continue;  // not asked: the next update replaces it
        if (update % 3 == 2) {
            CMatrix other;
            other.Translation(1.0f, 2.0f, 3.0f);
            model->SetWorldMatrix(&other);
        }
        CVector3 expected[8], corners[8];
        float expectedPlanes[6][4], planes[6][4];
        CY3DVisualContext::GetBoxCornersAndPlanes(*model->GetBoxMin(), *model->GetBoxMax(), expected, expectedPlanes,
                                                  atUpdate);
        model->GetBoxCornersAndPlanes(corners, planes);
        EXPECT_EQ(std::memcmp(expected, corners, sizeof corners), 0);
        EXPECT_EQ(std::memcmp(expectedPlanes, planes, sizeof planes), 0);
    }
    model->Release();
}

// A chain of four frames, two of them animated, loaded twice: one copy has every world
// matrix read after every update; in the other the deepest frame is only asked for its
// bounds, the others late, parent after child, or not at all, and one matrix is held by a
// pointer. They agree bit for bit, with the product of the animated matrices down the chain.

// The sample's frame under a chain: root, arm (animated by its own set), hand, the sample's
// child with its mesh.
void FillChain(CModelCache& image) {
    FillSample(image, "NONE");
    CModelCache::Frame root = image.frames[0], child = image.frames[1];
    CModelCache::Frame arm = child, hand = child;
    SetText(arm.name, sizeof arm.name, "arm");
    arm.parent = 0;
    arm.mesh = -1;
    arm.animation = 1;
    SetText(hand.name, sizeof hand.name, "hand");
    hand.parent = 1;
    hand.mesh = -1;
    hand.animation = -1;
    hand.matrix.RotationZ(3000);
    hand.matrix.Set(4, 1, 2.5f);
    child.parent = 2;
    image.frames = {root, arm, hand, child};
    CModelCache::AnimationSet swing;
    SetText(swing.name, sizeof swing.name, "arm");
    swing.rotationKeys = {{0, 0, 0, 0, 1}, {1, 0.3f, 0.1f, 0, 0.95f}, {2, 0.5f, -0.2f, 0.1f, 0.84f}};
    image.animations.push_back(swing);
}

void ModelTest::LoadChainTwice(CModel** every, CModel** late) {
    CModelCache image;
    FillChain(image);
    const std::string path = WriteSample("chain.yxf", &image);
    *every = Mgr()->CreateModel(Desc(path, true));
    *late = Mgr()->CreateModel(Desc(path, true));
    ASSERT_NE(*every, nullptr);
    ASSERT_NE(*late, nullptr);
    ASSERT_EQ((*late)->GetFrameCount(), 4);
}

TEST_F(ModelTest, WorldMatricesAskedLateMatchThoseReadAtEveryUpdate) {
    CModel* every = nullptr;
    CModel* late = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadChainTwice(&every, &late));
    CFrame* lateChild = late->GetFrame(3);
    const CMesh* mesh = lateChild->GetMesh();
    ASSERT_NE(mesh, nullptr);
    auto same = [](const CMatrix& a, const CMatrix& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const CMatrix* held = nullptr;
    std::mt19937 random(57);
    std::uniform_real_distribution<float> time(0.0f, 2.5f);
    for (int update = 0; update < 16; ++update) {
        SCOPED_TRACE(update);
        const float t = time(random);
        const std::mt19937 placing = random;
        for (CModel* model : {every, late}) {
            random = placing;
            model->SetAnimationTime(0, t);
            MoveTo(model, random);
        }
        for (int i = 0; i < 4; ++i) every->GetFrame(i)->GetWorldMatrix();
        if (held) { EXPECT_TRUE(same(*held, every->GetFrame(2)->GetWorldMatrix())); }
        if (update % 3 == 2) continue;  // not asked: the next update replaces them
        BoundsOf(every->GetFrame(3)->GetWorldMatrix(), *mesh, mesh->GetCollisionVertexCount(),
                 mesh->GetCollisionFaceCount())
            .ExpectIn(lateChild);
        for (int i : {1, 0}) {
            const CFrame* frame = late->GetFrame(i);
            CMatrix chain = frame->GetAnimatedMatrix();
            for (const CFrame* parent = frame->GetParent(); parent; parent = parent->GetParent())
                chain *= parent->GetAnimatedMatrix();
            EXPECT_TRUE(same(frame->GetWorldMatrix(), chain)) << "frame " << i;
            EXPECT_TRUE(same(frame->GetWorldMatrix(), every->GetFrame(i)->GetWorldMatrix())) << "frame " << i;
        }
        if (update == 7) held = &late->GetFrame(2)->GetWorldMatrix();
    }
    late->Release();
    every->Release();
}

// An update leaves the frames nobody watches until they are asked for: they catch up exactly
// (animated matrices, bounds, the animation sets' poses), after updates nobody asked about,
// before a transition starts from the poses, before a local matrix changes, and when a frame
// is first watched late.
TEST_F(ModelTest, FramesLeftUntilAskedCatchUpWithTheLastUpdate) {
    CModel* every = nullptr;
    CModel* late = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadChainTwice(&every, &late));
    ASSERT_EQ(late->GetAnimationCount(), 2);
    auto same = [](const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; };
    auto expectCaughtUp = [&] {
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(same(&late->GetFrame(i)->GetAnimatedMatrix(), &every->GetFrame(i)->GetAnimatedMatrix(),
                             sizeof(CMatrix)))
                << "frame " << i;
        }
        EXPECT_TRUE(same(late->GetFrame(3)->GetBoxCorners(), every->GetFrame(3)->GetBoxCorners(), 8 * sizeof(CVector3)));
        for (int k = 0; k < 2; ++k) {
            const AnimationPose& a = late->GetAnimation(k)->GetCurrentPose();
            const AnimationPose& b = every->GetAnimation(k)->GetCurrentPose();
            EXPECT_TRUE(same(a.quaternion, b.quaternion, sizeof a.quaternion)) << "set " << k;
            EXPECT_EQ(a.rotationTime, b.rotationTime) << "set " << k;
            EXPECT_TRUE(same(a.position, b.position, sizeof a.position)) << "set " << k;
        }
    };
    CMatrix turned;
    turned.RotationY(9000);
    std::mt19937 random(57);
    for (CModel* model : {every, late}) model->PlayAnimation(0, 0, -1, 0.7f, true);
    for (int update = 0; update < 24; ++update) {
        SCOPED_TRACE(update);
        if (update == 9) {
            for (CModel* model : {every, late}) model->PlayTransition(0, 3, 1.5f, 1);
        }
        if (update == 14) {
            for (CModel* model : {every, late}) model->GetFrame(2)->SetLocalMatrix(turned);
            expectCaughtUp();
        }
        const std::mt19937 placing = random;
        for (CModel* model : {every, late}) {
            random = placing;
            MoveTo(model, random);
            model->UpdateAnimation();
        }
        for (int i = 0; i < 4; ++i) every->GetFrame(i)->GetWorldMatrix();
        if (update == 15) late->GetFrame(3)->GetWorldMatrix();
        if (update % 4 == 3 || update == 9 || update >= 15) expectCaughtUp();
    }
    late->Release();
    every->Release();
}

TEST_F(ModelTest, SharingAndUniqueLoads) {
    std::string path = WriteSample("a.yxf");
    CModel* first = Mgr()->CreateModel(Desc(path, false, false, 1));
    CModel* second = Mgr()->CreateModel(Desc(path, false, true, 2));
    CModel* unique = Mgr()->CreateModel(Desc(path, true, false, 3));
    CModel* afterUnique = Mgr()->CreateModel(Desc(path, false, false, 4));
    ASSERT_TRUE(first && second && unique && afterUnique);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetMesh(0), second->GetMesh(0));
    EXPECT_EQ(second->GetUserValue(), 1u);
    EXPECT_FALSE(second->IsShadowEnabled());
    EXPECT_NE(unique->GetMesh(0), first->GetMesh(0));
    EXPECT_EQ(afterUnique->GetMesh(0), first->GetMesh(0));
    // The copy has frames and animation sets of its own.
    EXPECT_NE(second->GetFrame(1), first->GetFrame(1));
    EXPECT_NE(second->GetFrame(1)->GetAnimation(), first->GetFrame(1)->GetAnimation());
    EXPECT_EQ(second->GetFrame(1)->GetParent(), second->GetFrame(0));
    // The shared mesh lives on while a sharer holds it.
    CMesh* mesh = first->GetMesh(0);
    first->Release();
    EXPECT_EQ(second->GetMesh(0), mesh);
    EXPECT_STREQ(mesh->GetName(), "quad");
    second->Release();
    unique->Release();
    afterUnique->Release();
}

TEST_F(ModelTest, NamesSelectTheLoader) {
    WriteSample("a.yxf");
    struct Case {
        const char* name;
        bool made;
        int frames;
    } cases[] = {
        {"Data\\Model\\a.yxf", true, 2}, {"Data\\Model\\a.YXF", true, 2}, {"Data\\Model\\a.Yxf", true, 2},
        {"Data\\Model\\a.yXf", true, 0}, {"Data\\Model\\a.txt", true, 0}, {"Data\\Model\\a", false, 0},
        {"Data\\Model\\missing.yxf", false, 0},
    };
    for (const Case& c : cases) {
        CModel* model = Mgr()->CreateModel(Desc(c.name, true));
        EXPECT_EQ(model != nullptr, c.made) << c.name;
        if (!model) continue;
        EXPECT_EQ(model->GetFrameCount(), c.frames) << c.name;
        if (c.frames == 0) { EXPECT_STREQ(model->GetName(), "") << c.name; }
        model->Release();
    }
    Mgr()->ReleaseModel(nullptr);
}

TEST_F(ModelTest, SkinnedLevelsWithoutPositionsAreRefused) {
    CModelCache image;
    FillSample(image, "NONE");
    image.groups[0].levels[1] = MakeLevel(kBone, 200, "NONE");
    std::string path = WriteSample("skin.yxf", &image);
    EXPECT_EQ(Mgr()->CreateModel(Desc(path)), nullptr);
}

TEST_F(ModelTest, CaptureWritesTheFileItWasLoadedFrom) {
    std::string path = WriteSample("a.yxf");
    CModel* model = Mgr()->CreateModel(Desc(path, false, false, 77));
    ASSERT_NE(model, nullptr);
    CModelCache image;
    ASSERT_TRUE(image.Capture(model));
    ASSERT_TRUE(image.Write("Data\\Model\\b.yxf"));
    std::string captured = CTempFolder::Read(folder.Path() / "Data" / "Model" / "b.yxf");
    std::string loaded = CTempFolder::Read(folder.Path() / "Data" / "Model" / "a.yxf");
    size_t differs = 0;
    while (differs < captured.size() && differs < loaded.size() && captured[differs] == loaded[differs]) ++differs;
    EXPECT_EQ(differs, loaded.size());
    EXPECT_EQ(captured.size(), loaded.size());
    EXPECT_FALSE(image.Capture(nullptr));
    model->Release();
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
TEST_F(ModelTest, CaptureKeepsTextureNamesRelativeToTheModel) {
    folder.Write(std::filesystem::path("Data") / "Model" / "skin" / "red.bmp", TinyBmp());
    folder.Write(std::filesystem::path("Data") / "Texture" / "t.bmp", TinyBmp());
    auto sample = [&](const char* name, const char* texture) {
        CModelCache image;
        FillSample(image, texture);
        return WriteSample(name, &image);
    };
    std::filesystem::create_directories(folder.Path() / "Data" / "Model" / "Unit");
    folder.Write(std::filesystem::path("Data") / "Model" / "walker.x", xmodel_test::kWalker);
    const struct Case {
        const char* name;
        std::string path;
        const char* texture;
    } cases[] = {
        {"in the model's folder", sample("a.yxf", kWalkerTexture), kWalkerTexture},
        {"beside the model's folder", sample("b.yxf", "..\\Texture\\t.bmp"), "..\\Texture\\t.bmp"},
        {"two folders up", sample("Unit\\c.yxf", "..\\..\\Texture\\t.bmp"), "..\\..\\Texture\\t.bmp"},
        {".X file", "Data\\Model\\walker.x", kWalkerTexture},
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

TEST_F(ModelTest, LevelOfDetailFollowsTheCameraDistance) {
    CModel* model = Mgr()->CreateModel(Desc(WriteSample("a.yxf")));
    CFrame* frame = model->GetFrame(1);
    CMesh* head = frame->GetMesh();
    EXPECT_EQ(frame->ChooseLod(CVector3(0, 5, 0)), head);
    EXPECT_EQ(frame->ChooseLod(CVector3(0, 5, 49.9f)), head);
    EXPECT_EQ(frame->ChooseLod(CVector3(0, 5, 50)), head->GetNextLod());
    EXPECT_EQ(frame->ChooseLod(CVector3(0, 5, 200)), nullptr);
    model->Release();
}

TEST_F(ModelTest, BillboardsTurnTowardTheCamera) {
    CModelCache image;
    FillSample(image, "NONE");
    image.frames[1].animation = -1;
    image.frames[1].billboard = CFrame::kTurnAboutY;
    CModel* model = Mgr()->CreateModel(Desc(WriteSample("b.yxf", &image)));
    PlaceCamera(CVector3(10, 5, 0), CVector3(0, 5, 0));
    model->UpdateMatrix();
    const CMatrix& world = model->GetFrame(1)->GetWorldMatrix();
    // Turned about its y axis so that its z axis points across the camera ray.
    EXPECT_NEAR(world.Get(2, 2), 1.0f, 1e-6f);
    EXPECT_NEAR(world.Get(1, 3), -1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(world.Get(3, 1)), 1.0f, 1e-6f);
    EXPECT_EQ(world.Get(4, 2), 5.0f);

    model->GetFrame(1)->SetBillboard(CFrame::kFaceCamera);
    model->UpdateMatrix();
    CMatrix view;
    f.context->GetCameraMgr()->GetViewMatrix(&view);
    // Facing the camera: the frame's rows are the camera's axes.
    for (int c = 1; c <= 3; ++c) EXPECT_NEAR(world.Get(3, c), view.Get(c, 3), 1e-5f);
    EXPECT_EQ(world.Get(4, 2), 5.0f);
    model->Release();
}

TEST_F(ModelTest, OneTriangleShadowVolume) {
    CMesh mesh(f.context.get());
    std::vector<MeshVertex> v(3);
    v[0] = {{0, 0, 0}, {}, 0, {}, {}};
    v[1] = {{0, 1, 0}, {}, 0, {}, {}};
    v[2] = {{1, 0, 0}, {}, 0, {}, {}};
    mesh.SetVertices(v, {0, 1, 2});
    CShadowMesh shadow(f.context.get(), &mesh);
    // Face normal (V2 - V1) x (V1 - V0) = (0, 0, 1): a light point on its side selects it.
    ASSERT_TRUE(shadow.Build(CVector3(0, 0, 1)));
    ASSERT_EQ(shadow.GetVertexCount(), 18u);
    const CVector3* p = shadow.GetVertices();
    EXPECT_FLOAT_EQ(p[1].y, 0.98f);
    EXPECT_FLOAT_EQ(p[2].z, -20.0f * 0.98f);
    // Exactly in the plane still counts; on the other side it does not.
    shadow.Build(CVector3(1, 0, 0));
    EXPECT_EQ(shadow.GetVertexCount(), 18u);
    shadow.Build(CVector3(0, 0, -1));
    EXPECT_EQ(shadow.GetVertexCount(), 0u);
    EXPECT_TRUE(shadow.Draw(CMatrix()));

    CMesh empty(f.context.get());
    CShadowMesh none(f.context.get(), &empty);
    EXPECT_TRUE(none.Build(CVector3(0, 0, -1)));
    EXPECT_EQ(none.GetVertexCount(), 0u);
}

// A face is lit when its normal's product with the light point is at least 0; a light point
// or a face with a coordinate that is not a number gives no product that is, and no volume.
TEST_F(ModelTest, ShadowVolumesTakeNoFaceANanProductSelects) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        CVector3 corner, light;
        uint32_t vertices;
    } cases[] = {
        {"light on the face's side", {1, 0, 0}, {0, 0, 1}, 18},
        {"light in the face's plane", {1, 0, 0}, {1, 0, 0}, 18},
        {"light behind the face", {1, 0, 0}, {0, 0, -1}, 0},
        {"light not a number", {1, 0, 0}, {nan, nan, nan}, 0},
        {"light's depth not a number", {1, 0, 0}, {0, 0, nan}, 0},
        {"corner not a number", {nan, 0, 0}, {0, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMesh mesh(f.context.get());
        std::vector<MeshVertex> v(3);
        v[0] = {{0, 0, 0}, {}, 0, {}, {}};
        v[1] = {{0, 1, 0}, {}, 0, {}, {}};
        v[2] = {{c.corner.x, c.corner.y, c.corner.z}, {}, 0, {}, {}};
        mesh.SetVertices(v, {0, 1, 2});
        CShadowMesh shadow(f.context.get(), &mesh);
        ASSERT_TRUE(shadow.Build(c.light));
        EXPECT_EQ(shadow.GetVertexCount(), c.vertices);
    }
}

TEST_F(ModelTest, ShadowsFollowTheFirstLightAndTheCameraDistance) {
    CModel* model = Mgr()->CreateModel(Desc(WriteSample("a.yxf"), true, true));
    CLight* light = f.context->GetLightMgr()->CreateLight(3);
    CVector3 down(0, 0, -1);
    light->SetDirection(&down);
    light->SetEnable(1);
    f.context->SetShadowEnable(true);
    f.context->SetQuickDrawing(false);  // the volume of every edge of the lit faces
    model->UpdateMatrix();
    PlaceCamera(CVector3(0, 0, -20), CVector3(0, 0, 0));
    model->Draw(true);
    CShadowMesh* shadow = model->GetFrame(1)->GetShadowMesh();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetVertexCount(), 2u * 18);
    PlaceCamera(CVector3(0, 0, -150), CVector3(0, 0, 0));
    model->Draw(true);
    EXPECT_EQ(shadow->GetVertexCount(), 0u);
    f.context->GetLightMgr()->ReleaseLight(light);
    model->Release();
}

// The sample model with a child mesh whose collision data is a fan of `triangles` faces.
void CollisionSample(CModelCache& image, int triangles) {
    FillSample(image, "NONE");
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
TEST_F(ModelTest, DeletedMeshLeavesNoShadowOrCollisionBehind) {
    CModelCache image;
    CollisionSample(image, 1);
    CModel* model = Load(WriteSample("a.yxf", &image), true);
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
TEST_F(ModelTest, SwappedMeshSizesTheFramesCollisionAndShadow) {
    CModelCache small, large;
    CollisionSample(small, 1);
    CollisionSample(large, 6);
    CModel* model = Load(WriteSample("small.yxf", &small), true);
    CModel* weapon = Load(WriteSample("large.yxf", &large), true);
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

TEST_F(ModelTest, HitTests) {
    CModel* model = StillSample("h.yxf");
    CFrame* frame = model->GetFrame(1);
    // The frame sits at y = 5: a ray along +z through (0.5, 5.5) hits the quad in world space.
    CVector3 origin(0.5f, 5.5f, -10), along(0, 0, 1);
    EXPECT_TRUE(frame->HitBox(&origin, &along));
    uint32_t face = 9;
    CVector3 point;
    float distance = -1;
    EXPECT_TRUE(frame->HitTest(&origin, &along, &face, &point, &distance));
    EXPECT_FLOAT_EQ(distance, 10.0f);
    EXPECT_FLOAT_EQ(point.y, 5.5f);
    EXPECT_EQ(face, 1u);
    // A ray that passes beside the box is refused before any face is tested.
    CVector3 beside(5, 5.5f, -10);
    EXPECT_FALSE(frame->HitTest(&beside, &along, &face, &point, &distance));
    EXPECT_EQ(face, 0u);
    EXPECT_EQ(distance, 0.0f);
    // The direction is a direction: a translated frame takes a slanted ray correctly.
    CVector3 slanted(0, 0, -10), slope(0, 0.5f, 1);
    EXPECT_TRUE(frame->HitBox(&slanted, &slope));
    // The model's box test takes the line through the point, behind it too.
    CVector3 away(0, 0, -1), front(0, 0, -10);
    EXPECT_TRUE(model->HitTest(&front, &away));
    CVector3 off(0, 50, -10);
    EXPECT_FALSE(model->HitTest(&off, &away));
    model->Release();
}

// A line with a coordinate that is not a number lies nowhere: it is inside no box and
// crosses none. Lines through the box, behind the point or along its edge, still meet it.
TEST_F(ModelTest, LinesWithANanCoordinateMissTheBoxes) {
    CModel* model = StillSample("n.yxf");
    CFrame* frame = model->GetFrame(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        CVector3 origin, direction;
        bool hits;
    } cases[] = {
        {"through the box", {0.5f, 5.5f, -10}, {0, 0, 1}, true},
        {"beside the box", {5, 5.5f, -10}, {0, 0, 1}, false},
        {"inside the box, no direction", {0.5f, 5.5f, 0}, {0, 0, 0}, true},
        {"through the box behind the point", {0.5f, 5.5f, 10}, {0, 0, 1}, true},
        {"on the box's corner", {1, 6, -10}, {0, 0, 1}, true},
        {"point not a number", {nan, nan, nan}, {0, 0, 1}, false},
        {"one coordinate not a number", {0.5f, nan, -10}, {0, 0, 1}, false},
        {"inside but for one coordinate", {0.5f, 5.5f, nan}, {0, 0, 0}, false},
        {"direction not a number", {0.5f, 5.5f, -10}, {nan, nan, nan}, false},
        {"one direction component not a number", {0.5f, 5.5f, -10}, {0, nan, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame->HitBox(&c.origin, &c.direction), c.hits);
        EXPECT_EQ(model->HitTest(&c.origin, &c.direction), c.hits);
    }
    model->Release();
}

// Once its buffers are built, a level's bounds are those of its vertices (a sixth of the
// box's summed extents as radius), whatever the file stores; without a device they are the
// same. A level without faces builds no buffers and keeps the stored bounds.
TEST_F(ModelTest, LevelBoundsComeFromTheVerticesOnceBuilt) {
    struct Case {
        const char* name;
        bool device, faces;
        CVector3 low, high;
        float radius;
    } cases[] = {
        {"with a device", true, true, {-1, -1, 0}, {1, 1, 0}, 4.0f / 6.0f},
        {"without a device", false, true, {-1, -1, 0}, {1, 1, 0}, 4.0f / 6.0f},
        {"without faces", true, false, {-5, -4, -3}, {5, 4, 3}, 9.0f},
        {"without faces or a device", false, false, {-5, -4, -3}, {5, 4, 3}, 9.0f},
    };
    CModelMgr bare(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CModelCache image;
        FillSample(image, "NONE");
        image.frames[1].animation = -1;
        CModelCache::Level level = MakeLevel(kBasic, 200, "NONE");
        level.radius = 9.0f;
        const float low[3] = {-5, -4, -3}, high[3] = {5, 4, 3};
        std::copy(low, low + 3, level.boxMin);
        std::copy(high, high + 3, level.boxMax);
        if (!c.faces) {
            level.indices.clear();
            level.materials[0].primitiveCount = 0;
        }
        image.groups[0].levels = {level};
        CModelMgr* models = c.device ? Mgr() : &bare;
        CModel* model = models->CreateModel(Desc(WriteSample(c.faces ? "b.yxf" : "e.yxf", &image), true));
        ASSERT_NE(model, nullptr);
        CMesh* mesh = model->GetMesh(0);
        CVector3 meshLow, meshHigh;
        mesh->GetBoxMin(&meshLow);
        mesh->GetBoxMax(&meshHigh);
        for (auto [got, want] : {std::pair{meshLow, c.low}, std::pair{meshHigh, c.high}}) {
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.z, want.z);
        }
        EXPECT_FLOAT_EQ(mesh->GetRadius(), c.radius);
        // The model's box holds the frame's, 5 units up.
        EXPECT_FLOAT_EQ(model->GetBoxMax()->y, c.high.y + 5.0f);
        model->Release();
    }
}

TEST_F(ModelTest, TransitionsBlendToTheTargetPose) {
    CModel* model = Mgr()->CreateModel(Desc(WriteSample("a.yxf")));
    CFrame* frame = model->GetFrame(1);
    model->SetAnimationTime(0, 0.0f);
    model->UpdateMatrix();
    model->PlayTransition(0, 4, 2, 1);
    EXPECT_EQ(model->GetAnimationTime(0), -2.0f);
    model->UpdateAnimation();
    EXPECT_FLOAT_EQ(frame->GetWorldMatrix().Get(4, 1), 5.0f);
    for (int i = 0; i < 5; ++i) model->UpdateAnimation();
    EXPECT_FALSE(model->IsAnimationPlaying(0));
    EXPECT_FLOAT_EQ(frame->GetWorldMatrix().Get(4, 1), 20.0f);
    model->Release();
}

// The sample with a second frame carrying a second two-level mesh.
void FillTwoMeshSample(CModelCache& image) {
    FillSample(image, "NONE");
    image.groups.push_back(image.groups[0]);
    CModelCache::Frame second = image.frames[1];
    SetText(second.name, sizeof second.name, "second");
    second.mesh = 1;
    second.animation = -1;
    image.frames.push_back(second);
}

TEST_F(ModelTest, ShaderSwitchesReachTheirMeshes) {
    CModelCache image;
    FillTwoMeshSample(image);
    CModel* model = Mgr()->CreateModel(Desc(WriteSample("s.yxf", &image)));
    ASSERT_EQ(model->GetMeshCount(), 2);
    CMesh* heads[2] = {model->GetMesh(0), model->GetMesh(1)};
    CMesh* coarse[2] = {heads[0]->GetNextLod(), heads[1]->GetNextLod()};
    ASSERT_TRUE(coarse[0] && coarse[1]);
    // Fog and lighting reach the whole level-of-detail chain of the selected mesh.
    model->SetFog(true, 1);
    EXPECT_EQ(heads[0]->GetShaderKey()->fog, 0);
    EXPECT_EQ(heads[1]->GetShaderKey()->fog, 1);
    EXPECT_EQ(coarse[1]->GetShaderKey()->fog, 1);
    model->SetLighting(false, -1);
    for (CMesh* mesh : {heads[0], heads[1], coarse[0], coarse[1]}) EXPECT_EQ(mesh->GetShaderKey()->lighting, 0);
    model->SetLighting(true, 7);  // past the end: every mesh
    EXPECT_EQ(coarse[0]->GetShaderKey()->lighting, 1);
    // The effects exclude one another and stay on the head mesh.
    model->SetStealth(true, -1);
    model->SetToon(true, 1, -1);
    for (CMesh* head : heads) {
        const ShaderKey* key = head->GetShaderKey();
        EXPECT_EQ(key->toon, 1);
        EXPECT_EQ(key->toonStage, 1u);
        EXPECT_EQ(key->stealth + key->shadowMap + key->sphereMap + key->textureAnim, 0);
    }
    EXPECT_EQ(coarse[0]->GetShaderKey()->toon, 0);
    model->SetSphereMap(true, 1, 0);
    EXPECT_EQ(heads[0]->GetShaderKey()->toon, 0);
    EXPECT_EQ(heads[0]->GetShaderKey()->sphereMap, 1);
    EXPECT_EQ(heads[0]->GetShaderKey()->sphereMapStage, 1u);
    EXPECT_EQ(heads[1]->GetShaderKey()->toon, 1);
    model->SetTextureAnimation(false, 0);
    EXPECT_EQ(heads[0]->GetShaderKey()->sphereMap, 0);
    // A switch replaces the vertex shader with one for the new key.
    EXPECT_NE(heads[0]->GetVertexShader(), nullptr);
    model->SetExtraValue(9, 1);
    EXPECT_EQ(heads[0]->GetExtraValue(), 0u);
    EXPECT_EQ(heads[1]->GetExtraValue(), 9u);
    model->Release();
}

TEST_F(ModelTest, ColoursAndVerticesOfTheSelectedMeshes) {
    CModelCache image;
    FillTwoMeshSample(image);
    CModel* model = Mgr()->CreateModel(Desc(WriteSample("c.yxf", &image)));
    auto material = [&](int32_t mesh) {
        gfx::D3DMATERIAL9 value;
        model->GetMesh(mesh)->GetFirstMaterial()->GetMaterial(&value);
        return value;
    };
    // Alpha comes first among the arguments.
    model->SetDiffuse(1, 0.5f, 0.25f, 0.125f, -1);
    for (int32_t mesh : {0, 1}) {
        gfx::D3DMATERIAL9 value = material(mesh);
        EXPECT_EQ(value.Diffuse.r, 0.5f);
        EXPECT_EQ(value.Diffuse.g, 0.25f);
        EXPECT_EQ(value.Diffuse.b, 0.125f);
        EXPECT_EQ(value.Diffuse.a, 1.0f);
        EXPECT_EQ(value.Power, 2.0f);
    }
    model->SetEmissive(0.5f, 1, 0, 0, 1);
    EXPECT_EQ(material(0).Emissive.r, 0.0f);
    EXPECT_EQ(material(1).Emissive.r, 1.0f);
    EXPECT_EQ(material(1).Emissive.a, 0.5f);
    model->SetMaterialValue(3, 7, 0, -1);
    EXPECT_EQ(model->GetMesh(0)->GetFirstMaterial()->GetValueTable()[3], 7u);
    EXPECT_NE(model->GetMesh(1)->GetFirstMaterial()->GetValueTable()[3], 7u);
    // Without lights the software lighting darkens the selected mesh's vertices only.
    model->ApplySoftwareLighting(0);
    EXPECT_EQ(model->GetMesh(0)->GetVertices()[0].diffuse, 0xFF000000u);
    EXPECT_EQ(model->GetMesh(1)->GetVertices()[0].diffuse, 0xFFFFFFFFu);
    model->SetPrelit(true);
    EXPECT_EQ(model->GetMesh(0)->GetVertexKinds(), CMesh::FIELD_VERTEX);
    EXPECT_EQ(model->GetMesh(1)->GetVertexSize(), 32u);
    model->SetPrelit(false);
    EXPECT_EQ(model->GetMesh(1)->GetVertexKinds(), CMesh::BASIC_VERTEX);
    EXPECT_EQ(model->GetMesh(1)->GetVertexSize(), 44u);
    model->Release();
}

TEST_F(ModelTest, MorphTargetsNameTheMissingMesh) {
    CModelCache image;
    FillTwoMeshSample(image);
    CModel* model = Mgr()->CreateModel(Desc(WriteSample("m.yxf", &image)));
    CModel* target = Mgr()->CreateModel(Desc(WriteSample("m.yxf", &image), true));
    EXPECT_STREQ(model->SetMorphTarget(2, target, 0), SJIS("存在しないメッシュIDを指定しています"));
    EXPECT_STREQ(model->SetMorphTarget(0, target, -1), SJIS("ターゲットに存在しないメッシュIDを指定しています"));
    EXPECT_TRUE(model->SetMorphTarget(1, target, 1) != nullptr);
    EXPECT_EQ(model->GetMesh(1)->GetShaderKey()->morph, 1);
    target->Release();
    model->Release();
}

// The quick drawing draws every frame with a mesh once, as the plain drawing does (nearest
// first, whatever their order in the model), and keeps the plain order when depth writes are off.
TEST_F(ModelTest, QuickDrawingDrawsEachMeshFrameOnce) {
    CModelCache image;
    FillSample(image, "NONE");
    for (float z : {40.0f, -30.0f}) {
        CModelCache::Frame more = image.frames[1];
        more.matrix.Set(4, 2, z);
        image.frames.push_back(more);
    }
    CModel* model = Mgr()->CreateModel(Desc(WriteSample("q.yxf", &image)));
    ASSERT_NE(model, nullptr);
    PlaceCamera(CVector3(0, 5, 150), CVector3(0, 0, 0));
    model->SetCullingEnabled(false);
    for (bool zWrite : {true, false}) {
        SCOPED_TRACE(zWrite ? "depth writes" : "no depth writes");
        std::vector<std::vector<std::string>> calls;
        for (bool quick : {false, true}) {
            f.context->SetQuickDrawing(quick);
            f.context->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 0);
            f.ForgetCalls();
            model->Draw(zWrite);
            std::vector<std::string> draws;
            for (const std::string& call : f.record.calls)
                if (call.rfind("Draw", 0) == 0) draws.push_back(call);
            calls.push_back(draws);
        }
        EXPECT_EQ(calls[0].size(), 3u);
        std::sort(calls[0].begin(), calls[0].end());
        std::sort(calls[1].begin(), calls[1].end());
        EXPECT_EQ(calls[0], calls[1]);
    }
    model->Release();
}

// A .X file's chain of frames as deep as the reader takes, each frame a step up, a textured
// triangle at its tip: the model builds, updates, sizes its box and draws; a second request
// shares it; captured and written as an engine model file, it loads again the same.
TEST_F(ModelTest, TheDeepestFrameChainAFileMayHoldLoadsDrawsAndIsCaptured) {
    const int frames = d3dx::kMaxXObjectDepth - 4;  // the mesh nests four levels more
    std::string text = "xof 0303txt 0032\n";
    for (int i = 0; i < frames; ++i)
        text += "Frame f" + std::to_string(i) +
                " {\n FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,1.0,0.0,1.0;; }\n";
    text += "Mesh tip { 3; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;; 1; 3; 0, 1, 2;;\n"
            "  MeshMaterialList { 1; 1; 0;; Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;;\n"
            "    TextureFilename { \"tip.bmp\"; } } } }\n";
    text += std::string(size_t(frames), '}');
    folder.Write("Data/Model/deep.x", text);
    folder.Write("Data/Model/tip.bmp", TinyBmp());
    PlaceCamera(CVector3(0, float(frames), -20), CVector3(0, float(frames), 0));

    CModel* model = Load("Data\\Model\\deep.x");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetFrameCount(), frames + 1);
    CModel* shared = Load("Data\\Model\\deep.x");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetMesh(0), model->GetMesh(0));
    CModelCache image;
    ASSERT_TRUE(image.Capture(model));
    ASSERT_TRUE(image.Write("Data\\Model\\deep.yxf"));
    CModel* again = Load("Data\\Model\\deep.yxf");
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetFrameCount(), frames + 1);
    ASSERT_NE(again->GetMesh(0)->GetFirstMaterial()->GetTexture(0), nullptr);
    for (CModel* m : {model, shared, again}) {
        EXPECT_EQ(m->GetBoxMax()->y, float(frames + 1));
        m->UpdateMatrix();
        EXPECT_EQ(m->GetFrame(frames)->GetWorldMatrix().Get(4, 2), float(frames));
        EXPECT_EQ(m->GetFrame(1)->GetWorldMatrix().Get(4, 2), 1.0f);
        m->Draw(true);
    }
    EXPECT_FALSE(f.Logged("deep.x) エラー"));
}

}  // namespace
