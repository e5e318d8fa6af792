// The decoders against public format test files: every manifest under the corpora folder
// (but the model files' x/) is walked; `ok` files decode and match their references, `fail`
// files are refused, `bad` and `any` files only must not crash (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/d3dx/Dxt.h"
#include "platform/d3dx/Image.h"
#include "tests/platform/d3dx/Corpora.h"

using namespace d3dx;

namespace {

namespace fs = std::filesystem;

// 8-bit RGBA pixels as 0xAARRGGBB, top row first.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Netpbm P6 (RGB) and P7 (PAM, grey or RGB with or without alpha), 8-bit samples.
bool ReadNetpbm(const std::string& bytes, Picture* out) {
    std::istringstream in(bytes);
    std::string magic, key;
    in >> magic;
    uint32_t depth = 3, maxval = 0;
    if (magic == "P6") {
        in >> out->width >> out->height >> maxval;
    } else if (magic == "P7") {
        while (in >> key && key != "ENDHDR") {
            if (key == "WIDTH") in >> out->width;
            else if (key == "HEIGHT") in >> out->height;
            else if (key == "DEPTH") in >> depth;
            else if (key == "MAXVAL") in >> maxval;
            else in.ignore(1 << 10, '\n');
        }
    } else {
        return false;
    }
    in.get();  // the single white-space byte before the samples
    size_t start = size_t(in.tellg()), count = size_t(out->width) * out->height;
    if (!in || maxval != 255 || depth < 1 || depth > 4 || bytes.size() - start < count * depth) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + start);
    out->pixels.resize(count);
    for (size_t i = 0; i < count; ++i, p += depth) {
        uint32_t r = p[0], g = depth >= 3 ? p[1] : r, b = depth >= 3 ? p[2] : r;
        uint32_t a = depth == 2 ? p[1] : depth == 4 ? p[3] : 0xFF;
        out->pixels[i] = a << 24 | r << 16 | g << 8 | b;
    }
    return true;
}

// The first level of an image file through the decoders, blocks expanded.
bool Decode(const std::string& bytes, Picture* out) {
    Image image;
    if (!DecodeImage(bytes.data(), bytes.size(), &image) || image.levels.empty()) return false;
    const ImageLevel& level = image.levels[0];
    out->width = level.width;
    out->height = level.height;
    out->pixels.resize(size_t(level.width) * level.height);
    if (IsDxtFormat(image.storage))
        DecodeDxtLevel(image.storage, level.bytes.data(), level.width, level.height, out->pixels.data());
    else
        std::copy(level.Pixels(), level.Pixels() + out->pixels.size(), out->pixels.begin());
    return true;
}

bool LoadReference(const fs::path& path, Picture* out) {
    std::string bytes = corpora::ReadBytes(path);
    std::string ext = path.extension().string();
    return ext == ".pam" || ext == ".ppm" ? ReadNetpbm(bytes, out) : Decode(bytes, out);
}

uint32_t Channel(uint32_t pixel, int i) { return (pixel >> (8 * i)) & 0xFF; }

// Largest channel difference; pixels fully transparent in both count as equal.
uint32_t MaxDifference(const Picture& a, const Picture& b) {
    uint32_t worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if ((a.pixels[i] >> 24) == 0 && (b.pixels[i] >> 24) == 0) continue;
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, uint32_t(std::abs(int(Channel(a.pixels[i], c)) - int(Channel(b.pixels[i], c)))));
    }
    return worst;
}

// Peak signal-to-noise ratio of the colour channels, in decibels.
double Psnr(const Picture& a, const Picture& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            double d = double(Channel(a.pixels[i], c)) - double(Channel(b.pixels[i], c));
            sum += d * d;
        }
    double mse = sum / double(a.pixels.size() * 3);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

void CheckMatches(const Picture& got, const fs::path& referencePath, const std::string& tolerance) {
    Picture want;
    ASSERT_TRUE(LoadReference(referencePath, &want)) << "reference " << referencePath;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    if (tolerance.rfind("psnr", 0) == 0) {
        EXPECT_GE(Psnr(got, want), std::stod(tolerance.substr(4)));
    } else {
        EXPECT_LE(MaxDifference(got, want), uint32_t(std::stoul(tolerance)));
    }
}

void CheckRow(const fs::path& folder, const corpora::Row& row) {
    SCOPED_TRACE(row.file + " (" + row.expect + ") " + row.note);
    ASSERT_TRUE(fs::exists(folder / row.file)) << "missing file";
    std::string bytes = corpora::ReadBytes(folder / row.file);
    Picture got;
    bool decoded = Decode(bytes, &got);
    D3DXIMAGE_INFO info;
    bool described = ReadImageInfo(bytes.data(), bytes.size(), &info);
    if (row.expect == "ok") {
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(described);
        for (const std::string& reference : row.references) CheckMatches(got, folder / reference, row.tolerance);
    } else if (row.expect == "fail") {
        EXPECT_FALSE(decoded);
    } else {
        EXPECT_TRUE(row.expect == "bad" || row.expect == "any") << "unknown expectation";
    }
}

// The image sets: every folder under the corpora holding a manifest, but the model files.
std::vector<fs::path> ImageManifests() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(corpora::Dir()))
        if (entry.path().filename() == "manifest.txt" && entry.path().parent_path().filename() != "x")
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

void CheckSet(const std::string& name) {
    if (!corpora::Present()) GTEST_SKIP() << corpora::MissingReason();
    fs::path manifest = corpora::Dir() / name / "manifest.txt";
    ASSERT_TRUE(fs::exists(manifest)) << manifest;
    std::vector<corpora::Row> rows = corpora::ReadManifest(manifest);
    EXPECT_FALSE(rows.empty());
    for (const corpora::Row& row : rows) CheckRow(manifest.parent_path(), row);
}

const std::set<std::string> kSets = {"dds", "jpeg", "png", "tga"};

}  // namespace

TEST(ImageCorpora, Png) { CheckSet("png"); }
TEST(ImageCorpora, Tga) { CheckSet("tga"); }
TEST(ImageCorpora, Dds) { CheckSet("dds"); }
TEST(ImageCorpora, Jpeg) { CheckSet("jpeg"); }

TEST(ImageCorpora, EveryManifestIsWalked) {
    if (!corpora::Present()) GTEST_SKIP() << corpora::MissingReason();
    std::vector<fs::path> manifests = ImageManifests();
    EXPECT_FALSE(manifests.empty());
    for (const fs::path& m : manifests)
        EXPECT_TRUE(kSets.count(fs::relative(m.parent_path(), corpora::Dir()).string())) << "not walked: " << m;
}
