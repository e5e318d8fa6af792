// The .X reader: a small model of our own in text, binary (32- and 64-bit floats) and
// compressed form, damaged variants of it, and the public .X test files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/d3dx/XFile.h"
#include "platform/d3dx/XFileTokens.h"
#include "tests/platform/d3dx/Corpora.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/platform/d3dx/XFileForms.h"

using namespace d3dx;
using xfileforms::ToBinary;
using xfileforms::ToCompressedText;

namespace {

namespace fs = std::filesystem;

// The model most tests here start from. They replace exact pieces of its text, spaces and line
// breaks included, so changing the layout of cube.x can break them as much as changing its values.
std::string Fixture() { return corpora::ReadBytes(fs::path(GM_TEST_DATA_DIR) / "xfiles" / "cube.x"); }

bool Read(const std::string& file, XFileScene* scene) { return ReadXFile(file.data(), file.size(), scene); }

// ---- comparing trees ----

void ExpectNear(float a, float b) { EXPECT_NEAR(a, b, 1e-5f * std::max(1.0f, std::fabs(b))); }
// The ExpectSame overloads walk two trees in step. Numbers may differ by 1e-5 times the larger of
// 1 and the second value's size, so around 1000 a difference of 0.01 passes. The second argument
// is therefore the expected one. Names, counts and indices must match exactly.
void ExpectSame(const Vector3& a, const Vector3& b) { ExpectNear(a.x, b.x), ExpectNear(a.y, b.y), ExpectNear(a.z, b.z); }
void ExpectSame(const gfx::D3DCOLORVALUE& a, const gfx::D3DCOLORVALUE& b) {
    ExpectNear(a.r, b.r), ExpectNear(a.g, b.g), ExpectNear(a.b, b.b), ExpectNear(a.a, b.a);
}
void ExpectSame(const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) ExpectNear(a.m[r][c], b.m[r][c]);
}

// Each size is asserted before the loop that indexes both vectors. A failed assert leaves just
// this function, so the caller goes on with the next mesh. Of a material, the name, texture file,
// diffuse colour and power are compared. A field added to XMesh is compared only once it is added
// here.
void ExpectSame(const XMesh& a, const XMesh& b) {
    SCOPED_TRACE("mesh " + a.name);
    EXPECT_EQ(a.name, b.name);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (size_t i = 0; i < a.positions.size(); ++i) ExpectSame(a.positions[i], b.positions[i]);
    EXPECT_EQ(a.triangles, b.triangles);
    EXPECT_EQ(a.triangleFaces, b.triangleFaces);
    ASSERT_EQ(a.normals.size(), b.normals.size());
    for (size_t i = 0; i < a.normals.size(); ++i) ExpectSame(a.normals[i], b.normals[i]);
    EXPECT_EQ(a.normalTriangles, b.normalTriangles);
    ASSERT_EQ(a.texCoords.size(), b.texCoords.size());
    for (size_t i = 0; i < a.texCoords.size(); ++i) ExpectNear(a.texCoords[i].u, b.texCoords[i].u), ExpectNear(a.texCoords[i].v, b.texCoords[i].v);
    ASSERT_EQ(a.vertexColours.size(), b.vertexColours.size());
    for (size_t i = 0; i < a.vertexColours.size(); ++i) ExpectSame(a.vertexColours[i], b.vertexColours[i]);
    ASSERT_EQ(a.materials.size(), b.materials.size());
    for (size_t i = 0; i < a.materials.size(); ++i) {
        EXPECT_EQ(a.materials[i].name, b.materials[i].name);
        EXPECT_EQ(a.materials[i].textureFile, b.materials[i].textureFile);
        ExpectSame(a.materials[i].diffuse, b.materials[i].diffuse);
        ExpectNear(a.materials[i].power, b.materials[i].power);
    }
    EXPECT_EQ(a.triangleMaterials, b.triangleMaterials);
    EXPECT_EQ(a.skinHeader.boneCount, b.skinHeader.boneCount);
    ASSERT_EQ(a.skinWeights.size(), b.skinWeights.size());
    for (size_t i = 0; i < a.skinWeights.size(); ++i) {
        EXPECT_EQ(a.skinWeights[i].boneName, b.skinWeights[i].boneName);
        EXPECT_EQ(a.skinWeights[i].vertices, b.skinWeights[i].vertices);
        ASSERT_EQ(a.skinWeights[i].weights.size(), b.skinWeights[i].weights.size());
        // Weights run parallel to the vertex list: entry w is the weight of vertices[w].
        for (size_t w = 0; w < a.skinWeights[i].weights.size(); ++w) ExpectNear(a.skinWeights[i].weights[w], b.skinWeights[i].weights[w]);
        ExpectSame(a.skinWeights[i].offset, b.skinWeights[i].offset);
    }
}

