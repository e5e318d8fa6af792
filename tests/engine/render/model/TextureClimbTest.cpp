// A model's texture name may climb with ".." anywhere inside the program folder, above the
// model's own first folder too; only a climb above the program folder is not opened, and the
// stage stays empty while the model loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/ModelCache.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/Texture.h"
#include "platform/files/GamePath.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/engine/render/model/ModelTestSupport.h"
#include "tests/engine/render/world/XModelTestSupport.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/support/TempFolder.h"

namespace {

struct ClimbCase {
    const char* model;    // the model file, from the program folder
    const char* name;     // stage 0's texture name
    const char* texture;  // the texture the stage takes; null for an empty stage
};

const ClimbCase kCases[] = {
    {"Data\\Unit\\m", "..\\..\\Common\\a.tga", "Common\\a.tga"},
    {"Model\\m", "..\\Texture\\a.tga", "Texture\\a.tga"},
    {"Data\\Unit\\m", "..\\Texture\\a.tga", "Data\\Texture\\a.tga"},
    {"Data\\Unit\\m", "..\\..\\Common\\..\\Data\\Texture\\a.tga", "Data\\Texture\\a.tga"},
    {"m", "Texture\\a.tga", "Texture\\a.tga"},
    // A leading separator joins the model's folder; with no folder it is a root name.
    {"Model\\m", "\\..\\Texture\\a.tga", "Texture\\a.tga"},
    {"m", "\\a.tga", nullptr},
    // Above the program folder: never opened, even where a file waits there.
    {"Data\\Unit\\m", "..\\..\\..\\a.tga", nullptr},
    {"Model\\m", "..\\..\\a.tga", nullptr},
    {"m", "..\\a.tga", nullptr},
    {"Data\\Unit\\m", "..\\..\\Common\\..\\..\\a.tga", nullptr},
};

class TextureClimbTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(folder.Path() / "Game");
        ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
        const std::string tga = imagefiles::MakeTga({2, 2, 2, 32, 0x08, std::vector<uint32_t>(4, 0xFF336699)});
        for (const char* file : {"Game/Common/a.tga", "Game/Texture/a.tga", "Game/Data/Texture/a.tga", "a.tga"})
            folder.Write(file, tga);
        for (const char* model : {"Game/Data/Unit", "Game/Model"}) std::filesystem::create_directories(folder.Path() / model);
    }
    void TearDown() override { platform::SetProgramFolder({}); }

    CModel* Load(const std::string& path) {
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "%s", path.c_str());
        desc.unique = 1;
        return f.context->GetModelMgr()->CreateModel(desc);
    }
    static void ExpectStage(CTexture* texture, const ClimbCase& c) {
        if (c.texture) {
            ASSERT_NE(texture, nullptr);
            EXPECT_STREQ(texture->GetName(), c.texture);
        } else {
            EXPECT_EQ(texture, nullptr);
        }
    }

    CTempFolder folder;
    ContextFixture f;
};

TEST_F(TextureClimbTest, EngineModelsOpenTexturesAnywhereInTheProgramFolder) {
    for (const ClimbCase& c : kCases) {
        SCOPED_TRACE(std::string(c.model) + " naming " + c.name);
        CModelCache image;
        model_test::FillSample(image, "NONE");
        CModelCache::Material& m = image.groups[0].levels[0].materials[0];
        model_test::SetText(m.textures[0], CModelCache::kTextureNameSize, c.name);
        const std::string path = std::string(c.model) + ".yxf";
        ASSERT_TRUE(image.Write(path.c_str()));
        CModel* model = Load(path);
        ASSERT_NE(model, nullptr);
        ExpectStage(model->GetMesh(0)->GetFirstMaterial()->GetTexture(0), c);
        model->Release();
    }
    EXPECT_FALSE(f.Logged("a.tga) エラー"));
}

TEST_F(TextureClimbTest, XFilesOpenTexturesAnywhereInTheProgramFolder) {
    const std::string walker = xmodel_test::kWalker;
    const std::string blue = "\"..\\outside.bmp\"";
    ASSERT_NE(walker.find(blue), std::string::npos);
    for (const ClimbCase& c : kCases) {
        SCOPED_TRACE(std::string(c.model) + " naming " + c.name);
        std::string text = walker;
        text.replace(text.find(blue), blue.size(), std::string("\"") + c.name + "\"");
        std::string file = std::string(c.model) + ".x";
        for (char& ch : file)
            if (ch == '\\') ch = '/';
        folder.Write("Game/" + file, text);
        CModel* model = Load(std::string(c.model) + ".x");
        ASSERT_NE(model, nullptr);
        CMaterial* red = model->GetMesh(1)->GetFirstMaterial();
        ASSERT_NE(red, nullptr);
        ExpectStage(static_cast<CMaterial*>(red->GetNext())->GetTexture(0), c);
        model->Release();
    }
    EXPECT_FALSE(f.Logged("a.tga) エラー"));
}

// A name that begins with a separator joins the model's folder as any other; only a model
// with no folder, at the top of the program folder, leaves it a root name, never opened.
TEST(TextureClimbPathTest, ALeadingSeparatorJoinsTheFolder) {
    const struct {
        const char* folder;
        const char* name;
        const char* path;  // empty: not opened
    } cases[] = {
        {"Data\\Model\\", "\\a.tga", "Data\\Model\\a.tga"},
        {"Data\\Model\\", "\\tex\\a.tga", "Data\\Model\\tex\\a.tga"},
        {"Data\\Model\\", "\\..\\a.tga", "Data\\a.tga"},
        {"Data\\Model\\", "\\..\\..\\..\\a.tga", ""},
        {"Model/", "\\a.tga", "Model\\a.tga"},
        {"Model\\", "a.tga", "Model\\a.tga"},
        {"Model\\", "C:\\a.tga", ""},
        {"", "\\a.tga", ""},
        {"", "/a.tga", ""},
        {"", "a.tga", "a.tga"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        std::string path = "unchanged";
        EXPECT_EQ(CModelCache::TexturePath(c.folder, c.name, path), *c.path != '\0');
        if (*c.path) {
            EXPECT_EQ(path, c.path);
        }
    }
}

// The image keeps every stored name; only one that can be opened gets a path.
TEST(TextureClimbPathTest, NamesAboveTheProgramFolderGetNoPath) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"..\\..\\etc\\passwd", "etc\\passwd"},
        {"a\\..\\..\\..\\b.tga", "b.tga"},
        {"..\\..\\..\\etc\\passwd", ""},
        {"a\\..\\..\\..\\..\\b.tga", ""},
        {"\\abs.tga", "Data\\Model\\abs.tga"},
        {"/abs.tga", "Data\\Model\\abs.tga"},
        {"C:\\x.tga", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CModelCache image;
        model_test::FillSample(image);
        model_test::SetText(image.groups[0].levels[0].materials[0].textures[2], 260, c.name);
        CModelCache back;
        ASSERT_TRUE(back.Parse(image.Serialize(), "Data\\Model\\"));
        const CModelCache::Material& m = back.groups[0].levels[0].materials[0];
        EXPECT_EQ(m.texturePaths[2], c.path);
        EXPECT_STREQ(m.textures[2], c.name);
        EXPECT_EQ(m.texturePaths[0], "Data\\Model\\tex\\a.tga");
    }
}

}  // namespace
