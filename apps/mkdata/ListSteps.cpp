/*
 * Turns the UTF-8 list texts of the source folder into the list files of the output's Data tree.
 * Each step first writes its text there as CP932, then reads that copy back through the game's own
 * list class, so a text the loader refuses fails the build. All but the map-object list are then
 * saved as a .dat beside the text. The program folder must point at the output tree before a list
 * is loaded, since the game paths are relative to it.
 */
#include "apps/mkdata/ListSteps.h"

#include "apps/common/ListEntries.h"
#include "apps/common/ShownText.h"
#include "apps/common/ToolInputs.h"
#include "game/data/AiData.h"
#include "game/data/BgmData.h"
#include "game/data/BulletData.h"
#include "game/data/CartridgeData.h"
#include "game/data/EffectData.h"
#include "game/data/MapObjectList.h"
#include "game/data/MissionList.h"
#include "game/data/SoundData.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

#include <cstdio>
#include <string>

namespace fs = std::filesystem;

namespace {

// The sample map whose MapObject folder receives the map-object list.
constexpr const char* kSampleMapFolder = "Map/Field01";

// The lists built from text, by the names of their files.
constexpr const char* kListNames[] = {"ユニットリスト", "武器リスト", "ミッションリスト", "ＡＩリスト",
                                      "弾リスト", "薬莢リスト", "エフェクトリスト", "効果音リスト",
                                      "ＢＧＭリスト", "マップオブジェクトリスト"};

// The steps and the check for missing sources both take their path from here, so they look for the
// same file.
fs::path ListSource(const fs::path& source, const std::string& name) { return source / "lists" / (name + ".txt"); }

// Writes data/lists/<name>.txt as CP932 to Data/<folder>/<name>.txt; returns its game path.
bool WriteListText(const BuildContext& context, const std::string& name, const std::string& folder,
                   std::string& gamePath) {
    std::string utf8;
    std::string cp932;
    const fs::path source = ListSource(context.source, name);
    if (!ToolFileWithin("mkdata", source.c_str(), "a list source", kMaxListSourceBytes)) return false;
    if (!platform::ReadWholeFile(source, kMaxListSourceBytes, utf8)) {
        std::fprintf(stderr, "mkdata: cannot read %s\n", ShownText(source.native()).c_str());
        return false;
    }
    // Converted before any folder is made, so a text that CP932 cannot hold leaves the output tree
    // untouched.
    if (!platform::TryUtf8ToCp932(utf8, cp932)) {
        std::fprintf(stderr, "mkdata: %s is not UTF-8 text that CP932 can hold\n", ShownText(source.native()).c_str());
        return false;
    }
    const fs::path folderPath = context.out / "Data" / folder;
    std::error_code ec;
    // The folder may be several levels deep, as in Map/Field01/MapObject. One that already exists
    // leaves ec clear, so ec is tested and not the return value.
    fs::create_directories(folderPath, ec);
    if (ec || !platform::WriteFileReplacing(folderPath / (name + ".txt"), cp932)) {
        std::fprintf(stderr, "mkdata: cannot write into %s\n", ShownText(folderPath.native()).c_str());
        return false;
    }
    // No extension, so that the caller can add .txt or .dat: folder "Unit" gives
    // Data/Unit/ユニットリスト, in CP932. It is set only on success.
    gamePath = platform::Utf8ToCp932("Data/" + folder + "/" + name);
    return true;
}

// The text through the list's own loader, then its writer, beside the text.
template <class List>
bool CompileList(const BuildContext& context, const char* name, const char* folder) {
    std::string path;
    if (!WriteListText(context, name, folder, path)) {
        return false;
    }
    platform::SetProgramFolder(context.out);
    List list;
    if (!list.LoadText((path + ".txt").c_str())) return false;
    // A text can load and still yield no entry. Stopping here keeps an empty list from being
    // saved, though the .txt is already written.
    if (ListEntryCount(list) == 0) {
        std::fprintf(stderr, "mkdata: no entry could be read from %s\n",
                     ShownText(ListSource(context.source, name).native()).c_str());
        return false;
    }
    return list.Save((path + ".dat").c_str());
}

// The map-object list exists only as text; it is checked by loading it.
bool BuildMapObjectList(const BuildContext& context) {
    std::string path;
    if (!WriteListText(context, "マップオブジェクトリスト", std::string(kSampleMapFolder) + "/MapObject", path)) {
        return false;
    }
    platform::SetProgramFolder(context.out);
    CMapObjectList list;
    // The list is dropped after loading; only the result counts, and no .dat is written.
    return list.LoadMapObjectList((path + ".txt").c_str());
}

}  // namespace

std::vector<fs::path> MissingListSources(const fs::path& source) {
    std::vector<fs::path> missing;
    for (const char* name : kListNames) {
        std::error_code ec;
        const fs::path file = ListSource(source, name);
        // With ec, a folder that is absent or cannot be read counts as a missing file instead of
        // throwing.
        if (!fs::is_regular_file(file, ec)) missing.push_back(file);
    }
    return missing;
}

// The names here must match kListNames, or the check for missing sources will not cover what the
// steps read. A class given to CompileList needs LoadText, Save and a ListEntryCount that accepts
// it.
std::vector<BuildStep> ListBuildSteps() {
    return {
        {"unit list", [](const BuildContext& c) { return CompileList<CUnitData>(c, "ユニットリスト", "Unit"); }},
        {"weapon list", [](const BuildContext& c) { return CompileList<CWeaponData>(c, "武器リスト", "Weapon"); }},
        {"mission list", [](const BuildContext& c) { return CompileList<CMissionList>(c, "ミッションリスト", "Mission"); }},
        {"AI list", [](const BuildContext& c) { return CompileList<CAiData>(c, "ＡＩリスト", "AI"); }},
        {"bullet list", [](const BuildContext& c) { return CompileList<CBulletData>(c, "弾リスト", "Bullet"); }},
        {"cartridge list", [](const BuildContext& c) { return CompileList<CCartridgeData>(c, "薬莢リスト", "Cartridge"); }},
        {"effect list", [](const BuildContext& c) { return CompileList<CEffectData>(c, "エフェクトリスト", "Effect"); }},
        {"sound list", [](const BuildContext& c) { return CompileList<CSoundData>(c, "効果音リスト", "SOUND"); }},
        {"music list", [](const BuildContext& c) { return CompileList<CBgmData>(c, "ＢＧＭリスト", "BGM"); }},
        {"map-object list", &BuildMapObjectList},
    };
}