// Recurses through the children, and the traces pile up on the way, so a failure deep in the tree
// prints the names of the frames leading to it. Children must be in the same order on both sides.
void ExpectSame(const XFrame& a, const XFrame& b) {
    SCOPED_TRACE("frame " + a.name);
    EXPECT_EQ(a.name, b.name);
    ExpectSame(a.transform, b.transform);
    ASSERT_EQ(a.meshes.size(), b.meshes.size());
    for (size_t i = 0; i < a.meshes.size(); ++i) ExpectSame(a.meshes[i], b.meshes[i]);
    ASSERT_EQ(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i) ExpectSame(a.children[i], b.children[i]);
}

// Covers the frames, the meshes outside any frame and the animations. Scale and matrix keys are
// compared by number only, position keys by value, rotation keys by time, w and x.
void ExpectSame(const XFileScene& a, const XFileScene& b) {
    EXPECT_EQ(a.ticksPerSecond, b.ticksPerSecond);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i) ExpectSame(a.frames[i], b.frames[i]);
    ASSERT_EQ(a.meshes.size(), b.meshes.size());
    for (size_t i = 0; i < a.meshes.size(); ++i) ExpectSame(a.meshes[i], b.meshes[i]);
    ASSERT_EQ(a.animationSets.size(), b.animationSets.size());
    for (size_t s = 0; s < a.animationSets.size(); ++s) {
        const auto& x = a.animationSets[s].animations;
        const auto& y = b.animationSets[s].animations;
        EXPECT_EQ(a.animationSets[s].name, b.animationSets[s].name);
        ASSERT_EQ(x.size(), y.size());
        for (size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(x[i].frameName, y[i].frameName);
            ASSERT_EQ(x[i].rotationKeys.size(), y[i].rotationKeys.size());
            for (size_t k = 0; k < x[i].rotationKeys.size(); ++k) {
                // Times are whole ticks, so they are compared exactly, without the tolerance used
                // for the values.
                EXPECT_EQ(x[i].rotationKeys[k].time, y[i].rotationKeys[k].time);
                ExpectNear(x[i].rotationKeys[k].w, y[i].rotationKeys[k].w);
                ExpectNear(x[i].rotationKeys[k].x, y[i].rotationKeys[k].x);
            }
            ASSERT_EQ(x[i].scaleKeys.size(), y[i].scaleKeys.size());
            ASSERT_EQ(x[i].positionKeys.size(), y[i].positionKeys.size());
            for (size_t k = 0; k < x[i].positionKeys.size(); ++k) ExpectSame(x[i].positionKeys[k].value, y[i].positionKeys[k].value);
            ASSERT_EQ(x[i].matrixKeys.size(), y[i].matrixKeys.size());
        }
    }
}

// The fixture's mesh hangs in Body, the child of Root. at() throws if the tree has another shape,
// which fails the test instead of reading past a vector. The result refers into the scene, which
// must outlive it.
const XMesh& FixtureMesh(const XFileScene& s) { return s.frames.at(0).children.at(0).meshes.at(0); }

}  // namespace

