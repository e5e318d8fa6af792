// Models from .X files: the frame tree, meshes with their materials and attribute ranges,
// animation keys and their rotation convention, skinned meshes with their bones, the text,
// binary and compressed forms, damaged files, and the public .X test files.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/ModelMgr.h"
#include "engine/render/SkinMesh.h"
#include "platform/files/GamePath.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/engine/render/world/XModelTestSupport.h"
#include "tests/platform/d3dx/Corpora.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/platform/d3dx/XFileForms.h"
#include "tests/support/TempFolder.h"

using namespace xmodel_test;

namespace {

namespace fs = std::filesystem;

ModelDesc Desc(const std::string& name, bool unique = false) {
    ModelDesc desc;
    std::strncpy(desc.name, name.c_str(), sizeof desc.name - 1);
    desc.unique = unique;
    return desc;
}

class XModelTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(folder.Path()); }
    void TearDown() override {
        for (CModel* model : models) model->Release();
        platform::SetProgramFolder({});
    }

    void Start() { ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc())); }
    CModelMgr* Mgr() { return f.context->GetModelMgr(); }

    // Writes the file as Data\Model\<name> and returns its game path.
    std::string Write(const std::string& name, const std::string& bytes) {
        folder.Write(fs::path("Data") / "Model" / name, bytes);
        return "Data\\Model\\" + name;
    }
    // Models of the context's manager are released after the test; a manager of the test's
    // own releases its models when it goes.
    CModel* Load(CModelMgr* mgr, const std::string& path, bool unique = false) {
        CModel* model = mgr->CreateModel(Desc(path, unique));
        if (model && f.context && mgr == Mgr()) models.push_back(model);
        return model;
    }
    static CFrame* FrameNamed(CModel* model, const char* name) {
        for (int32_t i = 0; i < model->GetFrameCount(); ++i)
            if (model->GetFrame(i)->IsName(name)) return model->GetFrame(i);
        return nullptr;
    }

    CTempFolder folder;
    ContextFixture f;
    std::vector<CModel*> models;
};

