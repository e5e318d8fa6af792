// Every texture-animation record of an engine model file becomes one texture animation of its
// type, type 0 included: the material's list keeps the records' order, the indices into it
// name the records they named in the file, and a capture writes the same records back.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/ModelCache.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/TextureAnim.h"
#include "platform/files/GamePath.h"
#include "tests/engine/render/model/ModelTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace model_test;

namespace {

// A scroll of 0.01 u per time unit.
std::vector<uint32_t> Scroll() {
    // Eight words, zero but for one. The parameters are compared further down as raw 32-bit words,
    // so the block holds words and not floats.
    std::vector<uint32_t> block(8, 0);
    // The float goes in by its bit pattern. A plain conversion to an integer would turn 0.01 into
    // 0 and leave no scroll.
    block[4] = std::bit_cast<uint32_t>(0.01f);
    return block;
}

// Writes a file, loads it as a model, checks the live animations, then captures the model into a
// second file and reads that back.
TEST(TextureAnimKindsMendTest, ATypeZeroAnimationIsLoadedCapturedAndWrittenBack) {
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    // The relative paths below are taken from the program folder, and the directories are made
    // before the first Write into them.
    std::filesystem::create_directories(folder.Path() / "Data" / "Model");
    CModelCache image;
    FillSample(image, "NONE");
    std::vector<uint32_t> flipBook(11);
    // The words 100 to 110 all differ, so a lost or shifted parameter shows in the comparison.
    for (uint32_t i = 0; i < flipBook.size(); ++i) flipBook[i] = 100 + i;
    // Type 0 stands first and again in the middle. A loader that skipped such records would move
    // the scroll from index 1 to 0 and the flip book from 3 to 1.
    const std::vector<CModelCache::TextureAnim> records = {{0, {}}, {2, Scroll()}, {0, {}}, {1, flipBook}, {7, {}}};
    image.groups[0].levels[0].materials[0].textureAnims = records;
    ASSERT_TRUE(image.Write("Data\\Model\\a.yxf"));

    CModelMgr models(nullptr);
    ModelDesc desc;
    std::snprintf(desc.name, sizeof desc.name, "Data\\Model\\a.yxf");
    desc.userValue = image.modelValue;
    CModel* model = models.CreateModel(desc);
    ASSERT_NE(model, nullptr);
    CMaterial* material = model->GetMesh(0)->GetFirstMaterial();
    ASSERT_NE(material, nullptr);
    // The loop below indexes records by list position, so a longer list must end the test here.
    ASSERT_EQ(material->GetTextureAnimCount(), records.size());
    size_t index = 0;
    for (CRefObject* o = material->GetFirstTextureAnim(); o; o = o->GetNext(), ++index) {
        const auto* anim = static_cast<const CTextureAnim*>(o);
        SCOPED_TRACE(index);
        EXPECT_EQ(anim->GetType(), records[index].type);
        // The size is in bytes: the eleven words of the flip book give 44, and 44 / 4 is the end
        // of the range.
        EXPECT_EQ(std::vector<uint32_t>(anim->GetParameters(), anim->GetParameters() + anim->GetParameterSize() / 4),
                  records[index].parameters);
    }
    // Index 1 is the scroll, whatever comes before it; a type-0 animation gives (0, 0).
    float uv[2] = {-1.0f, -1.0f};
    // 50 time units at 0.01 give u = 0.5. The -1 put in beforehand would show an output that was
    // never written.
    material->EvaluateTextureAnim(1, 50, uv);
    EXPECT_FLOAT_EQ(uv[0], 0.5f);
    EXPECT_FLOAT_EQ(uv[1], 0.0f);
    // uv still holds the scroll's 0.5, so a u of 0 proves that type 0 writes its result.
    material->EvaluateTextureAnim(0, 50, uv);
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 0.0f);

    CModelCache captured;
    ASSERT_TRUE(captured.Capture(model));
    EXPECT_EQ(captured.groups[0].levels[0].materials[0].textureAnims.size(), records.size());
    ASSERT_TRUE(captured.Write("Data\\Model\\b.yxf"));
    // Comparing inside EXPECT_TRUE keeps the contents of both files out of a failure message.
    EXPECT_TRUE(CTempFolder::Read(folder.Path() / "Data" / "Model" / "b.yxf") ==
                CTempFolder::Read(folder.Path() / "Data" / "Model" / "a.yxf"))
        << "the written-back file differs from the loaded one";
    CModelCache reread;
    ASSERT_TRUE(reread.Read("Data\\Model\\b.yxf"));
    ASSERT_EQ(reread.groups[0].levels[0].materials[0].textureAnims.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(reread.groups[0].levels[0].materials[0].textureAnims[i].type, records[i].type) << i;
        EXPECT_EQ(reread.groups[0].levels[0].materials[0].textureAnims[i].parameters, records[i].parameters) << i;
    }
    model->Release();
    platform::SetProgramFolder({});
}

}  // namespace
