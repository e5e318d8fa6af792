/*
 * Turns shader keys into vertex programs and checks the joined source text, the vertex declaration
 * and whether the result assembles. A key's flags choose one text fragment each for transform,
 * colour, texture and fog, joined in that order, and the tests compare mostly the ends of the
 * text, where the choices show. The source is held in code page 932, so it is converted before it
 * meets the UTF-8 literals here but compared as it is with the shader_text fragments. The last
 * tests call the assembler directly and load a program from a file.
 */
#include <gtest/gtest.h>

#include <string>

#include "../context/ContextFixture.h"
#include "tests/support/TempFolder.h"
#include "engine/render/ShaderKey.h"
#include "engine/render/ShaderMgr.h"
#include "engine/render/VertexShader.h"
#include "engine/render/VertexShaderText.h"
#include "platform/d3dx/ShaderAssembler.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/VertexDeclaration.h"

using namespace gfx;

namespace {

class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc())); }
    void TearDown() override {
        if (shader) shader->Release();
    }
    // Releases the shader of the previous call, so a pointer from an earlier call must not be used
    // again. The check is an EXPECT because ASSERT macros can't be used in a function that returns
    // a value.
    CVertexShader* Built(const ShaderKey& key) {
        if (shader) shader->Release();
        shader = f.context->GetShaderMgr()->CreateShader();
        EXPECT_TRUE(shader->Build(&key));
        return shader;
    }
    size_t DeclarationLength() const {
        return shader->GetDeclaration() ? shader->GetDeclaration()->GetElements().size() : 0;
    }

    ContextFixture f;
    CVertexShader* shader = nullptr;
};

// Only lighting is cleared by hand; the other flags rely on the defaults of ShaderKey. Tests then
// set just the flags they are about.
ShaderKey Clear() {
    ShaderKey key;
    key.lighting = 0;
    return key;
}

// The whole program for a key with every flag clear, as the engine stores it.
const char* const kPlainProgram =
    "vs_1_0\n\ndcl_position\t\tv0\ndcl_normal\t\t\tv1\ndcl_color\t\t\tv6\ndcl_texcoord0\t\tv7\ndcl_texcoord1\t\tv8\n\n"
    ";--------------------------------------------------------------------------\n"
    "; 座標変換\n"
    ";--------------------------------------------------------------------------\n"
    "mov\tr0,\t\t\tv0\nm4x4\tr1,\t\t\tr0,\t\t\tc[17]\nmov\tr2,\t\t\tv1\n\nmov\toPos,\t\tr1\n"
    ";--------------------------------------------------------------------------\n"
    "; 頂点カラー\n"
    ";--------------------------------------------------------------------------\n"
    "mul\toD0.rgba,\tv6.rgba,\tc[8].rgba\t\t; diffuse\n"
    ";--------------------------------------------------------------------------\n"
    "; テクスチャ\n"
    ";--------------------------------------------------------------------------\n"
    "mov\toT0.xy,\t\tv7.xy\nmov\toT1.xy,\t\tv8.xy\n";

// Scales the summed light by the diffuse colour and caps it at c[15].z, the same constant that
// supplies alpha 1.0.
const char* const kLightingTail =
    "mad\tr4.rgb,\t\tr3.www,\t\tc[7].rgb,\t\tr4.rgb\n\n"
    "mov\tr4.a,\t\tc[15].z\t\t\t\t\t\t; alpha = 1.0\n"
    "mul\tr4.rgba,\tr4.rgba,\tc[8].rgba\t\t; diffuse\n\n"
    "min\toD0.rgba,\tr4.rgba,\tc[15].zzzz\t\t; if ( r2 > 1 ) r2 = 1\n";

const char* const kFogFragment =
    ";--------------------------------------------------------------------------\n"
    "; フォグ\n"
    ";--------------------------------------------------------------------------\n"
    "dp4\tr9.x,\t\tr0,\t\t\tc[10]\n"
    "mad\toFog.x,\t\tr9.x,\t\tc[16].z,\tc[16].w\n";

