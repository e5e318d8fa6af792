// The vehicles' frame-information files name frames of the sample unit model by their place
// in its frame list: 0 Root, 1 Body, 2 UpperBody, 3 Legs, 4-14 the mounts of weapon slots 0-10,
// 15 and 16 the grips, 17 and 18 the tracks. The upper body serves as turret (and as the
// helicopter's aim), the first body mount as the tracked vehicle's gun, the legs as the
// helicopter's landing gear and the grips as its rotors. The sample model's animation is 600
// key ticks long: the drive ranges start at 0 (forward) and 200 (reverse), the destruction
// range runs 400-460.
#include "apps/mkdata/VehicleSteps.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "game/data/ByteCodec.h"
#include "platform/files/FileIo.h"

namespace fs = std::filesystem;

namespace {

enum class Layout { kNone, kTracked, kWheeled, kBattery, kHelicopter };

constexpr int32_t kBody = 1, kUpperBody = 2, kLegs = 3, kFirstMount = 4, kGripL = 15, kGripR = 16;
constexpr int32_t kNoFrame = -1;
constexpr int32_t kVersion = 1;
constexpr int32_t kReverseStart = 200, kWreckStart = 400, kWreckEnd = 460;
constexpr int kMounts = 11;

// The vehicle sections of the unit list by their headers.
const std::map<std::string, Layout> kSections = {
    {"＜戦車＞", Layout::kTracked},          {"＜装甲車（装軌車両）＞", Layout::kTracked},
    {"＜対空車両＞", Layout::kTracked},      {"＜装甲車（装輪車両）＞", Layout::kWheeled},
    {"＜トラック＞", Layout::kWheeled},      {"＜ＭＬＲＳ＞", Layout::kWheeled},
    {"＜対地砲台＞", Layout::kBattery},      {"＜戦闘ヘリ＞", Layout::kHelicopter},
};

void Values(CByteWriter& out, std::initializer_list<int32_t> values) {
    for (int32_t v : values) out.I32(v);
}

std::string FrameInfo(Layout layout, bool turret) {
    CByteWriter out;
    out.I32(kVersion);
    switch (layout) {
        case Layout::kTracked:  // AnimStart[6], AnimEnd[6], turret, gun, spare
            Values(out, {0, 0, kReverseStart, 0, 0, kWreckStart, 0, 0, 0, 0, 0, kWreckEnd});
            Values(out, {kUpperBody, kFirstMount + 6, kNoFrame});
            break;
        case Layout::kWheeled:  // AnimStart[4], AnimEnd[4], turret, 3 spare, 8 wheels
            Values(out, {0, 0, kReverseStart, kWreckStart, 0, 0, 0, kWreckEnd});
            out.I32(turret ? kUpperBody : kNoFrame);
            for (int i = 0; i < 3 + 8; ++i) out.I32(kNoFrame);
            break;
        case Layout::kBattery:  // AnimStart[2], AnimEnd[2], turret, 2 spare
            Values(out, {0, kWreckStart, 0, kWreckEnd, kUpperBody, kNoFrame, kNoFrame});
            break;
        case Layout::kHelicopter:  // 2 unused, aim, hidden, main rotor, hidden, tail rotor, turret, spare
            Values(out, {0, 0, kUpperBody, kLegs, kGripL, kNoFrame, kGripR, kUpperBody, kNoFrame});
            break;
        case Layout::kNone: break;
    }
    for (int slot = 0; slot < kMounts; ++slot) out.I32(kFirstMount + slot);
    return std::string(out.Data());
}

// Model file name and layout of every vehicle record, in list order.
bool ListedVehicles(const fs::path& text, std::map<std::string, std::string>& files) {
    std::string utf8;
    if (!platform::ReadWholeFile(text, 16u << 20, utf8)) {
        std::fprintf(stderr, "mkdata: cannot read %s\n", text.c_str());
        return false;
    }
    std::istringstream lines(utf8);
    const std::string key = "ファイル名 : ";
    Layout layout = Layout::kNone;
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.rfind("＜", 0) == 0) {
            auto found = kSections.find(line);
            layout = found == kSections.end() ? Layout::kNone : found->second;
        } else if (layout != Layout::kNone && line.rfind(key, 0) == 0) {
            std::string name = line.substr(key.size());
            const size_t dot = name.find_last_of('.');
            if (dot == std::string::npos || name == "なし") continue;
            // Trucks carry no turret.
            const bool turret = !(layout == Layout::kWheeled && name.rfind("Truck", 0) == 0);
            files[name.substr(0, dot + 1) + "PRM"] = FrameInfo(layout, turret);
        }
    }
    return true;
}

bool WriteVehicleFrameInfo(const BuildContext& context) {
    std::map<std::string, std::string> files;
    if (!ListedVehicles(context.source / "lists" / "ユニットリスト.txt", files)) return false;
    bool ok = true;
    for (const auto& [name, bytes] : files) {
        const fs::path file = context.out / "Data" / "Unit" / name;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (ec || !platform::WriteFileReplacing(file, bytes)) {
            std::fprintf(stderr, "mkdata: cannot write %s\n", file.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

std::vector<BuildStep> VehicleBuildSteps() { return {{"vehicle frames", WriteVehicleFrameInfo}}; }
