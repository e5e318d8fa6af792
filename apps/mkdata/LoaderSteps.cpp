#include "apps/mkdata/LoaderSteps.h"

#include <cstdio>
#include <set>
#include <sstream>

#include "apps/mkdata/ModelSteps.h"
#include "game/data/ByteCodec.h"
#include "engine/render/ModelCache.h"
#include "platform/files/FileIo.h"

namespace fs = std::filesystem;

namespace loader_model {

// Stand, walk, walk back, the five dashes, the five raises, one unused, destruction, two unused.
const int32_t kAnimStart[kRanges] = {0, 40, 110, 180, 220, 260, 300, 340, 380, 410, 440, 470, 500, 0, 530, 0, 0};
const int32_t kAnimEnd[kRanges] = {30, 100, 170, 210, 250, 290, 330, 370, 400, 430, 460, 490, 520, 0, 590, 0, 0};

}  // namespace loader_model

namespace {

using namespace loader_model;

constexpr int32_t kFrameInfoVersion = 1;
constexpr int kWeaponSlots = 11;
constexpr uint32_t kHullColour = 0xFF6A7A5A;
constexpr uint32_t kLegColour = 0xFF505A48;

ModelPart LoaderPart(const char* name, int32_t parent, float x, float y, float z, float w = 0, float h = 0, float d = 0,
               uint32_t colour = kHullColour, int32_t id = 0) {
    return BoxPart(name, parent, x, y, z, w, h, d, colour, id);
}

// The file names of the unit list's power-loader records (the first section of each country).
bool LoaderModelNames(const fs::path& text, std::set<std::string>& names) {
    std::string utf8;
    if (!platform::ReadWholeFile(text, 16u << 20, utf8)) {
        std::fprintf(stderr, "mkdata: cannot read %s\n", text.c_str());
        return false;
    }
    std::istringstream lines(utf8);
    const std::string header = "＜パワーローダー＞";
    const std::string key = "ファイル名 : ";
    bool inLoaders = false;
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.rfind("＜", 0) == 0) inLoaders = line == header;
        if (inLoaders && line.rfind(key, 0) == 0) names.insert(line.substr(key.size()));
    }
    return true;
}

bool WriteLoaders(const BuildContext& context) {
    std::set<std::string> names;
    if (!LoaderModelNames(context.source / "lists" / "ユニットリスト.txt", names)) return false;
    CModelCache image;
    FillLoaderModel(image);
    const std::string info = LoaderFrameInfo();
    bool ok = true;
    for (const std::string& name : names) {
        const fs::path folder = context.out / "Data" / "Unit";
        ok = WriteModelImage(folder / name, image) && ok;
        if (!platform::WriteFileReplacing(folder / FrameInfoName(name), info)) {
            std::fprintf(stderr, "mkdata: cannot write the frame information of %s\n", name.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

void FillLoaderModel(CModelCache& image) {
    std::vector<ModelPart> parts = {
        LoaderPart("Root", -1, 0, 0, 0),
        LoaderPart("Legs", 0, 0, 0, 0, 1.2f, 0.6f, 1.0f, kLegColour),
        LoaderPart("LegL", 1, -0.6f, 0, 0, 0.5f, 2.4f, 0.8f, kLegColour),
        LoaderPart("LegR", 1, 0.6f, 0, 0, 0.5f, 2.4f, 0.8f, kLegColour),
        LoaderPart("UpperBody", 1, 0, 2.4f, 0, 2.6f, 2.0f, 2.0f),
    };
    for (int slot = 0; slot < kWeaponSlots; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "Mount%02d", slot);
        const float side = slot % 2 ? 1.0f : -1.0f;
        const float y = slot < 2 ? 0.6f : slot < 4 ? 2.0f : slot < 6 ? 1.0f : 1.4f;
        parts.push_back(LoaderPart(name, kUpperBodyFrame, side * 1.5f, y, slot < 6 ? 0.4f : -0.9f));
    }
    parts.push_back(LoaderPart("GripL", kUpperBodyFrame, -1.0f, 2.0f, 0, 0.3f, 0.3f, 0.3f, kLegColour, 351));
    parts.push_back(LoaderPart("GripR", kUpperBodyFrame, 1.0f, 2.0f, 0, 0.3f, 0.3f, 0.3f, kLegColour, 352));
    FillModelParts(image, parts);
}

std::string LoaderFrameInfo() {
    CByteWriter out;
    out.I32(kFrameInfoVersion);
    for (int32_t v : kAnimStart) out.I32(v);
    for (int32_t v : kAnimEnd) out.I32(v);
    out.I32(kUpperBodyFrame);
    out.I32(kLegsFrame);
    for (int slot = 0; slot < kWeaponSlots; ++slot) out.I32(kFirstMountFrame + slot);
    return std::string(out.Data());
}

std::vector<BuildStep> LoaderBuildSteps() { return {{"power loaders", WriteLoaders}}; }