// The walker without a render context: geometry, bounds and animation on the CPU.
void ExpectWalker(CModel* model) {
    const char* names[] = {"MASTER_FRAME", "Body", "Arm", "Hand"};
    const int32_t parents[] = {-1, 0, 1, 2};
    ASSERT_EQ(model->GetFrameCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(model->GetFrame(i)->GetName(), names[i]);
        EXPECT_EQ(model->GetFrame(i)->GetId(), i == 0 ? 100001 : 100000);
        EXPECT_EQ(model->GetFrameIndex(model->GetFrame(i)->GetParent()), parents[i]);
    }
    EXPECT_EQ(model->GetRootFrame(), model->GetFrame(0));
    EXPECT_EQ(model->GetFrame(1)->GetInitialMatrix().Get(4, 2), 2.0f);
    EXPECT_EQ(model->GetFrame(1)->GetLocalMatrix().Get(4, 2), 2.0f);

    ASSERT_EQ(model->GetMeshCount(), 2);
    CMesh* loose = model->GetMesh(0);
    CMesh* box = model->GetMesh(1);
    EXPECT_STREQ(loose->GetName(), "Loose");
    EXPECT_EQ(model->GetFrame(0)->GetMesh(), loose);
    EXPECT_EQ(model->GetFrame(1)->GetMesh(), box);
    EXPECT_EQ(loose->GetMaterialCount(), 1u);  // no material list: one white material
    EXPECT_FALSE(box->IsSkinned());
    EXPECT_EQ(box->GetVertexKinds(), CMesh::BASIC_VERTEX);
    EXPECT_EQ(box->GetVertexSize(), 44u);
    // Positions 1 and 2 of the triangle facing +z are copied with that normal.
    ASSERT_EQ(box->GetVertexCount(), 7u);
    ASSERT_EQ(box->GetIndexCount(), 12u);
    EXPECT_EQ(box->GetVertices()[5].position[0], 1.0f);
    EXPECT_EQ(box->GetVertices()[5].normal[2], 1.0f);
    EXPECT_EQ(box->GetVertices()[1].normal[2], -1.0f);
    EXPECT_EQ(box->GetVertices()[4].tex0[0], 0.5f);
    // Attribute ranges: Red's triangle first, then Blue's three; Unused is dropped.
    ASSERT_EQ(box->GetMaterialCount(), 2u);
    CMaterial* red = box->GetFirstMaterial();
    CMaterial* blue = static_cast<CMaterial*>(red->GetNext());
    EXPECT_EQ(red->GetMaterialPointer()->Diffuse.r, 1.0f);
    EXPECT_EQ(red->GetMaterialPointer()->Ambient.r, 1.0f);
    EXPECT_EQ(red->GetMaterialPointer()->Power, 8.0f);
    EXPECT_EQ(red->GetMaterialPointer()->Specular.g, 0.5f);
    EXPECT_EQ(red->GetStartIndex(), 0u);
    EXPECT_EQ(red->GetPrimitiveCount(), 1u);
    EXPECT_EQ(blue->GetMaterialPointer()->Diffuse.b, 1.0f);
    EXPECT_EQ(blue->GetStartIndex(), 3u);
    EXPECT_EQ(blue->GetPrimitiveCount(), 3u);
    const uint16_t first[3] = {5, 4, 6};
    EXPECT_TRUE(std::equal(first, first + 3, box->GetIndices()));
    CVector3 low, high;
    box->GetBoxMin(&low);
    box->GetBoxMax(&high);
    EXPECT_EQ(high.x, 2.0f);
    EXPECT_EQ(high.y, 1.0f);
    EXPECT_EQ(low.x, 0.0f);

    // Arm and Hand are animated; Nobody's animation is kept but moves no frame.
    ASSERT_EQ(model->GetAnimationCount(), 3);
    EXPECT_STREQ(model->GetAnimation(0)->GetName(), "Arm");
    EXPECT_EQ(model->GetFrame(2)->GetAnimation(), model->GetAnimation(0));
    EXPECT_EQ(model->GetFrame(3)->GetAnimation(), model->GetAnimation(1));
    EXPECT_EQ(model->GetFrame(1)->GetAnimation(), nullptr);
    EXPECT_STREQ(model->GetAnimation(2)->GetName(), "Nobody");
    EXPECT_EQ(model->GetAnimation(2)->GetScaleKeyCount(), 1u);
    CAnimation* arm = model->GetAnimation(0);
    ASSERT_EQ(arm->GetRotationKeyCount(), 2u);
    EXPECT_EQ(arm->GetScaleKeyCount(), 0u);  // key type 3 is left out
    EXPECT_EQ(arm->GetRotationKeys()[1].time, 10u);
    EXPECT_EQ(arm->GetRotationKeys()[0].w, 0.707107f);
    EXPECT_EQ(arm->GetRotationKeys()[0].z, -0.707107f);
    EXPECT_EQ(model->GetAnimationLength(), 20u);
}

TEST_F(XModelTest, WalkerGivesItsFramesMeshesMaterialsAndKeys) {
    Start();
    std::string path = Write("walker.x", kWalker);
    folder.Write("Data/Model/skin/red.bmp", imagefiles::MakeBmp({2, 2, 24, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}}));
    folder.Write("Data/outside.bmp", imagefiles::MakeBmp({2, 2, 24, {0, 0, 0, 0}}));
    CModel* model = Load(Mgr(), path);
    ASSERT_NE(model, nullptr);
    ExpectWalker(model);
    EXPECT_STREQ(model->GetName(), path.c_str());
    // Red's texture is found in the model's folder, Blue's in the data folder above it.
    CMaterial* red = model->GetMesh(1)->GetFirstMaterial();
    ASSERT_NE(red->GetTexture(0), nullptr);
    EXPECT_STREQ(red->GetTexture(0)->GetName(), "Data\\Model\\skin\\red.bmp");
    EXPECT_EQ(red->GetBlendType(0), 1u);
    CTexture* blue = static_cast<CMaterial*>(red->GetNext())->GetTexture(0);
    ASSERT_NE(blue, nullptr);
    EXPECT_STREQ(blue->GetName(), "Data\\outside.bmp");
    EXPECT_NE(model->GetMesh(1)->GetMainBuffer(), nullptr);
}