// Pins the values in cube.x one by one. The comparison of the other forms takes the text result as
// its reference, so this test is what ties that reference to real numbers. Sizes are asserted
// before elements are used.
TEST(XFileRead, TextFixtureGivesItsTree) {
    XFileScene s;
    ASSERT_TRUE(Read(Fixture(), &s));
    EXPECT_EQ(s.ticksPerSecond, 30u);
    ASSERT_EQ(s.frames.size(), 1u);
    const XFrame& root = s.frames[0];
    EXPECT_EQ(root.name, "Root");
    // Matrices keep the translation in their fourth row, so m[3][0] to m[3][2] are x, y and z.
    EXPECT_EQ(root.transform.m[3][0], 10.0f);
    EXPECT_EQ(root.transform.m[3][2], 30.0f);
    ASSERT_EQ(root.children.size(), 1u);
    const XFrame& body = root.children[0];
    EXPECT_EQ(body.name, "Body");
    EXPECT_EQ(body.transform.m[3][0], 0.0f);  // no matrix: identity
    ASSERT_EQ(body.children.size(), 1u);
    EXPECT_EQ(body.children[0].name, "Arm");

    const XMesh& m = FixtureMesh(s);
    EXPECT_EQ(m.name, "Shape");
    ASSERT_EQ(m.positions.size(), 6u);
    EXPECT_EQ(m.positions[5].x, -0.5f);
    // A quad and a pentagon fan into 2 + 3 triangles.
    using Tri = std::array<uint32_t, 3>;
    // Each face fans from its first corner. The pentagon 3, 2, 4, 5, 0 gives (3, 2, 4), (3, 4, 5)
    // and (3, 5, 0), while triangleFaces remembers which face each triangle came from.
    EXPECT_EQ(m.triangles, (std::vector<Tri>{{0, 1, 2}, {0, 2, 3}, {3, 2, 4}, {3, 4, 5}, {3, 5, 0}}));
    EXPECT_EQ(m.triangleFaces, (std::vector<uint32_t>{0, 0, 1, 1, 1}));
    // Normal indices are fanned just like the corners, so entry i here belongs to triangle i
    // above. Both faces use one normal for all their corners.
    EXPECT_EQ(m.normalTriangles, (std::vector<Tri>{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}));
    EXPECT_EQ(m.normals.at(1).z, 1.0f);
    EXPECT_EQ(m.texCoords.at(5).v, 0.75f);
    // The list in the file is sparse, index and colour, but the result has one entry for each of
    // the six vertices.
    ASSERT_EQ(m.vertexColours.size(), 6u);
    EXPECT_EQ(m.vertexColours[0].r, 1.0f);  // not given: opaque white
    EXPECT_EQ(m.vertexColours[1].r, 0.0f);
    EXPECT_EQ(m.vertexColours[4].a, 0.5f);

    // One index for two faces: every face takes it.
    EXPECT_EQ(m.triangleMaterials, (std::vector<uint32_t>(5, 1)));
    ASSERT_EQ(m.materials.size(), 2u);
    // The mesh has this material as a reference, `{ Red }`, to one defined elsewhere in the file.
    // After reading it looks like one written in place.
    EXPECT_EQ(m.materials[0].name, "Red");
    EXPECT_EQ(m.materials[0].textureFile, "tex\\red.bmp");
    EXPECT_EQ(m.materials[0].power, 8.0f);
    EXPECT_EQ(m.materials[0].specular.g, 0.5f);
    EXPECT_EQ(m.materials[1].name, "Blue");
    EXPECT_EQ(m.materials[1].diffuse.a, 0.5f);
    EXPECT_EQ(m.materials[1].emissive.b, 0.3f);
    // A material without a texture gets an empty name; that is not an error.
    EXPECT_EQ(m.materials[1].textureFile, "");

    EXPECT_TRUE(m.hasSkinHeader);
    EXPECT_EQ(m.skinHeader.maxWeightsPerVertex, 2);
    EXPECT_EQ(m.skinHeader.maxWeightsPerFace, 4);
    EXPECT_EQ(m.skinHeader.boneCount, 2);
    ASSERT_EQ(m.skinWeights.size(), 2u);
    EXPECT_EQ(m.skinWeights[1].boneName, "Arm");
    // The two lists go together by position: vertex 2 has weight 0.5 and vertex 5 has weight 1.
    EXPECT_EQ(m.skinWeights[1].vertices, (std::vector<uint32_t>{2, 5}));
    EXPECT_EQ(m.skinWeights[1].weights, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(m.skinWeights[1].offset.m[3][1], -2.0f);

    ASSERT_EQ(s.animationSets.size(), 1u);
    const XAnimationSet& set = s.animationSets[0];
    EXPECT_EQ(set.name, "Wave");
    ASSERT_EQ(set.animations.size(), 2u);
    const XAnimation& wave = set.animations[0];
    EXPECT_EQ(wave.frameName, "Arm");
    ASSERT_EQ(wave.rotationKeys.size(), 2u);
    // The file writes w, x, y, z.
    EXPECT_EQ(wave.rotationKeys[0].w, 1.0f);
    EXPECT_EQ(wave.rotationKeys[0].x, 0.0f);
    EXPECT_EQ(wave.rotationKeys[1].time, 1u);
    ASSERT_EQ(wave.scaleKeys.size(), 1u);
    EXPECT_EQ(wave.scaleKeys[0].value.y, 2.0f);
    ASSERT_EQ(wave.positionKeys.size(), 2u);
    EXPECT_EQ(wave.positionKeys[1].time, 5u);
    EXPECT_EQ(wave.positionKeys[1].value.z, 3.0f);
    EXPECT_TRUE(wave.matrixKeys.empty());  // the type 3 keys are left out
    // The second animation drives its frame by whole matrices instead of separate rotation, scale
    // and position keys.
    const XAnimation& turn = set.animations[1];
    EXPECT_EQ(turn.name, "Turn");
    EXPECT_EQ(turn.frameName, "Body");
    ASSERT_EQ(turn.matrixKeys.size(), 1u);
    EXPECT_EQ(turn.matrixKeys[0].time, 3u);
    EXPECT_EQ(turn.matrixKeys[0].matrix.m[3][1], 5.0f);
}

// The other forms are made from the fixture at run time, so they cannot drift apart from it. The
// converter takes just plain decimals for numbers: something like `1e3` or `1.` in cube.x would be
// written as a name. Such spellings belong in NumbersReadInEverySpelling.
TEST(XFileRead, BinaryAndCompressedFormsGiveTheSameTree) {
    std::string text = Fixture();
    XFileScene fromText;
    ASSERT_TRUE(Read(text, &fromText));
    const std::pair<const char*, std::string> forms[] = {
        {"binary, 32-bit floats", ToBinary(text, false)},
        {"binary, 64-bit floats", ToBinary(text, true)},
        {"compressed text", ToCompressedText(text)},
    };
    for (const auto& [name, file] : forms) {
        SCOPED_TRACE(name);
        XFileScene other;
        ASSERT_TRUE(Read(file, &other));
        // The text scene goes second because the tolerance is scaled by the second argument.
        ExpectSame(other, fromText);
    }
}

namespace {

// Overwrites four existing bytes, lowest first, as the file format stores its numbers; the string
// must already reach at + 4.
void PutU32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
}

// A text .X file of about `size` bytes: a frame, then a comment filling the rest.
std::string TextOfSize(size_t size) {
    // The 5.0 in the fourth row ends up in m[3][1], which the test checks after reading.
    std::string text = "xof 0303txt 0032\nFrame Body {\n FrameTransformMatrix {\n"
                       "  1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 5.0, 0.0, 1.0;;\n }\n}\n";
    text += "// ";
    // One byte is kept back for the final newline. The comparison comes first because the
    // subtraction is unsigned: for a size smaller than the frame text it would wrap to a huge
    // count, so then no filler is added.
    text.append(size > text.size() + 1 ? size - text.size() - 1 : 0, 'x');
    text += '\n';
    return text;
}

}  // namespace

