// A texture name in an engine model file or a .X file that cannot be opened leaves its stage
// empty and the model loads: a name that names nothing, one that climbs above the program
// folder (never opened, even where a file waits there), and a file that is missing. Names that
// stay inside the data folder, ".." and all, load their textures, also those that begin with a
// separator, which join the model's folder as any other.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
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

using namespace model_test;
using imagefiles::MakeTga;

namespace {

class ModelTextureNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(folder.Path());
        ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
        const std::string tga = MakeTga({2, 2, 2, 32, 0x08, std::vector<uint32_t>(4, 0xFF336699)});
        for (const char* file : {"Data/Model/tex/a.tga", "Data/Shared/b.tga", "Data/Other.tga", "Other.tga"})
            folder.Write(file, tga);
    }
    void TearDown() override { platform::SetProgramFolder({}); }

    // The sample model with stage 0 of its first material named `name` and stage 1 holding
    // an ordinary texture, written to Data\Model\<file>.
    std::string WriteModel(const char* file, const char* name) {
        CModelCache image;
        FillSample(image);
        CModelCache::Material& m = image.groups[0].levels[0].materials[0];
        SetText(m.textures[0], CModelCache::kTextureNameSize, name);
        SetText(m.textures[1], CModelCache::kTextureNameSize, "tex\\a.tga");
        m.blendTypes[1] = 1;
        std::string path = std::string("Data\\Model\\") + file;
        EXPECT_TRUE(image.Write(path.c_str()));
        return path;
    }

    CTempFolder folder;
    ContextFixture f;
};

TEST_F(ModelTextureNameTest, NamesThatCannotBeOpenedLeaveTheirStageEmpty) {
    struct Case {
        const char* name;
        const char* texture;  // the texture the stage takes; null for an empty stage
    } cases[] = {
        // Not opened: the model loads with the stage empty.
        {"", nullptr},
        {"..\\..\\..\\Other.tga", nullptr},
        {"C:\\Other.tga", nullptr},
        {"tex\\missing.tga", nullptr},
        // Inside the data folder: the texture loads.
        {"tex\\a.tga", "Data\\Model\\tex\\a.tga"},
        {"..\\Shared\\b.tga", "Data\\Shared\\b.tga"},
        {"..\\Other.tga", "Data\\Other.tga"},
        {"tex\\..\\..\\Shared\\.\\b.tga", "Data\\Shared\\b.tga"},
        // A leading separator joins the model's folder too.
        {"\\tex\\a.tga", "Data\\Model\\tex\\a.tga"},
        {"\\..\\Other.tga", "Data\\Other.tga"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("name \"") + c.name + "\"");
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "%s", WriteModel((std::to_string(index++) + ".yxf").c_str(), c.name).c_str());
        desc.unique = 1;
        CModel* model = f.context->GetModelMgr()->CreateModel(desc);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetFrameCount(), 2);
        CMaterial* material = model->GetMesh(0)->GetFirstMaterial();
        ASSERT_NE(material, nullptr);
        CTexture* stage0 = material->GetTexture(0);
        if (c.texture) {
            ASSERT_NE(stage0, nullptr);
            EXPECT_STREQ(stage0->GetName(), c.texture);
        } else {
            EXPECT_EQ(stage0, nullptr);
            EXPECT_EQ(material->GetBlendType(0), 0u);
        }
        // The other stages load as they would beside any name.
        ASSERT_NE(material->GetTexture(1), nullptr);
        EXPECT_STREQ(material->GetTexture(1)->GetName(), "Data\\Model\\tex\\a.tga");
        EXPECT_EQ(material->GetBlendType(1), 1u);
        EXPECT_EQ(material->GetTexture(2), nullptr);
        model->Release();
    }
    // The file above the program folder was never asked for.
    EXPECT_FALSE(f.Logged("Other.tga) エラー"));
    for (const std::string& line : f.log) EXPECT_EQ(line.find("\\..\\"), std::string::npos) << line;
}