// The length test must come first: with a longer tail the unsigned subtraction would wrap and
// compare would throw.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(ShaderTest, PlainKeyGivesThePlainProgramAndGeneralDeclaration) {
    Built(Clear());
    EXPECT_EQ(platform::Cp932ToUtf8(shader->GetSource()), kPlainProgram);
    // One element for each of the five dcl lines in the plain program.
    EXPECT_EQ(DeclarationLength(), 5u);
    EXPECT_NE(shader->GetShader(), nullptr);
    EXPECT_FALSE(shader->GetCode().empty());
}

TEST_F(ShaderTest, LightingAndFogEndWithTheFogFragment) {
    ShaderKey key = Clear();
    key.lighting = 1;
    key.fog = 1;
    std::string text = platform::Cp932ToUtf8(Built(key)->GetSource());
    EXPECT_TRUE(EndsWith(text, kFogFragment));
    // Cuts the fog fragment off so that the next check can show the texture fragment directly
    // before it.
    std::string withoutFog = text.substr(0, text.size() - std::string(kFogFragment).size());
    std::string plainTexture = "; テクスチャ\n;--------------------------------------------------------------------------\n"
                               "mov\toT0.xy,\t\tv7.xy\nmov\toT1.xy,\t\tv8.xy\n";
    EXPECT_TRUE(EndsWith(withoutFog, plainTexture));
    // The banner dashes added to the tail show that the lighting part ends there and the next
    // fragment follows at once.
    EXPECT_NE(text.find(std::string(kLightingTail) + ";-----"), std::string::npos);
    EXPECT_NE(text.find("dp3\tr3.x,\t\tr2.xyz,\t\tc[0].xyz\t\t; r3.x = normal dot c[0]\n"), std::string::npos);
}

TEST_F(ShaderTest, ToonOnStageOneKeepsStageZeroCoordinates) {
    ShaderKey key = Clear();
    key.lighting = 1;
    key.toon = 1;
    key.toonStage = 1;
    std::string text = Built(key)->GetSource();
    // Toon takes the white colour fragment although lighting is on. The order is colour, effect,
    // then the fragment that writes the effect to its stage.
    std::string expectedTail = std::string(shader_text::ColourWhite()) + shader_text::EffectToon() +
                               shader_text::EffectToStage1();
    EXPECT_TRUE(EndsWith(text, expectedTail));
    // Stage 0 still gets the mesh's own coordinates from v7, and only stage 1 takes the effect's
    // result from r11.
    EXPECT_TRUE(EndsWith(platform::Cp932ToUtf8(text), "mov\toT0.xy,\t\tv7.xy\nmov\toT1.xy,\t\tr11.xy\n"));
}

TEST_F(ShaderTest, BoneAndMorphUseTheMorphTransformAndBothDeclarations) {
    // Morph decides the transform whenever it is set, with or without bones. The declaration grows
    // by two elements for each flag: 5 + 2 + 2 = 9 for both.
    struct Case {
        uint8_t bone, morph;
        const char* transform;
        size_t elements;
    } cases[] = {{1, 1, shader_text::TransformMorph(), 9},
                 {1, 0, shader_text::TransformBones(), 7},
                 {0, 1, shader_text::TransformMorph(), 7},
                 {0, 0, shader_text::TransformPlain(), 5}};
    for (const Case& c : cases) {
        ShaderKey key = Clear();
        key.bone = c.bone;
        key.morph = c.morph;
        std::string text = Built(key)->GetSource();
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(text.rfind(c.transform, 0), 0u) << int(c.bone) << int(c.morph);
        EXPECT_EQ(DeclarationLength(), c.elements) << int(c.bone) << int(c.morph);
    }
    ShaderKey both = Clear();
    both.bone = both.morph = 1;
    // The loop ended on the plain key, so the shader with both flags has to be built again before
    // its elements are read.
    Built(both);
    const auto& elements = shader->GetDeclaration()->GetElements();
    EXPECT_EQ(elements[3].Usage, D3DDECLUSAGE_BLENDINDICES);
    // Offset 36 is where the bone vertex buffer holds its second copy of the indices. The morph
    // data comes from stream 1.
    EXPECT_EQ(elements[3].Offset, 36);
    EXPECT_EQ(elements[8].Stream, 1);
    EXPECT_EQ(elements[8].Usage, D3DDECLUSAGE_NORMAL);
}

