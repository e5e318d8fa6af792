// listtool: builds a list's .dat from its text and prints lists readably.
//   listtool compile KIND TEXT OUT.dat   text (CP932) through the list's loader, then its writer
//   listtool dump KIND FILE              every record of a .txt or .dat list, in UTF-8
// The loaders' debug lines go to standard error.
// KIND: unit weapon mission ai bullet cartridge effect sound bgm smoke ams mapobject
#include "apps/common/ToolInputs.h"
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

// The user's native path of a file and its game path (the program folder is set to "/").
struct ListPath {
    const char* native;
    std::string game;
};

template <class List>
int Compile(const ListPath& text, const ListPath& dat) {
    List list;
    if (!list.LoadText(text.game.c_str())) {
        std::fprintf(stderr, "listtool: the text %s does not load\n", text.native);
        return 1;
    }
    if (list.Save(dat.game.c_str())) return 0;
    std::fprintf(stderr, "listtool: cannot write %s\n", dat.native);
    return 1;
}

int NotLoaded(const ListPath& file) {
    std::fprintf(stderr, "listtool: the list %s does not load\n", file.native);
    return 1;
}

template <class List>
int Dump(const ListPath& file) {
    List list;
    if (!list.Load(file.game.c_str())) return NotLoaded(file);
    DumpList(list, stdout);
    return 0;
}

int DumpMapObjects(const ListPath& file) {
    CMapObjectList list;
    if (!list.LoadMapObjectList(file.game.c_str())) return NotLoaded(file);
    DumpMapObjectList(list, stdout);
    return 0;
}

struct Kind {
    const char* name;
    int (*compile)(const ListPath&, const ListPath&);
    int (*dump)(const ListPath&);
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
    "KIND: unit weapon mission ai bullet cartridge effect sound bgm smoke ams mapobject\n"
    "  (mapobject lists are dumped only)\n";

// The usage on standard error, after the problem when there is one.
int Usage(const std::string& problem = {}) {
    if (!problem.empty()) std::fprintf(stderr, "listtool: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// A list file to read: a file that exists and is no folder.
bool Readable(const char* native) {
    std::error_code ec;
    if (fs::is_directory(native, ec)) {
        std::fprintf(stderr, "listtool: %s is a folder, not a list file\n", native);
        return false;
    }
    if (!fs::is_regular_file(native, ec)) {
        std::fprintf(stderr, "listtool: cannot read %s: there is no such file\n", native);
        return false;
    }
    return true;
}

// A list file to write: its folder exists and the name is no folder.
bool Writable(const char* native) {
    std::error_code ec;
    if (fs::is_directory(native, ec)) {
        std::fprintf(stderr, "listtool: cannot write %s: it is a folder\n", native);
        return false;
    }
    const fs::path folder = fs::absolute(native, ec).parent_path();
    if (ec || !fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "listtool: cannot write %s: the folder %s does not exist\n", native, folder.c_str());
        return false;
    }
    return true;
}

std::optional<ListPath> PathOf(const char* native) {
    std::optional<std::string> game = GamePathFromRoot("listtool", native);
    if (!game) return std::nullopt;
    return ListPath{native, *game};
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage)) return *end;
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    if (command != "compile" && command != "dump") {
        return Usage("unknown command " + command);
    }
    if (argc != (command == "compile" ? 5 : 4)) {
        return Usage();
    }
    const Kind* kind = FindKind(argv[2]);
    if (kind == nullptr) {
        return Usage(std::string("unknown kind ") + argv[2]);
    }
    if (command == "compile" && kind->compile == nullptr) {
        return Usage(std::string("the kind ") + argv[2] + " is dumped only");
    }
    // The loaders' debug lines (and the cause of a failure) go to standard error.
    DebugLog.Enable();
    platform::SetProgramFolder("/");
    if (command == "compile") {
        if (!Readable(argv[3]) || !Writable(argv[4])) return 1;
        std::optional<ListPath> text = PathOf(argv[3]);
        std::optional<ListPath> dat = PathOf(argv[4]);
        return text && dat ? kind->compile(*text, *dat) : 1;
    }
    if (!Readable(argv[3])) return 1;
    std::optional<ListPath> file = PathOf(argv[3]);
    return file ? kind->dump(*file) : 1;
}