TEST_F(XModelTest, WalkerLoadsWithoutARenderContext) {
    CModelMgr mgr(nullptr);
    CModel* model = Load(&mgr, Write("walker.x", kWalker));
    ASSERT_NE(model, nullptr);
    ExpectWalker(model);
    EXPECT_EQ(model->GetMesh(1)->GetMainBuffer(), nullptr);
}

// The first rotation key must give the frame's own transform: the key's quaternion (stored
// conjugated) goes through D3DX's matrix builder, not through its transpose.
TEST_F(XModelTest, FirstRotationKeyGivesTheFramesOwnTransform) {
    CModelMgr mgr(nullptr);
    CModel* model = Load(&mgr, Write("walker.x", kWalker));
    ASSERT_NE(model, nullptr);
    CFrame* arm = FrameNamed(model, "Arm");
    ASSERT_NE(arm, nullptr);
    model->UpdateFrames();
    ExpectNearMatrix(arm->GetAnimatedMatrix(), arm->GetInitialMatrix());
    // Playing on to the second key (no turn) leaves only the translation.
    model->SetAnimationTime(0, 10.0f);
    model->UpdateFrames();
    EXPECT_NEAR(arm->GetAnimatedMatrix().Get(1, 1), 1.0f, 1e-6f);
    EXPECT_EQ(arm->GetAnimatedMatrix().Get(4, 1), 1.0f);
}

TEST_F(XModelTest, TextBinaryAndCompressedFormsGiveTheSameModel) {
    Start();
    const std::string skinned = Ribbon(6, BoneName);
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {{"walker", kWalker}, {"ribbon", skinned}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        CModel* text = Load(Mgr(), Write(name + ".x", c.text));
        CModel* binary = Load(Mgr(), Write(name + "_bin.x", xfileforms::ToBinary(c.text, false)));
        CModel* doubles = Load(Mgr(), Write(name + "_bin64.x", xfileforms::ToBinary(c.text, true)));
        CModel* compressed = Load(Mgr(), Write(name + "_zip.x", xfileforms::ToCompressedText(c.text)));
        ASSERT_TRUE(text && binary && doubles && compressed);
        ExpectSameModel(*text, *binary);
        ExpectSameModel(*text, *doubles);
        ExpectSameModel(*text, *compressed);
    }
}

// A device whose shader constants leave room for no bone gives a palette of none: the model
// loads, its skinned mesh is not converted for more bones than the device holds.
TEST_F(XModelTest, NoPaletteWhereTheConstantsHoldNoBone) {
    for (uint32_t constants : {28u, 30u}) {
        SCOPED_TRACE(constants);
        ContextFixture device;
        device.adapter.caps.MaxVertexShaderConst = constants;
        ASSERT_TRUE(device.Initialize(ContextFixture::GameDesc()));
        CModel* model = device.context->GetModelMgr()->CreateModel(Desc(Write("ribbon.x", Ribbon(40, BoneName))));
        ASSERT_NE(model, nullptr);
        auto* skin = dynamic_cast<CSkinMesh*>(model->GetMesh(0));
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->GetPaletteSize(), 0u);
        EXPECT_EQ(skin->GetBoneCombinationCount(), 0u);
        CMatrix world;
        world.Identity();
        skin->Draw(world);
        model->Release();
    }
}

// A device with fewer constants than the bones' start counts more bones than the skin has:
// the palette takes every bone and the skinned mesh keeps its faces, bounds and hits. At the
// bones' start there is room for none, and the mesh is left empty.
TEST_F(XModelTest, FewerConstantsThanTheBonesStartKeepEverySkinnedFace) {
    struct Case {
        uint32_t constants;
        uint32_t palette;
        uint32_t indices;
        float top;
    } cases[] = {{1, 40, 240, 40.0f}, {27, 40, 240, 40.0f}, {28, 0, 0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constants);
        ContextFixture device;
        device.adapter.caps.MaxVertexShaderConst = c.constants;
        ASSERT_TRUE(device.Initialize(ContextFixture::GameDesc()));
        CModel* model = device.context->GetModelMgr()->CreateModel(Desc(Write("ribbon.x", Ribbon(40, BoneName))));
        ASSERT_NE(model, nullptr);
        auto* skin = dynamic_cast<CSkinMesh*>(model->GetMesh(0));
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->GetPaletteSize(), c.palette);
        EXPECT_EQ(skin->GetIndexCount(), c.indices);
        CVector3 top;
        skin->GetBoxMax(&top);
        EXPECT_EQ(top.y, c.top);
        CVector3 origin(0.5f, 5.5f, -10), along(0, 0, 1);
        EXPECT_EQ(model->HitTest(&origin, &along), c.indices > 0);
        model->Release();
    }
}

