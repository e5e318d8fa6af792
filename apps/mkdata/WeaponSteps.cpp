/*
 * Writes one shared weapon model, with matching frame information, under each file name the weapon
 * list gives. The model and the information are built once, before the loop, and agree only
 * because the part order equals the positions in weapon_model. Two bracket models and two damaged
 * information files follow under fixed names. An unreadable list ends the step before anything is
 * written, while a failed write only makes its result false.
 */
#include "apps/mkdata/WeaponSteps.h"

#include <cstdio>
#include <set>

#include "apps/mkdata/ModelSteps.h"
#include "engine/render/ModelCache.h"
#include "game/data/ByteCodec.h"
#include "platform/files/FileIo.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 8;
// The version (4 bytes) and the first four of the eight muzzle slots (16 bytes).
constexpr size_t kShortBytes = 20;
constexpr uint32_t kWeaponColour = 0xFF404040;

bool WriteFile(const fs::path& file, const std::string& bytes) {
    std::error_code error;
    // The error is not checked here, since a folder that could not be made shows up as a failed
    // write below.
    fs::create_directories(file.parent_path(), error);
    if (platform::WriteFileReplacing(file, bytes)) return true;
    std::fprintf(stderr, "mkdata: cannot write %s\n", file.c_str());
    return false;
}

void FillBracketModel(CModelCache& image) {
    // A raised shoulder plate: it stands out above the hull where the machine's grip sits.
    FillModelParts(image, {BoxPart("Root", -1, 0, 0, 0), BoxPart("Bracket", 0, 0, 0, 0, 0.9f, 0.5f, 1.2f, 0xFFB09030)});
}

bool WriteWeapons(const BuildContext& context) {
    std::set<std::string> names;
    if (!ListedModels(context.source / "lists" / "武器リスト.txt", names)) return false;
    const fs::path folder = context.out / "Data" / "Weapon";
    CModelCache image;
    FillWeaponModel(image);
    const std::string info = WeaponFrameInfo();
    bool ok = true;
    for (const std::string& name : names) {
        // The write stands left of && so that it still runs after an earlier failure.
        ok = WriteModelImage(folder / name, image) && ok;
        ok = WriteFile(folder / FrameInfoName(name), info) && ok;
    }
    CModelCache bracket;
    FillBracketModel(bracket);
    for (const char* name : {"351aX5+_L_WMaunterOn.YXF", "351aX5+_R_WMaunterOn.YXF"}) {
        ok = WriteModelImage(folder / name, bracket) && ok;
    }
    ok = WriteFile(folder / "Test_Short.PRM", ShortWeaponFrameInfo()) && ok;
    ok = WriteFile(folder / "Test_Old.PRM", WeaponFrameInfo(0)) && ok;
    return ok;
}

}  // namespace

// A part's place in this list is its frame number, and its second argument is its parent's number,
// so inserting or moving a part means changing both these and weapon_model.
void FillWeaponModel(CModelCache& image) {
    // The barrel frame is a short drum that a rotary gun spins about its up axis; the tube and
    // the muzzles hang on the body, so a spinning drum moves no muzzle.
    FillModelParts(image, {BoxPart("Root", -1, 0, 0, 0),
                           BoxPart("Body", 0, 0, 0, 0, 0.2f, 0.25f, 0.8f, kWeaponColour),
                           BoxPart("Barrel", 1, 0, 0, 0.4f, 0.12f, 0.12f, 0.12f, 0xFF303030, 857),
                           BoxPart("Muzzle", 1, 0, 0, 0.7f),
                           BoxPart("EjectL", 1, -0.1f, 0.1f, 0.1f),
                           BoxPart("EjectR", 1, 0.1f, 0.1f, 0.1f),
                           BoxPart("Tube", 1, 0, 0, 0.4f, 0.06f, 0.06f, 0.6f, 0xFF202020),
                           BoxPart("Muzzle2", 1, 0.08f, 0, 0.7f)});
}

std::string WeaponFrameInfo(int32_t version) {
    CByteWriter out;
    out.I32(version);
    out.I32(weapon_model::kMuzzleFrame);
    out.I32(weapon_model::kSecondMuzzleFrame);
    // Unused slots are still written, which keeps the ejection ports at byte 36 (4 + 8 * 4).
    for (int i = 2; i < kFrames; ++i) out.I32(-1);
    out.I32(weapon_model::kEjectLeftFrame);
    out.I32(weapon_model::kEjectRightFrame);
    return out.Data();
}

std::string ShortWeaponFrameInfo() { return WeaponFrameInfo().substr(0, kShortBytes); }

std::vector<BuildStep> WeaponBuildSteps() { return {{"weapon models", WriteWeapons}}; }
