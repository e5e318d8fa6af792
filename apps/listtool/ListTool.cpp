// listtool: builds a list's .dat from its text and prints lists readably.
//   listtool compile KIND TEXT OUT.dat   text (CP932) through the list's loader, then its writer
//   listtool dump KIND FILE              every record of a .txt or .dat list, in UTF-8
// The loaders' debug lines go to standard error.
// KIND: unit weapon mission ai bullet cartridge effect sound bgm smoke ams mapobject
#include "apps/common/ListEntries.h"
#include "apps/common/ReportOutput.h"
#include "apps/common/ToolInputs.h"
#include "apps/common/ToolOptions.h"
#include "apps/listtool/ListDump.h"
#include "engine/core/DebugLog.h"
#include "game/data/AiData.h"
#include "game/data/BgmData.h"
#include "game/data/BulletData.h"
#include "game/data/CartridgeData.h"
#include "game/data/EffectData.h"
#include "game/data/ListFile.h"
#include "game/data/MapObjectList.h"
#include "game/data/MissionList.h"
#include "game/data/SmokeData.h"
#include "game/data/SoundData.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"
#include "platform/dialog/MessageBox.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The user's native path of a file and its game path (the program folder is set to "/").
struct ListPath {
    const char* native;
    std::string game;
};

// Whether bytes are UTF-8 text with at least one character beyond ASCII.
bool IsWideUtf8(std::string_view bytes) {
    bool wide = false;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                              : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        wide = wide || length > 1;
        i += length;
    }
    return wide;
}

// Why a text gave no entry: it is not CP932 (UTF-8 text is told by its multi-byte characters),
// or nothing in it reads as an entry.
std::string WhyNoEntry(const char* native) {
    std::string bytes, utf8;
    platform::ReadWholeFile(native, kMaxListTextBytes, bytes);
    if (IsWideUtf8(bytes)) return "it is UTF-8 text, not CP932";
    if (!platform::TryCp932ToUtf8(bytes, utf8)) return "it is not CP932 text";
    return "nothing in it reads as an entry";
}

template <class List>
int Compile(const ListPath& text, const char* dat) {
    List list;
    if (!list.LoadText(text.game.c_str())) {
        std::fprintf(stderr, "listtool: the text %s does not load\n", ShownName(text.native).c_str());
        return 1;
    }
    if (ListEntryCount(list) == 0) {
        std::fprintf(stderr, "listtool: no entry could be read from %s: %s\n", ShownName(text.native).c_str(),
                     WhyNoEntry(text.native).c_str());
        return 1;
    }
    // Written under the name given, whatever its bytes.
    std::string why;
    if (platform::WriteFileReplacing(dat, list.EncodeBin(), &why)) return 0;
    std::fprintf(stderr, "listtool: cannot write %s: %s\n", ShownName(dat).c_str(), ShownName(why).c_str());
    return 1;
}

int NotLoaded(const ListPath& file) {
    std::fprintf(stderr, "listtool: the list %s does not load\n", ShownName(file.native).c_str());
    return 1;
}

bool IsDat(const char* native) {
    const char* dot = std::strrchr(native, '.');
    return dot != nullptr && std::strcmp(dot, ".dat") == 0;
}

// A .dat holds its list and nothing after it: bytes past the list are another kind of list
// (or no list) that happened to start as one of this kind.
template <class List>
int Dump(const ListPath& file, const char* kind) {
    List list;
    if (!list.Load(file.game.c_str())) return NotLoaded(file);
    std::error_code ec;
    const uintmax_t size = fs::file_size(file.native, ec);
    const size_t listed = list.EncodeBin().size();
    if (IsDat(file.native) && !ec && size != listed) {
        std::fprintf(stderr, "listtool: %s is not a %s list: such a list of its counts holds %zu bytes, the file %ju\n",
                     ShownName(file.native).c_str(), kind, listed, size);
        return 1;
    }
    DumpList(list, stdout);
    return 0;
}

// Whether the text holds one of the map object list's category headers: the loader passes over
// a category whose header is missing, and so would take any bytes for a list of none.
bool HoldsMapObjectHeader(const char* native) {
    std::string bytes;
    platform::ReadWholeFile(native, kMaxListTextBytes, bytes);
    for (const char* header : CMapObjectList::kHeaders) {
        if (bytes.find(platform::Utf8ToCp932(header)) != std::string::npos) return true;
    }
    return false;
}

int DumpMapObjects(const ListPath& file, const char*) {
    CMapObjectList list;
    if (!list.LoadMapObjectList(file.game.c_str())) return NotLoaded(file);
    if (!HoldsMapObjectHeader(file.native)) {
        std::fprintf(stderr, "listtool: %s is not a map object list: it holds none of its category headers\n",
                     ShownName(file.native).c_str());
        return 1;
    }
    DumpMapObjectList(list, stdout);
    return 0;
}

struct Kind {
    const char* name;
    int (*compile)(const ListPath&, const char*);
    int (*dump)(const ListPath&, const char*);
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
    if (!problem.empty()) std::fprintf(stderr, "listtool: %s\n", platform::PrintableText(problem).c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

std::optional<ListPath> PathOf(const char* native) {
    std::optional<std::string> game = GamePathFromRoot("listtool", native);
    if (!game) return std::nullopt;
    return ListPath{native, *game};
}

// The loaders' lines on standard error, each file named as the user named it: the loaders see
// game paths from the root folder, without its leading "/".
void ShowLoaderLines(std::vector<ListPath> files) {
    DebugLog.SetSink([files = std::move(files)](const std::string& text) {
        std::string line = text;
        for (const ListPath& file : files) {
            const std::string game = "(" + platform::PrintableText(platform::Cp932ToUtf8(file.game)) + ")";
            const std::string native = "(" + ShownName(file.native) + ")";
            for (size_t at = line.find(game); at != std::string::npos; at = line.find(game, at + native.size()))
                line.replace(at, game.size(), native);
        }
        std::fprintf(stderr, "%s\n", platform::PrintableText(line).c_str());
    });
}

}  // namespace

int main(int argc, char** argv) {
    FailOnLostReport("listtool");
    // The loaders' error boxes are said on standard error alone.
    platform::SendMessageBoxesToStandardError();
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage)) return *end;
    if (argc < 2) {
        return Usage("no command given");
    }
    const std::string command = argv[1];
    if (command != "compile" && command != "dump") {
        return Usage("unknown command " + command);
    }
    if (argc != (command == "compile" ? 5 : 4)) {
        return Usage(command == "compile" ? "compile takes KIND TEXT OUT.dat" : "dump takes KIND FILE");
    }
    const Kind* kind = FindKind(argv[2]);
    if (kind == nullptr) {
        return Usage(std::string("unknown kind ") + argv[2]);
    }
    if (command == "compile" && kind->compile == nullptr) {
        return Usage(std::string("the kind ") + argv[2] + " is dumped only");
    }
    platform::SetProgramFolder("/");
    // The loaders' lines (and the cause of a failure) go to standard error.
    if (command == "compile") {
        if (!ToolFileReadable("listtool", argv[3], "a list file") || !ToolFileWritable("listtool", argv[4])) return 1;
        std::optional<ListPath> text = PathOf(argv[3]);
        if (!text) return 1;
        ShowLoaderLines({*text});
        return kind->compile(*text, argv[4]);
    }
    if (!ToolFileReadable("listtool", argv[3], "a list file")) return 1;
    std::optional<ListPath> file = PathOf(argv[3]);
    if (!file) return 1;
    ShowLoaderLines({*file});
    return kind->dump(*file, kind->name);
}
