/*
 * Checks the binary model image: CModelCache holds frames, mesh groups with levels and materials,
 * and animation sets, and turns them into bytes and back. Most tests fill the same sample, alter
 * one part, and then compare the result or expect Parse to refuse it. Serialize and Parse work in
 * memory, while Write and Read use files under the program folder, which is global, so a test sets
 * it first and clears it at its end. The last test also loads a file into a live model and
 * captures it again.
 */
#include "engine/render/ModelCache.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/TextureAnim.h"
#include "platform/files/GamePath.h"
#include "tests/engine/render/model/ModelTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace model_test;

namespace {

// Builds the sample anew on each call; the results must be identical, since tests measure altered
// images against it.
std::string SampleBytes() {
    CModelCache image;
    FillSample(image);
    return image.Serialize();
}

// Writes in little-endian order, whatever the machine's own, over four bytes that must already
// exist.
void PutU32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = char(value >> (8 * i));
}

// Offset of the first level record's material count (header, frames, group count, group head,
// level name, skinned flag, distance).
constexpr size_t kFirstLevel = 12 + 2 * 346 + 4 + 8;

// A scroll of 0.01 u per time unit.
std::vector<uint32_t> Scroll() {
    std::vector<uint32_t> block(8, 0);
    // The float's bits go into word 4 unchanged; at time 50 they scroll by 0.01 * 50 = 0.5.
    block[4] = std::bit_cast<uint32_t>(0.01f);
    return block;
}

}  // namespace

TEST(ModelCacheTest, WriteReadWriteIsByteForByte) {
    std::string first = SampleBytes();
    CModelCache image;
    ASSERT_TRUE(image.Parse(first, ""));
    // Equal bytes show that Parse loses nothing Serialize writes; the checks below show that
    // values landed in the right members.
    EXPECT_EQ(image.Serialize(), first);
    ASSERT_EQ(image.frames.size(), 2u);
    EXPECT_EQ(image.frames[1].id, 351);
    EXPECT_EQ(image.frames[1].matrix.Get(4, 2), 5.0f);
    ASSERT_EQ(image.groups[0].levels.size(), 2u);
    EXPECT_EQ(image.groups[0].levels[0].materials[0].textureAnims[1].parameters.size(), 8u);
    ASSERT_EQ(image.animations[0].positionKeys.size(), 3u);
    EXPECT_EQ(image.animations[0].positionKeys[1].x, 10.0f);
}

TEST(ModelCacheTest, RecordSizesFollowTheVertexKinds) {
    CModelCache image;
    FillSample(image);
    size_t base = image.Serialize().size();
    // The first level stores 4 x 44 vertex bytes and 4 x 24 morph bytes; a bone-only level
    // stores 4 x 12 weights and no vertices.
    image.groups[0].levels[0] = MakeLevel(kBone, 50);
    std::string bones = image.Serialize();
    // The parts dropped come to 360 bytes and the weights add 48, so the file shrinks by 312.
    EXPECT_EQ(base - bones.size(), 4u * 44 + 4 * 24 + 11 * 4 + 8 * 4 + 3 * 4 - 4 * 12);
    CModelCache back;
    ASSERT_TRUE(back.Parse(bones, ""));
    EXPECT_EQ(back.groups[0].levels[0].boneWeights.size(), 48u);
    EXPECT_TRUE(back.groups[0].levels[0].vertices.empty());
}

TEST(ModelCacheTest, VersionOneLevelsEndAfterTheBox) {
    CModelCache image;
    FillSample(image);
    image.version = 1;
    std::string bytes = image.Serialize();
    // Each of the two levels loses 50 bytes, 100 in all. The version stays with the parsed image,
    // so it is written back as version 1 again.
    EXPECT_EQ(SampleBytes().size() - bytes.size(), 2u * (4 + 36 + 4 + 6));
    CModelCache back;
    ASSERT_TRUE(back.Parse(bytes, ""));
    EXPECT_TRUE(back.groups[0].levels[0].collisionVertices.empty());
    EXPECT_EQ(back.Serialize(), bytes);
}

TEST(ModelCacheTest, TextureNamesArePrefixedWithTheModelFolder) {
    CModelCache image;
    FillSample(image);
    SetText(image.groups[0].levels[1].materials[0].textures[0], 260, "..\\Shared\\.\\b.dds");
    std::string bytes = image.Serialize();
    CModelCache back;
    ASSERT_TRUE(back.Parse(bytes, "Data\\Model\\"));
    const CModelCache::Material& m = back.groups[0].levels[0].materials[0];
    EXPECT_EQ(m.texturePaths[0], "Data\\Model\\tex\\a.tga");
    EXPECT_STREQ(m.textures[1], "NONE");
    EXPECT_EQ(m.texturePaths[1], "");
    EXPECT_EQ(back.groups[0].levels[1].materials[0].texturePaths[0], "Data\\Shared\\b.dds");
    EXPECT_EQ(back.Serialize(), bytes);
}