// A compressed .X file may inflate to a body as large as the loaders read an uncompressed
// file: the same file reads alike in both forms well past 8 MiB, and only a body claimed past
// the bound is refused before anything is inflated.
TEST(CompressedXBodyTest, BodiesUpToTheFileBoundReadAsTheirUncompressedForm) {
    const size_t bound = d3dx::XFileTokenizer::kMaxBodyBytes;
    // Both sizes lie past 8 MiB, one by just 1024 bytes and one by a whole MiB.
    for (size_t size : {size_t(8u << 20) + 1024, size_t(9u << 20)}) {
        SCOPED_TRACE(size);
        const std::string text = TextOfSize(size);
        const std::string compressed = xfileforms::ToCompressedText(text);
        d3dx::XFileScene plain, inflated;
        ASSERT_TRUE(d3dx::ReadXFile(text.data(), text.size(), &plain));
        ASSERT_TRUE(d3dx::ReadXFile(compressed.data(), compressed.size(), &inflated));
        ASSERT_EQ(inflated.frames.size(), 1u);
        EXPECT_EQ(inflated.frames[0].name, "Body");
        EXPECT_EQ(inflated.frames[0].transform.m[3][1], 5.0f);
        EXPECT_EQ(plain.frames.size(), inflated.frames.size());
    }
    // A claim past the bound is refused; one at it, which the blocks do not fill, is damaged.
    const std::string small = xfileforms::ToCompressedText(TextOfSize(4000));
    // The claimed total includes the 16 bytes of header, so a body of exactly the bound is claimed
    // as bound + 16, and one byte more is the first value over it.
    for (uint64_t total : {uint64_t(bound) + 16 + 1, uint64_t(bound) + 16}) {
        SCOPED_TRACE(total);
        std::string claimed = small;
        // The total follows the 16-byte header directly. Only this number changes; the blocks
        // still hold about 4000 bytes.
        PutU32(claimed, 16, uint32_t(total));
        d3dx::XFileScene scene;
        EXPECT_FALSE(d3dx::ReadXFile(claimed.data(), claimed.size(), &scene));
    }
}