TEST_F(ShaderTest, ColourAndEffectChoiceOrder) {
    struct Case {
        const char* name;
        ShaderKey key;
        const char* colour;
        // A std::string and not a pointer, so that the plus in the check below joins it to the
        // colour fragment.
        std::string texture;
    };
    ShaderKey stealth = Clear(), sphere = Clear(), sphereLit = Clear(), shadow = Clear(), anim = Clear();
    stealth.stealth = stealth.lighting = 1;
    sphere.sphereMap = 1;
    sphere.sphereMapStage = 1;
    sphereLit = sphere;
    sphereLit.lighting = 1;
    shadow.shadowMap = 1;
    anim.textureAnim = 1;
    // Stealth gives white even with lighting on. A sphere map gives white only when unlit and the
    // light colours when lit, while shadow map and animation leave the unlit vertex colour alone.
    const Case cases[] = {
        {"stealth", stealth, shader_text::ColourWhite(),
         std::string(shader_text::EffectStealth()) + shader_text::EffectToStage0()},
        {"sphere", sphere, shader_text::ColourWhite(),
         std::string(shader_text::EffectSphereMap()) + shader_text::EffectToStage1()},
        {"sphere lit", sphereLit, shader_text::ColourLights(),
         std::string(shader_text::EffectSphereMap()) + shader_text::EffectToStage1()},
        {"shadow map", shadow, shader_text::ColourVertex(),
         std::string(shader_text::EffectShadowMap()) + shader_text::EffectToStage0()},
        {"animated", anim, shader_text::ColourVertex(), shader_text::TextureAnimated()},
    };
    for (const Case& c : cases) {
        std::string text = Built(c.key)->GetSource();
        EXPECT_TRUE(EndsWith(text, c.colour + c.texture)) << c.name;
    }
}

TEST_F(ShaderTest, FragmentCopiesCheckTheBuffer) {
    shader = f.context->GetShaderMgr()->CreateShader();
    ShaderKey key = Clear();
    char buffer[64];
    std::fill(buffer, buffer + sizeof buffer, 'x');
    // Fog is off in this key, so its fragment is empty. That still succeeds and clears the buffer
    // to its last byte.
    EXPECT_TRUE(shader->GetBaseFogShader(buffer, sizeof buffer, &key));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[63], '\0');
    std::fill(buffer, buffer + sizeof buffer, 'x');
    // The transform fragment does not fit in 64 bytes. The call fails as a whole, leaving the
    // buffer's x in place and no cut-off text.
    EXPECT_FALSE(shader->GetBaseTransformShader(buffer, sizeof buffer, &key));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(f.Logged("CVertexShader::GetBaseTransformShader バッファオーバー　エラー"));
}

TEST_F(ShaderTest, SimpleProgramsForPrelitMeshes) {
    shader = f.context->GetShaderMgr()->CreateShader();
    ShaderKey key = Clear();
    ASSERT_TRUE(shader->BuildSimple(&key));
    EXPECT_EQ(shader->GetSource(), shader_text::SimpleProgram());
    EXPECT_EQ(DeclarationLength(), 4u);
    key.shadowMap = 1;
    // Builds a second time on the same shader, so the new program must replace the first one.
    ASSERT_TRUE(shader->BuildSimple(&key));
    std::string text = platform::Cp932ToUtf8(shader->GetSource());
    EXPECT_TRUE(EndsWith(text, "dp4\tr9.x,\t\tv0,\t\t\tc[10]\nmad\toFog.x,\t\tr9.x,\t\tc[16].z,\tc[16].w\n"));
    EXPECT_NE(text.find("add\toT1.xy,\t\tr10.xy,\t\tc[15].xx"), std::string::npos);
}