TEST(ModelCacheTest, EveryTruncationIsRefused) {
    std::string bytes = SampleBytes();
    // Cuts the sample at each possible byte, so Parse has to check the remaining length before
    // every read. The full size is left out, as it is valid.
    for (size_t size = 0; size < bytes.size(); ++size) {
        CModelCache image;
        EXPECT_FALSE(image.Parse(std::string_view(bytes).substr(0, size), "")) << size;
    }
}

TEST(ModelCacheTest, DamagedCountsIndicesAndLinksAreRefused) {
    struct Case {
        const char* name;
        // Position of the 32-bit word to overwrite. After the 12-byte header come two 346-byte
        // frame records, each opening with parent, mesh and animation, so 12 + 346 + 4 is the
        // second frame's mesh index.
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"huge frame count", 8, 0xFFFFFFFF},
        {"parent past the frames", 12, 2},
        {"parent below -1", 12, uint32_t(-2)},
        {"frame links itself", 12, 0},
        {"mesh past the groups", 12 + 346 + 4, 1},
        {"animation past the sets", 12 + 346 + 8, 1},
        {"huge group count", 12 + 2 * 346, 0x40000000},
        {"huge level count", 12 + 2 * 346 + 8, 0x10000000},
        {"huge material count", kFirstLevel + 72, 0x01000000},
        {"subset past the indices", kFirstLevel + 76 + 1192, 5},
        {"huge texture animation count", kFirstLevel + 76 + 1200, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that exactly one word is wrong.
        std::string bytes = SampleBytes();
        PutU32(bytes, c.offset, c.value);
        CModelCache image;
        EXPECT_FALSE(image.Parse(bytes, "")) << c.name;
    }
}

TEST(ModelCacheTest, ParentLoopsAndBadVertexIndicesAreRefused) {
    CModelCache image;
    FillSample(image);
    // Both parent links are in range, so a range check alone would accept them; the loop shows
    // only when the parents are followed.
    image.frames[0].parent = 1;
    CModelCache back;
    EXPECT_FALSE(back.Parse(image.Serialize(), ""));

    // The sample is refilled before each new damage; otherwise the previous one could be what
    // Parse refuses.
    FillSample(image);
    image.groups[0].levels[1].indices[4] = 4;
    EXPECT_FALSE(back.Parse(image.Serialize(), ""));

    FillSample(image);
    image.groups[0].levels[0].collisionFaces[2] = 3;
    EXPECT_FALSE(back.Parse(image.Serialize(), ""));

    FillSample(image);
    // The count no longer matches the stored vertices, and multiplied by a 44-byte vertex it does
    // not fit in 32 bits.
    image.groups[0].levels[0].vertexCount = 0x7FFFFFFF;
    EXPECT_FALSE(back.Parse(image.Serialize(), ""));
}

TEST(ModelCacheTest, MergeJoinsEqualMaterialsAroundADifferentOne) {
    CModelCache image;
    FillSample(image);
    CModelCache::Level& level = image.groups[0].levels[1];
    level.indices = {0, 1, 2, 1, 2, 3, 2, 3, 0};
    // The first and third triangles share a material. Merging moves the third's indices up behind
    // the first's, so a.tga covers six indices from 0 and b.tga starts at 6 instead of 3.
    level.materials = {MakeMaterial("a.tga", 0, 1, 1.0f), MakeMaterial("b.tga", 3, 1, 1.0f),
                       MakeMaterial("a.tga", 6, 1, 1.0f)};
    EXPECT_TRUE(image.MergeMaterials());
    ASSERT_EQ(level.materials.size(), 2u);
    EXPECT_STREQ(level.materials[0].textures[0], "a.tga");
    EXPECT_EQ(level.materials[0].startIndex, 0u);
    EXPECT_EQ(level.materials[0].primitiveCount, 2u);
    EXPECT_EQ(level.materials[1].startIndex, 6u);
    EXPECT_EQ(level.indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 1, 2, 3}));

    // Different colours do not merge, and then nothing changes.
    level.materials = {MakeMaterial("a.tga", 3, 1, 1.0f), MakeMaterial("a.tga", 0, 1, 0.5f)};
    image.MergeMaterials();
    EXPECT_EQ(level.materials.size(), 2u);
    // Rebuilding the index list would have moved the first material's start to 0; the 3 shows that
    // the list was left alone.
    EXPECT_EQ(level.materials[0].startIndex, 3u);
}