namespace {

// The fixture text with the first `from` replaced by `to`.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
    // Fails the test when the text to replace is not there; otherwise a changed fixture would let
    // a damage case run on an undamaged file. Only the first match is replaced, so the text given
    // has to be long enough to hit the right place.
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

// Errors in the header, the tokens, the nesting or the form of the data make the whole read fail.
// Data that is well formed but points at things that do not exist is treated more mildly, in
// DamagedMeshIsLeftOutAndTheRestReads.
TEST(XFileRead, DamagedFilesFail) {
    const std::string text = Fixture();
    auto edit = [&text](const std::string& from, const std::string& to) { return Edited(text, from, to); };
    std::string deep = "xof 0303txt 0032\n";
    // The `<=` opens one frame more than the limit allows. All of them are closed again, so depth
    // is the only thing wrong with the file.
    for (int i = 0; i <= kMaxXObjectDepth; ++i) deep += "Frame {\n";
    for (int i = 0; i <= kMaxXObjectDepth; ++i) deep += "}\n";
    std::string compressed = ToCompressedText(text);
    std::string badBlock = compressed;
    badBlock[26] = 'X';  // the first block's "CK"
    std::string shortTotal = compressed;
    // Byte 16 is the lowest byte of the total size, so the file now claims a size its blocks do
    // not add up to.
    shortTotal[16] = char(shortTotal[16] + 1);
    std::string hugeTotal = compressed;
    // Byte 19 is the highest byte of the total: 5 * 16 MiB is 80 MiB.
    hugeTotal[19] = 5;  // 80 MiB and more

    // Every edit changes one thing. Counts and values are tried as negative numbers, as words such
    // as `nan` and `inf`, and just out of range: 70000 does not fit a 16-bit word, and
    // 3.4028236e38 is slightly above the largest float, whose own spelling 3.4028235e38 must read.
    const std::pair<const char*, std::string> cases[] = {
        {"no header", text.substr(16)},
        {"unknown format", edit("txt ", "abc ")},
        {"unknown float size", edit("0032", "0016")},
        {"rotation key of three values", edit("1; 4; 0.5, 0.5, 0.5, 0.5;;;", "1; 3; 0.5, 0.5, 0.5;;;")},
        {"count past the data", edit("   6;\n   0.0; 0.0; 0.0;,", "   4000000000;\n   0.0; 0.0; 0.0;,")},
        {"negative count", edit("   6;\n   0.0; 0.0; 0.0;,", "   -6;\n   0.0; 0.0; 0.0;,")},
        {"count spelled nan", edit("   6;\n   0.0; 0.0; 0.0;,", "   nan;\n   0.0; 0.0; 0.0;,")},
        {"count spelled inf", edit("   6;\n   0.0; 0.0; 0.0;,", "   inf;\n   0.0; 0.0; 0.0;,")},
        {"value spelled inf", edit("   6;\n   0.0; 0.0; 0.0;,", "   6;\n   inf; 0.0; 0.0;,")},
        {"value past the float range", edit("   6;\n   0.0; 0.0; 0.0;,", "   6;\n   3.4028236e38; 0.0; 0.0;,")},
        {"word value too large", edit("XSkinMeshHeader { 2; 4; 2; }", "XSkinMeshHeader { 2; 4; 70000; }")},
        {"unterminated string", edit("\"Arm\";", "\"Arm;")},
        {"unclosed object", text.substr(0, text.rfind('}'))},
        {"stray closing brace", text + "}\n"},
        {"nested too deep", deep},
        {"compressed block without its mark", badBlock},
        {"compressed size not matching", shortTotal},
        {"compressed body too large", hugeTotal},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        XFileScene s;
        EXPECT_FALSE(Read(file, &s));
        // A failed read must leave nothing half built in the scene, so a caller never finds the
        // frames read before the error.
        EXPECT_TRUE(s.frames.empty() && s.meshes.empty() && s.animationSets.empty());
    }
}

// A value reads in each way a text file may spell it, up to the largest float; a whole
// number up to the largest DWORD.
TEST(XFileRead, NumbersReadInEverySpelling) {
    // A value too small for a float, such as 1e-50, becomes 0 and is accepted, while one too large
    // makes the read fail.
    const struct {
        const char* spelling;
        float value;
    } values[] = {
        {"1.", 1.0f},        {".5", 0.5f},       {"-0", -0.0f},    {"+2", 2.0f},
        {"1e3", 1000.0f},    {"1E-3", 0.001f},   {"1.5e+2", 150.0f}, {"1e-50", 0.0f},
        {"3.4028235e38", std::numeric_limits<float>::max()},
        {"-3.4028235e38", -std::numeric_limits<float>::max()},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.spelling);
        // The spelling under test is the first matrix entry, m[0][0]. The other fifteen are
        // written without a point, so whole numbers must be accepted where floats are expected.
        const std::string text = std::string("xof 0303txt 0032\nFrame f { FrameTransformMatrix { ") + v.spelling +
                                 ", 0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; } }\n";
        XFileScene s;
        ASSERT_TRUE(Read(text, &s));
        EXPECT_EQ(s.frames[0].transform.m[0][0], v.value);
        // -0 and 0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(s.frames[0].transform.m[0][0]), std::signbit(v.value));
    }
    // 2^31 and 2^32 - 1: both would be lost if the count went through a signed 32-bit integer.
    // Comparing as text avoids another conversion in the test.
    for (const char* ticks : {"2147483648", "4294967295"}) {
        SCOPED_TRACE(ticks);
        XFileScene s;
        ASSERT_TRUE(Read(std::string("xof 0303txt 0032\nAnimTicksPerSecond { ") + ticks + "; }\n", &s));
        EXPECT_EQ(std::to_string(s.ticksPerSecond), ticks);
    }
}

