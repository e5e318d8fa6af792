// What reading a .X file costs is bounded by its tokens, counted before any is stored: a run
// of separators is one token, so sixty-four megabytes of ';' (a hundred kilobytes compressed)
// cost one; a body of one-byte tokens one more than the token list may hold is refused without
// a token list; a body whose values each carry a separator fills the list to its edge and is
// read; a model's mesh of the largest size the loaders read loads, and so does one of values
// of one digit, the densest a mesh is written, plain or compressed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/d3dx/XFile.h"
#include "platform/d3dx/XFileTokens.h"
#include "tests/platform/d3dx/XFileForms.h"

namespace {

using xfileforms::Compressed;
using xfileforms::DenseMesh;

constexpr size_t kMaxTokens = d3dx::XFileTokenizer::kMaxTokenListBytes / sizeof(d3dx::XToken);

bool Tokenize(const std::string& file, d3dx::XTokenList* tokens) {
    return d3dx::XFileTokenizer::Tokenize(reinterpret_cast<const uint8_t*>(file.data()), file.size(), tokens);
}

// A mesh as modelling tools write it, filling most of the largest body the loaders read.
std::string LargeMesh(size_t* vertexCount) {
    const size_t vertices = 700000, faces = 2 * vertices - 4;
    std::string text = "xof 0303txt 0032\nMesh Ground {\n " + std::to_string(vertices) + ";\n";
    char line[96];
    for (size_t i = 0; i < vertices; ++i) {
        std::snprintf(line, sizeof line, " %.6f;%.6f;%.6f;%c\n", double(i % 1000) * 1.5, -double(i % 37) * 0.25,
                      double(i / 1000) * 1.5, i + 1 < vertices ? ',' : ';');
        text += line;
    }
    text += " " + std::to_string(faces) + ";\n";
    for (size_t f = 0; f < faces; ++f) {
        const size_t a = f / 2;
        std::snprintf(line, sizeof line, " 3;%zu,%zu,%zu;%c\n", a, a + 1, a + 2, f + 1 < faces ? ',' : ';');
        text += line;
    }
    text += "}\n";
    *vertexCount = vertices;
    return text;
}

TEST(XFileTokenMemoryTest, ABodyOfSeparatorsOfTheLargestSizeIsOneToken) {
    const std::string compressed =
        Compressed("xof 0303txt 0032" + std::string(d3dx::XFileTokenizer::kMaxBodyBytes, ';'));
    EXPECT_LT(compressed.size(), 128u * 1024) << "a small file";
    d3dx::XTokenList tokens;
    ASSERT_TRUE(Tokenize(compressed, &tokens));
    EXPECT_EQ(tokens.Tokens().size(), 1u);
    EXPECT_EQ(tokens.Tokens().capacity(), 1u);
    d3dx::XFileScene scene;
    EXPECT_TRUE(d3dx::ReadXFile(compressed.data(), compressed.size(), &scene));
    EXPECT_TRUE(scene.meshes.empty() && scene.frames.empty()) << "a file holding no object";
}

TEST(XFileTokenMemoryTest, ABodyOfOneByteTokensIsRefusedBeforeItsTokensAreStored) {
    const std::string plain = "xof 0303txt 0032" + std::string(kMaxTokens + 1, '{');
    const std::string compressed = Compressed(plain);
    EXPECT_LT(compressed.size(), 128u * 1024) << "a small file";
    for (const std::string* file : {&compressed, &plain}) {
        SCOPED_TRACE(file == &plain ? "plain" : "compressed");
        d3dx::XTokenList tokens;
        EXPECT_FALSE(Tokenize(*file, &tokens));
        EXPECT_EQ(tokens.Tokens().capacity(), 0u) << "no token list was made";
    }
    d3dx::XFileScene scene;
    EXPECT_FALSE(d3dx::ReadXFile(compressed.data(), compressed.size(), &scene));
}

// Values of one digit, each with its separator: the densest a model's data is written.
TEST(XFileTokenMemoryTest, ValuesEachWithASeparatorFillTheTokenListToItsEdge) {
    std::string values = "1;";
    while (values.size() < kMaxTokens) values += values;
    const std::string file = "xof 0303txt 0032" + values.substr(0, kMaxTokens);
    d3dx::XTokenList tokens;
    ASSERT_TRUE(Tokenize(file, &tokens));
    ASSERT_EQ(tokens.Tokens().size(), kMaxTokens);
    EXPECT_EQ(tokens.Tokens().back().kind, d3dx::XTokenKind::Separator);
    EXPECT_EQ(tokens.Number(tokens.Tokens()[kMaxTokens - 2]), 1.0);
}

TEST(XFileTokenMemoryTest, AMeshOfTheLargestSizeLoads) {
    size_t vertices = 0;
    const std::string plain = LargeMesh(&vertices);
    EXPECT_GT(plain.size(), size_t(56) << 20);
    EXPECT_LE(plain.size() - 16, d3dx::XFileTokenizer::kMaxBodyBytes);
    d3dx::XFileScene scene;
    ASSERT_TRUE(d3dx::ReadXFile(plain.data(), plain.size(), &scene));
    ASSERT_EQ(scene.meshes.size(), 1u);
    EXPECT_EQ(scene.meshes[0].name, "Ground");
    EXPECT_EQ(scene.meshes[0].positions.size(), vertices);
    EXPECT_EQ(scene.meshes[0].triangles.size(), 2 * vertices - 4);
    EXPECT_EQ(scene.meshes[0].positions[1001].x, 1.5f);
}

TEST(XFileTokenMemoryTest, DenseMeshesUpToTheLargestBodyRead) {
    const struct {
        const char* name;
        size_t bytes;
        bool compressed;
    } cases[] = {
        {"46 MB", 46000000, false},
        {"the largest body, compressed", 16 + d3dx::XFileTokenizer::kMaxBodyBytes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t faces = 0;
        std::string file = DenseMesh(c.bytes, &faces);
        if (c.compressed) file = Compressed(file);
        d3dx::XFileScene scene;
        ASSERT_TRUE(d3dx::ReadXFile(file.data(), file.size(), &scene));
        ASSERT_EQ(scene.meshes.size(), 1u);
        EXPECT_EQ(scene.meshes[0].triangles.size(), faces);
        EXPECT_EQ(scene.meshes[0].positions[2].y, 1.0f);
    }
}

}  // namespace
