// The models of every unit of the unit list that is not a power loader, one per kind
// (VehicleModels.h), with the frame-information files of the classes that read one. The files
// name frames by their place in the model's frame list. The models' animation is 600 key ticks
// long: the drive ranges start at 0 (forward) and 200 (reverse), the destruction range runs
// 400-460.
#include "apps/mkdata/VehicleSteps.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "apps/mkdata/ListSteps.h"
#include "apps/mkdata/ModelSteps.h"
#include "apps/mkdata/VehicleModels.h"
#include "engine/render/ModelCache.h"
#include "game/data/ByteCodec.h"
#include "platform/files/FileIo.h"

namespace fs = std::filesystem;

namespace {

using namespace vehicle_model;

// What the unit's class reads beside its model.
enum class Layout { kModelOnly, kTracked, kWheeled, kBattery, kHelicopter };

constexpr int32_t kVersion = 1;
constexpr int kMounts = 11;
constexpr int kWheels = 8;

// The unit list's sections by their headers; the power loaders' section is not among them.
const std::map<std::string, Layout> kSections = {
    {"＜戦車＞", Layout::kTracked},          {"＜装甲車（装軌車両）＞", Layout::kTracked},
    {"＜対空車両＞", Layout::kTracked},      {"＜装甲車（装輪車両）＞", Layout::kWheeled},
    {"＜トラック＞", Layout::kWheeled},      {"＜ＭＬＲＳ＞", Layout::kWheeled},
    {"＜対地砲台＞", Layout::kBattery},      {"＜戦闘ヘリ＞", Layout::kHelicopter},
    {"＜列車＞", Layout::kModelOnly},        {"＜輸送機＞", Layout::kModelOnly},
    {"＜潜水艦＞", Layout::kModelOnly},      {"＜マップオブジェクト＞", Layout::kModelOnly},
};

void Values(CByteWriter& out, std::initializer_list<int32_t> values) {
    for (int32_t v : values) out.I32(v);
}

std::string FrameInfo(Layout layout, const CModelCache& model) {
    auto frame = [&model](const char* name) { return FrameIndex(model, name); };
    CByteWriter out;
    out.I32(kVersion);
    switch (layout) {
        case Layout::kTracked:  // AnimStart[6], AnimEnd[6], turret, gun, spare
            Values(out, {0, 0, kReverseStart, 0, 0, kWreckStart, 0, 0, 0, 0, 0, kWreckEnd});
            Values(out, {frame("Turret"), frame("Gun"), -1});
            break;
        case Layout::kWheeled:  // AnimStart[4], AnimEnd[4], turret, 3 spare, 8 wheels
            Values(out, {0, 0, kReverseStart, kWreckStart, 0, 0, 0, kWreckEnd, frame("Turret"), -1, -1, -1});
            for (int i = 0; i < kWheels; ++i) out.I32(frame(("Wheel" + std::to_string(i)).c_str()));
            break;
        case Layout::kBattery:  // AnimStart[2], AnimEnd[2], turret, 2 spare
            Values(out, {0, kWreckStart, 0, kWreckEnd, frame("Turret"), -1, -1});
            break;
        case Layout::kHelicopter:  // 2 unused, aim, hidden, main rotor, hidden, tail rotor, turret, spare
            Values(out, {-1, -1, frame("Turret"), frame("GearL"), frame("MainRotor"), frame("GearR"),
                         frame("TailRotor"), frame("Turret"), -1});
            break;
        case Layout::kModelOnly: break;
    }
    for (int slot = 0; slot < kMounts; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "Mount%02d", slot);
        out.I32(frame(name));
    }
    return std::string(out.Data());
}

// The model file name and layout of every unit record outside the power loaders' section.
bool ListedUnits(const fs::path& text, std::map<std::string, Layout>& files) {
    std::string utf8;
    if (!platform::ReadWholeFile(text, kMaxListSourceBytes, utf8)) {
        std::fprintf(stderr, "mkdata: cannot read %s\n", text.c_str());
        return false;
    }
    std::istringstream lines(utf8);
    const std::string key = "ファイル名 : ";
    const Layout* layout = nullptr;
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.rfind("＜", 0) == 0) {
            auto found = kSections.find(line);
            if (found != kSections.end()) {
                layout = &found->second;
            } else if (line != "＜オムニ軍＞" && line != "＜サイフェルト軍＞" && line != "＜未所属＞") {
                layout = nullptr;
            }
        } else if (layout && line.rfind(key, 0) == 0 && line != key + "なし") {
            files[line.substr(key.size())] = *layout;
        }
    }
    return true;
}

bool WriteUnitModels(const BuildContext& context) {
    std::map<std::string, Layout> files;
    if (!ListedUnits(context.source / "lists" / "ユニットリスト.txt", files)) return false;
    const fs::path folder = context.out / "Data" / "Unit";
    bool ok = true;
    for (const auto& [name, layout] : files) {
        CModelCache image;
        if (!FillVehicleModel(name, image)) {
            std::fprintf(stderr, "mkdata: the unit list names %s, which has no sample model\n", name.c_str());
            ok = false;
            continue;
        }
        ok = WriteModelImage(folder / name, image) && ok;
        if (layout != Layout::kModelOnly) ok = WriteSampleFile(folder / FrameInfoName(name), FrameInfo(layout, image)) && ok;
    }
    for (const auto& [name, bytes] : VehicleTextures()) ok = WriteSampleFile(folder / name, bytes) && ok;
    return ok;
}

}  // namespace

std::vector<BuildStep> VehicleBuildSteps() { return {{"vehicle models", WriteUnitModels}}; }