// A chain of frames as deep as a long skeleton's, or a thousand frames deep, its last frame
// holding a textured mesh, reads whole; one frame deeper than the reader nests objects it is
// refused.
TEST(XFileRead, DeepFrameChainsReadUpToTheNestingLimit) {
    // Builds frames nested one in another, f0 outermost. The innermost holds a mesh, with a
    // material list, a material and a texture name nested inside it, so the deepest object lies
    // four levels below the last frame.
    auto chain = [](int frames) {
        std::string text = "xof 0303txt 0032\n";
        for (int i = 0; i < frames; ++i) text += "Frame f" + std::to_string(i) + " {\n";
        text += "Mesh tip { 3; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;; 1; 3; 0, 1, 2;;\n"
                "  MeshMaterialList { 1; 1; 0;; Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;;\n"
                "    TextureFilename { \"tip.tga\"; } } } }\n";
        for (int i = 0; i < frames; ++i) text += "}\n";
        return text;
    };
    // Those four levels count towards the limit. kMaxXObjectDepth - 4 frames reach it exactly and
    // must read; one frame more passes it and must fail.
    const struct {
        int frames;
        bool read;
    } cases[] = {{1, true},    {64, true},   {125, true}, {1000, true}, {kMaxXObjectDepth - 4, true},
                 {kMaxXObjectDepth - 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        XFileScene s;
        ASSERT_EQ(Read(chain(c.frames), &s), c.read);
        if (!c.read) continue;
        const std::vector<XFrame>* level = &s.frames;
        int depth = 0;
        // Follows the only child down to the frame without children. The loop counts steps, not
        // frames, so a single frame gives depth 0 and the check below adds one.
        for (; level->size() == 1 && !level->front().children.empty(); level = &level->front().children) ++depth;
        ASSERT_EQ(level->size(), 1u);
        EXPECT_EQ(depth + 1, c.frames);
        ASSERT_EQ(level->front().meshes.size(), 1u);
        ASSERT_EQ(level->front().meshes[0].materials.size(), 1u);
        // The texture name is the deepest object in the file, so finding it shows nothing was cut
        // off at the bottom.
        EXPECT_EQ(level->front().meshes[0].materials[0].textureFile, "tip.tga");
    }
}

namespace {

// Counts the meshes in these frames and all frames below them. Meshes outside any frame are not
// included; a caller that wants them adds the scene's own list.
size_t MeshesIn(const std::vector<XFrame>& frames) {
    size_t n = 0;
    for (const XFrame& f : frames) n += f.meshes.size() + MeshesIn(f.children);
    return n;
}
// Starts with the frames of this level and adds those below: one frame with one child gives 2, an
// empty list 0.
size_t FramesIn(const std::vector<XFrame>& frames) {
    size_t n = frames.size();
    for (const XFrame& f : frames) n += FramesIn(f.children);
    return n;
}

}  // namespace

// Data that reads but makes no sense damages only the mesh holding it: that mesh is left out
// and the frames and animations around it still read.
TEST(XFileRead, DamagedMeshIsLeftOutAndTheRestReads) {
    const std::string text = Fixture();
    auto edit = [&text](const std::string& from, const std::string& to) { return Edited(text, from, to); };
    XFileScene whole;
    ASSERT_TRUE(Read(text, &whole));
    // The fixture has exactly one mesh, so a count of 0 below means the damaged one was dropped.
    ASSERT_EQ(MeshesIn(whole.frames), 1u);
    // Most of the indices are the first one out of range. With six vertices, numbered 0 to 5, a
    // corner, colour or skin weight for vertex 6 is too far; with two normals or two materials,
    // index 2 is. The other cases break an agreement between parts: a normal face with fewer
    // corners than its face, or counts that do not match.
    const std::pair<const char*, std::string> cases[] = {
        {"face index past the vertices", edit("5; 3, 2, 4, 5, 0;;", "5; 3, 2, 4, 6, 0;;")},
        {"face of two corners", edit("4; 0, 1, 2, 3;,", "2; 0, 1;,")},
        {"normal face of another size", edit("4; 0, 0, 0, 0;,", "3; 0, 0, 0;,")},
        {"normal index past the normals", edit("5; 1, 1, 1, 1, 1;;", "5; 1, 1, 2, 1, 1;;")},
        {"fewer texture coordinates than vertices", edit("MeshTextureCoords {\n    6;", "MeshTextureCoords {\n    5;")},
        {"vertex colour past the vertices", edit("4; 0.0; 0.0; 1.0; 0.5;;;", "6; 0.0; 0.0; 1.0; 0.5;;;")},
        {"material index past the materials", edit("1;\n    1;;", "1;\n    2;;")},
        {"more face indices than faces", edit("2;\n    1;\n    1;;", "2;\n    3;\n    1, 1, 1;;")},
        {"unknown material reference", edit("{ Red }", "{ Green }")},
        {"more materials than counted", edit("MeshMaterialList {\n    2;", "MeshMaterialList {\n    1;")},
        {"skin weight past the vertices", edit("2, 5;", "2, 6;")},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        XFileScene s;
        // The read itself still succeeds; that is the difference from DamagedFilesFail.
        ASSERT_TRUE(Read(file, &s));
        EXPECT_EQ(MeshesIn(s.frames), 0u);
        EXPECT_EQ(FramesIn(s.frames), FramesIn(whole.frames));
        EXPECT_EQ(s.animationSets.size(), whole.animationSets.size());
    }
}

// Results are ignored, since a cut or altered file may still be valid. What counts is that each
// read returns. One scene is reused for all reads of a form, so reading into a scene that has been
// used before is covered too.
TEST(XFileRead, CutOrCorruptedFilesNeverCrash) {
    std::string text = Fixture();
    const std::string forms[] = {text, ToBinary(text, false), ToBinary(text, true), ToCompressedText(text)};
    // A fixed seed gives the same damage on every run, so a crash can be repeated.
    uint32_t seed = 777;
    // The comma steps the generator first and then returns its upper bits; the lowest bits of such
    // a generator repeat after very few steps.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (const std::string& file : forms) {
        XFileScene s;
        for (size_t n = 0; n < file.size(); n += 7) {
            std::string cut(file.begin(), file.begin() + ptrdiff_t(n));  // its own buffer, for the sanitizer
            Read(cut, &s);
        }
        for (int round = 0; round < 150; ++round) {
            std::string bad = file;
            // Three bytes anywhere, header included, get new values. The same place may be hit
            // twice.
            for (int k = 0; k < 3; ++k) bad[next() % bad.size()] = char(next());
            Read(bad, &s);
        }
    }
}

