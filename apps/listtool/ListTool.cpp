// listtool: builds a list's .dat from its text and prints lists readably.
//   listtool compile KIND TEXT OUT.dat   text (CP932) through the list's loader, then its writer
//   listtool dump KIND FILE              every record of a .txt or .dat list, in UTF-8
// The loaders' debug lines go to standard error.
// KIND: unit weapon mission ai bullet cartridge effect sound bgm smoke ams mapobject
#include "apps/common/ToolOptions.h"
#include "apps/listtool/ListDump.h"
#include "engine/core/DebugLog.h"
#include "game/data/AiData.h"
#include "game/data/BgmData.h"
#include "game/data/BulletData.h"
#include "game/data/CartridgeData.h"
#include "game/data/EffectData.h"
#include "game/data/MapObjectList.h"
#include "game/data/MissionList.h"
#include "game/data/SmokeData.h"
#include "game/data/SoundData.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// A native path as a game path under the root folder (the program folder is set to "/").
std::optional<std::string> GamePathOf(const char* native) {
    std::error_code ec;
    fs::path full = fs::absolute(native, ec).lexically_normal();
    std::string cp932;
    if (ec || !platform::TryUtf8ToCp932(full.relative_path().string(), cp932)) {
        std::fprintf(stderr, "listtool: cannot use the path %s\n", native);
        return std::nullopt;
    }
    return cp932;
}

template <class List>
int Compile(const std::string& text, const std::string& dat) {
    List list;
    if (!list.LoadText(text.c_str())) {
        std::fprintf(stderr, "listtool: the text does not load\n");
        return 1;
    }
    return list.Save(dat.c_str()) ? 0 : 1;
}

template <class List>
int Dump(const std::string& file) {
    List list;
    if (!list.Load(file.c_str())) {
        std::fprintf(stderr, "listtool: the list does not load\n");
        return 1;
    }
    DumpList(list, stdout);
    return 0;
}

int DumpMapObjects(const std::string& file) {
    CMapObjectList list;
    if (!list.LoadMapObjectList(file.c_str())) {
        std::fprintf(stderr, "listtool: the list does not load\n");
        return 1;
    }
    DumpMapObjectList(list, stdout);
    return 0;
}

struct Kind {
    const char* name;
    int (*compile)(const std::string&, const std::string&);
    int (*dump)(const std::string&);
};

template <class List>
constexpr Kind KindOf(const char* name) {
    return {name, &Compile<List>, &Dump<List>};
}

constexpr Kind kKinds[] = {
    KindOf<CUnitData>("unit"),         KindOf<CWeaponData>("weapon"),     KindOf<CMissionList>("mission"),
    KindOf<CAiData>("ai"),             KindOf<CBulletData>("bullet"),     KindOf<CCartridgeData>("cartridge"),
    KindOf<CEffectData>("effect"),     KindOf<CSoundData>("sound"),       KindOf<CBgmData>("bgm"),
    KindOf<CSmokeData>("smoke"),       KindOf<CAmsData>("ams"),           {"mapobject", nullptr, &DumpMapObjects},
};

const Kind* FindKind(const char* name) {
    for (const Kind& kind : kKinds) {
        if (std::strcmp(kind.name, name) == 0) {
            return &kind;
        }
    }
    return nullptr;
}

constexpr const char* kUsage =
    "usage: listtool compile KIND TEXT OUT.dat\n"
    "       listtool dump KIND FILE\n"
    "KIND: unit weapon mission ai bullet cartridge effect sound bgm smoke ams mapobject\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage)) return *end;
    if (argc < 4) {
        return Usage();
    }
    const std::string command = argv[1];
    const Kind* kind = FindKind(argv[2]);
    if (kind == nullptr) {
        return Usage();
    }
    // The loaders' debug lines (and the cause of a failure) go to standard error.
    DebugLog.Enable();
    platform::SetProgramFolder("/");
    if (command == "compile" && argc == 5 && kind->compile != nullptr) {
        std::optional<std::string> text = GamePathOf(argv[3]);
        std::optional<std::string> dat = GamePathOf(argv[4]);
        return text && dat ? kind->compile(*text, *dat) : 1;
    }
    if (command == "dump" && argc == 4) {
        std::optional<std::string> file = GamePathOf(argv[3]);
        return file ? kind->dump(*file) : 1;
    }
    return Usage();
}