TEST(ModelCacheTest, FilesWriteAndReadThroughGamePaths) {
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    CModelCache image;
    // An image that was never filled is not valid, and Write must refuse it before it creates a
    // file.
    EXPECT_FALSE(image.Write("never.yxf"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "never.yxf"));
    FillSample(image);
    std::filesystem::create_directories(folder.Path() / "Data" / "Model");
    ASSERT_TRUE(image.Write("Data\\Model\\a.yxf"));
    CModelCache back;
    ASSERT_TRUE(back.Read("Data\\Model\\a.yxf"));
    EXPECT_EQ(back.groups[0].levels[0].materials[0].texturePaths[0], "Data\\Model\\tex\\a.tga");
    EXPECT_EQ(back.modelValue, 77u);
    ASSERT_TRUE(back.Write("Data\\Model\\b.yxf"));
    EXPECT_EQ(CTempFolder::Read(folder.Path() / "Data" / "Model" / "b.yxf"),
              CTempFolder::Read(folder.Path() / "Data" / "Model" / "a.yxf"));
    // A failed read also ends the validity of what was read before: this image held a good model
    // until now.
    EXPECT_FALSE(back.Read("Data\\Model\\missing.yxf"));
    EXPECT_FALSE(back.IsValid());
    platform::SetProgramFolder({});
}

// Every texture-animation record of an engine model file becomes one texture animation of its
// type, type 0 included: the material's list keeps the records' order, the indices into it
// name the records they named in the file, and a capture writes the same records back.
TEST(ModelCacheTest, ATypeZeroAnimationIsLoadedCapturedAndWrittenBack) {
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    std::filesystem::create_directories(folder.Path() / "Data" / "Model");
    CModelCache image;
    FillSample(image, "NONE");
    std::vector<uint32_t> flipBook(11);
    // Distinct words, 100 to 110, so that a shifted or swapped parameter shows.
    for (uint32_t i = 0; i < flipBook.size(); ++i) flipBook[i] = 100 + i;
    const std::vector<CModelCache::TextureAnim> records = {{0, {}}, {2, Scroll()}, {0, {}}, {1, flipBook}, {7, {}}};
    image.groups[0].levels[0].materials[0].textureAnims = records;
    ASSERT_TRUE(image.Write("Data\\Model\\a.yxf"));

    CModelMgr models(nullptr);
    ModelDesc desc;
    std::snprintf(desc.name, sizeof desc.name, "Data\\Model\\a.yxf");
    // The files are compared byte for byte at the end, stored model value included, so the model
    // has to carry the same one.
    desc.userValue = image.modelValue;
    CModel* model = models.CreateModel(desc);
    ASSERT_NE(model, nullptr);
    CMaterial* material = model->GetMesh(0)->GetFirstMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->GetTextureAnimCount(), records.size());
    size_t index = 0;
    for (CRefObject* o = material->GetFirstTextureAnim(); o; o = o->GetNext(), ++index) {
        const auto* anim = static_cast<const CTextureAnim*>(o);
        SCOPED_TRACE(index);
        EXPECT_EQ(anim->GetType(), records[index].type);
        // GetParameterSize counts bytes, so dividing by 4 gives the number of words.
        EXPECT_EQ(std::vector<uint32_t>(anim->GetParameters(), anim->GetParameters() + anim->GetParameterSize() / 4),
                  records[index].parameters);
    }
    // Index 1 is the scroll, whatever comes before it; a type-0 animation gives (0, 0).
    float uv[2] = {-1.0f, -1.0f};
    material->EvaluateTextureAnim(1, 50, uv);
    EXPECT_FLOAT_EQ(uv[0], 0.5f);
    EXPECT_FLOAT_EQ(uv[1], 0.0f);
    // uv still holds the scroll's 0.5, so a zero now proves that the type-0 animation writes its
    // result instead of leaving the output alone.
    material->EvaluateTextureAnim(0, 50, uv);
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 0.0f);

    CModelCache captured;
    ASSERT_TRUE(captured.Capture(model));
    EXPECT_EQ(captured.groups[0].levels[0].materials[0].textureAnims.size(), records.size());
    ASSERT_TRUE(captured.Write("Data\\Model\\b.yxf"));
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