// ---- the public test files ----

TEST(XFileCorpora, FilesLoadWithWhatTheyHold) {
    // The public files may not be present, and then the test is skipped with the reason, not
    // failed.
    if (!corpora::Present()) GTEST_SKIP() << corpora::MissingReason();
    fs::path dir = corpora::Dir() / "x";
    // An assert in here leaves just the lambda, so the checks after a failed load still run. Their
    // use of at() then throws on an empty vector instead of reading past it.
    auto load = [&dir](const char* name, XFileScene* s) {
        SCOPED_TRACE(name);
        std::string bytes = corpora::ReadBytes(dir / name);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(Read(bytes, s));
    };
    // Reused for every file: each read has to replace what the last one left, or the counts below
    // would add up.
    XFileScene s;
    load("BCN_Epileptic.X", &s);  // three skinned meshes, one animation set
    EXPECT_EQ(s.ticksPerSecond, 4800u);
    ASSERT_EQ(s.frames.size(), 4u);
    EXPECT_EQ(s.frames[0].meshes.at(0).name, "mesh_Torso");
    EXPECT_EQ(s.frames[0].meshes[0].skinHeader.boneCount, 24);
    EXPECT_EQ(s.frames[0].meshes[0].skinWeights.size(), 24u);
    ASSERT_EQ(s.animationSets.size(), 1u);
    EXPECT_EQ(s.animationSets[0].animations.size(), 57u);

    load("anim_test.x", &s);
    ASSERT_EQ(s.animationSets.size(), 1u);
    EXPECT_EQ(s.animationSets[0].name, "cylinder_test");
    ASSERT_EQ(s.animationSets[0].animations.size(), 4u);
    EXPECT_EQ(s.animationSets[0].animations[1].frameName, "joint2");
    EXPECT_EQ(s.animationSets[0].animations[1].rotationKeys.size(), 24u);
    // This refers into s, as `box` does below, so it must not be used after the next load replaces
    // the scene.
    const XMesh& cylinder = s.frames.at(0).meshes.at(0);
    EXPECT_EQ(cylinder.skinWeights.size(), 4u);
    EXPECT_EQ(cylinder.materials.size(), 1u);

    load("kwxport_test_cubewithvcolors.x", &s);
    const XMesh& box = s.frames.at(0).meshes.at(0);
    EXPECT_EQ(box.vertexColours.size(), 24u);
    ASSERT_EQ(box.materials.size(), 3u);
    EXPECT_EQ(box.materials[1].name, "top");
    EXPECT_NE(box.materials[1].textureFile.find("top.tga"), std::string::npos);

    load("test.x", &s);
    // The literal stands for a dot, two backslashes and the file name; the doubled backslash is
    // expected to stay in the result.
    EXPECT_EQ(s.frames.at(0).meshes.at(0).materials.at(0).textureFile, ".\\\\test.png");

    load("Testwuson.X", &s);
    EXPECT_EQ(s.animationSets.size(), 3u);

    load("fromtruespace_bin32.x", &s);  // binary
    EXPECT_EQ(s.frames.at(0).meshes.at(0).positions.size(), 4132u);
}