TEST_F(XModelTest, SkinnedMeshConvertsWithThePaletteOfTheContext) {
    struct Case {
        uint32_t shaderConstants;  // 0: a device whose palette is 23 bones
        int bones;
        uint32_t palette;
        bool split;
    } cases[] = {{0, 40, 23, true}, {256, 40, 40, false}, {256, 3, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bones);
        ContextFixture device;
        device.adapter.caps.MaxVertexShaderConst = c.shaderConstants;
        ASSERT_TRUE(device.Initialize(ContextFixture::GameDesc()));
        CModel* model = device.context->GetModelMgr()->CreateModel(Desc(Write("ribbon.x", Ribbon(c.bones, BoneName))));
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->GetMeshCount(), 1);
        auto* skin = dynamic_cast<CSkinMesh*>(model->GetMesh(0));
        ASSERT_NE(skin, nullptr);
        EXPECT_TRUE(skin->IsSkinned());
        EXPECT_EQ(skin->GetShaderKey()->bone, 1);
        EXPECT_EQ(skin->GetVertexKinds(), CMesh::BONE_VERTEX);
        EXPECT_EQ(skin->GetVertexSize(), 60u);
        EXPECT_EQ(skin->GetBoneCount(), uint32_t(c.bones));
        EXPECT_EQ(skin->GetPaletteSize(), c.palette);
        EXPECT_EQ(skin->GetMaxVertexInfluences(), 1u);
        EXPECT_EQ(skin->GetBoneCombinationCount() > 1, c.split);
        EXPECT_EQ(skin->GetIndexCount(), uint32_t(c.bones) * 6);
        EXPECT_EQ(skin->GetBoneOffsetMatrix(2)->Get(4, 2), -2.0f);
        // Every vertex is moved by the bone of its row, through its combination's palette.
        const auto& combinations = skin->GetBoneCombinations();
        for (uint32_t v = 0; v < skin->GetVertexCount(); ++v) {
            const d3dx::BoneCombination* own = nullptr;
            for (const auto& combination : combinations)
                if (v >= combination.vertexStart && v < combination.vertexStart + combination.vertexCount) own = &combination;
            ASSERT_NE(own, nullptr);
            const BoneWeight& weight = skin->GetBoneWeights()[v];
            uint32_t row = uint32_t(skin->GetVertices()[v].position[1]);
            ASSERT_LT(weight.indices[0], own->bones.size());
            EXPECT_EQ(own->bones[weight.indices[0]], std::min(row, uint32_t(c.bones - 1))) << v;
            EXPECT_EQ(weight.weight0, 1.0f);
        }
        for (const auto& combination : combinations) {
            size_t used = std::count_if(combination.bones.begin(), combination.bones.end(),
                                        [](uint32_t b) { return b != d3dx::kUnusedPaletteEntry; });
            EXPECT_LE(used, c.palette);
        }
        model->Release();
    }
}

TEST_F(XModelTest, BonesBindToTheFirstFrameOfTheirName) {
    Start();
    auto names = [](int i) { return i == 2 ? std::string("Ghost") : BoneName(i); };
    CModel* model = Load(Mgr(), Write("ribbon.x", Ribbon(4, names, true)));
    ASSERT_NE(model, nullptr);
    auto* skin = dynamic_cast<CSkinMesh*>(model->GetMesh(0));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetBoneMatrix(0), &FrameNamed(model, "Bone0")->GetWorldMatrix());
    EXPECT_EQ(skin->GetBoneMatrix(1), &FrameNamed(model, "Bone1")->GetWorldMatrix());
    EXPECT_EQ(skin->GetBoneMatrix(2), nullptr);  // Ghost names no frame
    EXPECT_EQ(skin->FindFrameMatrix("Bone0", model->GetFrameList()), skin->GetBoneMatrix(0));
    EXPECT_EQ(skin->FindFrameMatrix("bone0", model->GetFrameList()), nullptr);
    EXPECT_EQ(skin->GetBoneMatrix(4), nullptr);
    // The bones follow their frames as the model moves.
    EXPECT_EQ(skin->GetBoneMatrix(3)->Get(4, 2), 3.0f);
    CVector3 place(10, 20, 30);
    model->SetPosition(&place);
    EXPECT_EQ(skin->GetBoneMatrix(3)->Get(4, 1), 10.0f);
    EXPECT_EQ(skin->GetBoneMatrix(3)->Get(4, 2), 23.0f);
}

