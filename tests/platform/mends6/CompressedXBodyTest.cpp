// A compressed .X file may inflate to a body as large as the loaders read an uncompressed
// file: the same file reads alike in both forms well past 8 MiB, and only a body claimed past
// the bound is refused before anything is inflated.
#include <gtest/gtest.h>

#include <string>

#include "platform/d3dx/XFile.h"
#include "platform/d3dx/XFileTokens.h"
#include "tests/platform/d3dx/XFileForms.h"

namespace {

void PutU32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
}

// A text .X file of about `size` bytes: a frame, then a comment filling the rest.
std::string TextOfSize(size_t size) {
    std::string text = "xof 0303txt 0032\nFrame Body {\n FrameTransformMatrix {\n"
                       "  1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 5.0, 0.0, 1.0;;\n }\n}\n";
    text += "// ";
    text.append(size > text.size() + 1 ? size - text.size() - 1 : 0, 'x');
    text += '\n';
    return text;
}

TEST(CompressedXBodyTest, BodiesUpToTheFileBoundReadAsTheirUncompressedForm) {
    const size_t bound = d3dx::XFileTokenizer::kMaxBodyBytes;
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
    for (uint64_t total : {uint64_t(bound) + 16 + 1, uint64_t(bound) + 16}) {
        SCOPED_TRACE(total);
        std::string claimed = small;
        PutU32(claimed, 16, uint32_t(total));
        d3dx::XFileScene scene;
        EXPECT_FALSE(d3dx::ReadXFile(claimed.data(), claimed.size(), &scene));
    }
}

}  // namespace