// Three separately stored files of one cube, so unlike the forms made by our own converters, these
// check the reader against data it does not share any code with.
TEST(XFileCorpora, TextBinaryAndCompressedCubesAreTheSame) {
    if (!corpora::Present()) GTEST_SKIP() << corpora::MissingReason();
    fs::path dir = corpora::Dir() / "x";
    XFileScene text, binary, compressed;
    ASSERT_TRUE(Read(corpora::ReadBytes(dir / "test_cube_text.x"), &text));
    ASSERT_TRUE(Read(corpora::ReadBytes(dir / "test_cube_binary.x"), &binary));
    ASSERT_TRUE(Read(corpora::ReadBytes(dir / "test_cube_compressed.x"), &compressed));
    ASSERT_EQ(text.frames.size(), 1u);
    // Six sides of two triangles each. Without this check, three scenes that all lost their mesh
    // data in the same way would still compare equal.
    EXPECT_EQ(text.frames[0].children.at(0).meshes.at(0).triangles.size(), 12u);
    ExpectSame(binary, text);
    ExpectSame(compressed, text);
}

TEST(XFileCorpora, DamagedFilesFailAndNoFileCrashes) {
    if (!corpora::Present()) GTEST_SKIP() << corpora::MissingReason();
    XFileScene s;
    std::string bytes = corpora::ReadBytes(corpora::Dir() / "x" / "OV_GetNextToken");
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(Read(bytes, &s));
    // A skin weight past the vertices damages only its mesh, which is left out.
    bytes = corpora::ReadBytes(corpora::Dir() / "x" / "malformed_skinweights_oob.x");
    ASSERT_TRUE(Read(bytes, &s));
    // The mesh may stand in a frame or on its own, so both places are counted.
    EXPECT_EQ(s.meshes.size() + MeshesIn(s.frames), 0u);
    // Every file cut short: the small ones at many places, the large ones at two.
    for (const auto& entry : fs::directory_iterator(corpora::Dir() / "x")) {
        std::string bytes = corpora::ReadBytes(entry.path());
        // A 5000-byte file is cut every 25 bytes, from 10000 bytes on the step is half the file.
        // Below 200 bytes the division gives 0, and without the minimum of 1 the loop would never
        // advance.
        size_t step = std::max<size_t>(1, bytes.size() / (bytes.size() < 10000 ? 200 : 2));
        for (size_t n = 0; n < bytes.size(); n += step) {
            XFileScene s;
            // The cut gets a buffer of its own size, so a read past its end leaves the allocation
            // instead of landing in the rest of the file.
            std::string cut(bytes.begin(), bytes.begin() + ptrdiff_t(n));
            Read(cut, &s);
        }
    }
}