TEST_F(XModelTest, SkinnedMeshDrawsNothing) {
    Start();
    CModel* model = Load(Mgr(), Write("ribbon.x", Ribbon(3, BoneName)));
    ASSERT_NE(model, nullptr);
    f.ForgetCalls();
    CMatrix world;
    world.Identity();
    model->GetMesh(0)->Draw(world);
    EXPECT_TRUE(f.record.calls.empty());
}

TEST_F(XModelTest, SharedSkinOutlivesTheModelItWasBoundTo) {
    Start();
    std::string path = Write("ribbon.x", Ribbon(3, BoneName));
    CModel* first = Mgr()->CreateModel(Desc(path));
    CModel* copy = Load(Mgr(), path);
    ASSERT_TRUE(first && copy);
    auto* skin = dynamic_cast<CSkinMesh*>(copy->GetMesh(0));
    ASSERT_EQ(skin, first->GetMesh(0));
    EXPECT_EQ(skin->GetBoneMatrix(1), &FrameNamed(first, "Bone1")->GetWorldMatrix());
    first->Release();
    for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(skin->GetBoneMatrix(b), nullptr);

    // The same when the model that bound the mesh lets go of it alone.
    path = Write("ribbon2.x", Ribbon(3, BoneName));
    CModel* binder = Load(Mgr(), path);
    CModel* sharer = Load(Mgr(), path);
    ASSERT_TRUE(binder && sharer);
    skin = dynamic_cast<CSkinMesh*>(sharer->GetMesh(0));
    ASSERT_NE(skin->GetBoneMatrix(0), nullptr);
    binder->DeleteMesh(skin);
    EXPECT_EQ(binder->GetMeshCount(), 0);
    EXPECT_EQ(sharer->GetMesh(0), skin);
    EXPECT_EQ(skin->GetBoneMatrix(0), nullptr);
}

// The walker with its first `from` replaced by `to`.
std::string EditedWalker(const std::string& from, const std::string& to) {
    std::string text = kWalker;
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_F(XModelTest, DamagedFilesFailAndUnloadableMeshesAreSkipped) {
    Start();
    const std::string walker = kWalker;
    struct Case {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"no .X file", "hello"},
        {"cut short", walker.substr(0, walker.size() / 2)},
        {"more faces than data", EditedWalker("  3;\n  4; 0, 1, 2, 3;,", "  300;\n  4; 0, 1, 2, 3;,")},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(Mgr(), Write("bad.x", c.bytes), true), nullptr);
    }
    EXPECT_EQ(Load(Mgr(), "Data\\Model\\missing.x"), nullptr);
    EXPECT_EQ(Load(Mgr(), "..\\walker.x"), nullptr);

    // A mesh without faces cannot be loaded: it is left out and the rest loads.
    CModel* model =
        Load(Mgr(), Write("empty.x", EditedWalker("Frame Hand {\n  }", "Frame Hand {\n   Mesh Empty { 0;; 0;; }\n  }")));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetMeshCount(), 2);
    EXPECT_EQ(FrameNamed(model, "Hand")->GetMesh(), nullptr);
}