// Every combination of flags and stages joins into a program the assembler accepts.
TEST_F(ShaderTest, EveryKeyAssembles) {
    for (uint32_t bits = 0; bits < (1u << 9); ++bits) {
        ShaderKey key;
        // Walks nine flags as consecutive bytes from bone on. A flag added to or moved within the
        // key means changing this loop and the count of 1 << 9 = 512 keys.
        uint8_t* flags = &key.bone;
        for (int i = 0; i < 9; ++i) flags[i] = uint8_t((bits >> i) & 1);
        // The three stages share bit 0 with the first flag, so they are all 0 for even numbers and
        // all 1 for odd ones.
        key.toonStage = key.sphereMapStage = key.shadowMapStage = bits & 1;
        // The number printed gives the key back: 5 has bits 0 and 2, so flags[0] and flags[2] are
        // set and every stage is 1.
        ASSERT_TRUE(Built(key)->GetShader() != nullptr) << bits;
    }
}

TEST(ShaderAssembler, RefusesWhatVsOneOneDoesNotKnow) {
    std::vector<uint32_t> code;
    std::string errors;
    EXPECT_TRUE(d3dx::AssembleShader("vs_1_1\ndcl_position v0\nmov oPos, v0 ; comment\n", &code, &errors));
    // The assembled code begins with the characters of the version line itself.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(code.data())).substr(0, 6), "vs_1_1");
    // In turn: no text, no version line, an unknown instruction, mad with one operand too few, and
    // a declaration after the first instruction.
    const char* bad[] = {"", "mov oPos, v0\n", "vs_1_1\nfoo r0, v0\n", "vs_1_1\nmad r0, v0, c0\n",
                         "vs_1_1\nmov oPos, v0\ndcl_normal v1\n"};
    for (const char* text : bad) {
        EXPECT_FALSE(d3dx::AssembleShader(text, &code, &errors)) << text;
        // The successful call above filled code, so a refusal has to empty it.
        EXPECT_TRUE(code.empty());
        EXPECT_FALSE(errors.empty());
    }
}

}  // namespace

// A shader file is assembled whatever its comments make its length, up to the cap a .X body
// has; a longer one is refused by its size.
TEST(ShaderFileTest, ReadWholeUpToTheCap) {
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    ContextFixture f;
    ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
    const std::string program = shader_text::SimpleProgram();
    const std::string line = "; a comment line such as a writer leaves between the instructions\n";
    const struct {
        // The sizes are the program alone, one byte over 1 MiB, and one byte over 64 MiB, which is
        // refused.
        size_t bytes;
        bool created;
    } cases[] = {{program.size(), true}, {(size_t(1) << 20) + 1, true}, {(size_t(64) << 20) + 1, false}};
    for (const auto& c : cases) {
        std::string text;
        text.reserve(c.bytes);
        while (text.size() + line.size() <= c.bytes - program.size()) text += line;
        // Fills what is left, less than one comment line, with spaces so that the file has exactly
        // the wanted size. For the first case the padding is zero bytes long.
        text.append(c.bytes - program.size() - text.size(), ' ');
        text += program;
        ASSERT_EQ(text.size(), c.bytes);
        folder.Write("Shader.vsh", text);
        CVertexShader* shader = f.context->GetShaderMgr()->CreateShader();
        EXPECT_EQ(shader->CreateFromFile("Shader.vsh", 0), c.created) << c.bytes;
        EXPECT_EQ(shader->GetShader() != nullptr, c.created) << c.bytes;
        shader->Release();
    }
    // The program folder is set outside the context and would carry over into later tests.
    platform::SetProgramFolder({});
}