// The same names as a .X file's texture file name, for the material Blue of the walker.
TEST_F(ModelTextureNameTest, XFileTextureNamesFollowTheSameRule) {
    struct Case {
        const char* name;
        const char* texture;
    } cases[] = {
        {"", nullptr},
        {"..\\..\\..\\Other.tga", nullptr},
        {"C:\\Other.tga", nullptr},
        {"tex\\missing.tga", nullptr},
        {"tex\\a.tga", "Data\\Model\\tex\\a.tga"},
        {"..\\Shared\\b.tga", "Data\\Shared\\b.tga"},
        {"..\\Other.tga", "Data\\Other.tga"},
        {"tex/../../Shared/b.tga", "Data\\Shared\\b.tga"},
        {"\\tex\\a.tga", "Data\\Model\\tex\\a.tga"},
    };
    const std::string walker = xmodel_test::kWalker;
    const std::string blue = "\"..\\outside.bmp\"";
    ASSERT_NE(walker.find(blue), std::string::npos);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("name \"") + c.name + "\"");
        std::string text = walker;
        std::string quoted = std::string("\"") + c.name + "\"";
        // The .X text form doubles nothing: a backslash stands for itself.
        text.replace(text.find(blue), blue.size(), quoted);
        const std::string file = "w" + std::to_string(index++) + ".x";
        folder.Write("Data/Model/" + file, text);
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "Data\\Model\\%s", file.c_str());
        desc.unique = 1;
        CModel* model = f.context->GetModelMgr()->CreateModel(desc);
        ASSERT_NE(model, nullptr);
        CMaterial* red = model->GetMesh(1)->GetFirstMaterial();
        ASSERT_NE(red, nullptr);
        CTexture* texture = static_cast<CMaterial*>(red->GetNext())->GetTexture(0);
        if (c.texture) {
            ASSERT_NE(texture, nullptr);
            EXPECT_STREQ(texture->GetName(), c.texture);
        } else {
            EXPECT_EQ(texture, nullptr);
        }
        model->Release();
    }
    EXPECT_FALSE(f.Logged("Other.tga) エラー"));
}

// A model named through ".." finds its textures beside the folder the path comes to.
TEST_F(ModelTextureNameTest, AModelPathThatClimbsFindsItsTexturesWhereItLies) {
    WriteModel("m.yxf", "..\\Shared\\b.tga");
    ModelDesc desc;
    std::snprintf(desc.name, sizeof desc.name, "Data\\Shared\\..\\Model\\m.yxf");
    desc.unique = 1;
    CModel* model = f.context->GetModelMgr()->CreateModel(desc);
    ASSERT_NE(model, nullptr);
    CMaterial* material = model->GetMesh(0)->GetFirstMaterial();
    ASSERT_NE(material->GetTexture(0), nullptr);
    EXPECT_STREQ(material->GetTexture(0)->GetName(), "Data\\Shared\\b.tga");
    ASSERT_NE(material->GetTexture(1), nullptr);
    EXPECT_STREQ(material->GetTexture(1)->GetName(), "Data\\Model\\tex\\a.tga");
    model->Release();
}

// The image keeps the stored name, so reading and writing a model gives back its bytes.
TEST_F(ModelTextureNameTest, AStageNotOpenedKeepsItsStoredName) {
    for (const char* name : {"", "..\\..\\..\\Other.tga"}) {
        SCOPED_TRACE(name);
        const std::string path = WriteModel("kept.yxf", name);
        CModelCache image;
        ASSERT_TRUE(image.Read(path.c_str()));
        const CModelCache::Material& m = image.groups[0].levels[0].materials[0];
        EXPECT_STREQ(m.textures[0], name);
        EXPECT_EQ(m.texturePaths[0], "");
        EXPECT_EQ(m.texturePaths[1], "Data\\Model\\tex\\a.tga");
        ASSERT_TRUE(image.Write("Data\\Model\\back.yxf"));
        EXPECT_TRUE(CTempFolder::Read(folder.Path() / "Data" / "Model" / "back.yxf") ==
                    CTempFolder::Read(folder.Path() / "Data" / "Model" / "kept.yxf"));
    }
}

}  // namespace