// One damaged mesh in a .X file is left out; its frames, the other meshes and the animation
// still load.
TEST_F(XModelTest, DamagedXMeshIsSkippedAndTheRestLoads) {
    Start();
    const std::string walker = kWalker;
    CModel* whole = Load(Mgr(), Write("whole.x", walker));
    ASSERT_NE(whole, nullptr);
    const struct Case {
        const char* name;
        std::string text;
        int meshes;
    } cases[] = {
        {"loose mesh's face past its vertices", EditedWalker("3; 0, 1, 2;;", "3; 0, 1, 3;;"), 1},
        {"box's face material past its materials", EditedWalker("1, 0, 1;;", "1, 0, 3;;"), 1},
        {"box's normal face unlike its face", EditedWalker("3; 1, 1, 1;,", "4; 1, 1, 1, 1;,"), 1},
        {"both", EditedWalker("3; 0, 1, 2;;", "3; 0, 1, 3;;").replace(walker.find("1, 0, 1;;"), 9, "1, 0, 3;;"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CModel* model = Load(Mgr(), Write(std::string(c.name) + ".x", c.text));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetMeshCount(), c.meshes);
        EXPECT_EQ(model->GetFrameCount(), whole->GetFrameCount());
        EXPECT_EQ(model->GetAnimationCount(), whole->GetAnimationCount());
    }
}

// ---- the public .X test files ----

class XModelCorpora : public XModelTest {
protected:
    void SetUp() override {
        if (!corpora::Present()) GTEST_SKIP() << corpora::MissingReason();
        platform::SetProgramFolder(corpora::Dir() / "x");
        Start();
    }
};

TEST_F(XModelCorpora, FilesLoadAsModels) {
    struct Case {
        const char* name;
        int meshes, skinned, animations;
    } cases[] = {
        {"BCN_Epileptic.X", 3, 3, 57},  {"anim_test.x", 1, 1, 4}, {"kwxport_test_cubewithvcolors.x", 1, 0, 0},
        {"test.x", 1, 0, 0},            {"Testwuson.X", 1, 1, 117}, {"fromtruespace_bin32.x", 1, 0, 0},
        {"test_cube_text.x", 1, 1, 0},  {"test_cube_binary.x", 1, 1, 0}, {"test_cube_compressed.x", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CModel* model = Load(Mgr(), c.name);
        ASSERT_NE(model, nullptr);
        if (c.meshes < 0) continue;
        EXPECT_EQ(model->GetMeshCount(), c.meshes);
        int skinned = 0;
        for (int32_t i = 0; i < model->GetMeshCount(); ++i) skinned += model->GetMesh(i)->IsSkinned() ? 1 : 0;
        EXPECT_EQ(skinned, c.skinned);
        EXPECT_EQ(model->GetAnimationCount(), c.animations);
    }
    EXPECT_EQ(Load(Mgr(), "OV_GetNextToken"), nullptr);
    // A skin weight past the vertices damages only its mesh, which is left out.
    CModel* damaged = Load(Mgr(), "malformed_skinweights_oob.x");
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->GetMeshCount(), 0);
}

TEST_F(XModelCorpora, CubeFormsGiveTheSameModel) {
    CModel* text = Load(Mgr(), "test_cube_text.x");
    CModel* binary = Load(Mgr(), "test_cube_binary.x");
    CModel* compressed = Load(Mgr(), "test_cube_compressed.x");
    ASSERT_TRUE(text && binary && compressed);
    ExpectSameModel(*text, *binary);
    ExpectSameModel(*text, *compressed);
}

// Exporters write each set's first rotation key as the frame's own turn: with the loader's
// convention every animated frame of these files starts in its own pose.
TEST_F(XModelCorpora, FirstRotationKeysGiveTheFramesOwnTurns) {
    for (const char* name : {"BCN_Epileptic.X", "anim_test.x", "Testwuson.X"}) {
        SCOPED_TRACE(name);
        CModel* model = Load(Mgr(), name);
        ASSERT_NE(model, nullptr);
        model->UpdateFrames();
        int animated = 0;
        for (int32_t i = 0; i < model->GetFrameCount(); ++i) {
            CFrame* frame = model->GetFrame(i);
            if (!frame->GetAnimation() || frame->GetAnimation()->GetRotationKeyCount() == 0) continue;
            ++animated;
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= 3; ++c)
                    ASSERT_NEAR(frame->GetAnimatedMatrix().Get(r, c), frame->GetInitialMatrix().Get(r, c), 1e-4f)
                        << frame->GetName();
        }
        EXPECT_GE(animated, 4);
    }
}

}  // namespace
