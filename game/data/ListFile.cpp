/*
 * Moves list files between game paths and byte strings, and reports what goes wrong. ReadListFile
 * and ReadListDatStart share ReadListBytes and differ in the size limit and the opening log line;
 * WriteListFile is the counterpart for saving. Failures to resolve, read or write a path are
 * logged and shown in a box, while a null path shows none. Paths come in as CP932 and are
 * converted to UTF-8 for the log.
 */
#include "game/data/ListFile.h"

#include "engine/core/AppManager.h"
#include "engine/core/DebugLog.h"
#include "platform/dialog/MessageBox.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

#include <cstring>

namespace {

const char* ExtensionOf(ListFileKind kind) {
    return kind == ListFileKind::Text ? "txt" : "dat";
}

}  // namespace

std::optional<ListFileKind> ListKindOf(const char* path) {
    // A bytewise search is enough for CP932: the second byte of a double-byte character is 0x40 or
    // above, so it cannot be mistaken for '.' (0x2E). "a.txt.dat" counts as binary.
    const char* dot = path != nullptr ? std::strrchr(path, '.') : nullptr;
    if (dot == nullptr) {
        return std::nullopt;
    }
    if (std::strcmp(dot + 1, "txt") == 0) {
        return ListFileKind::Text;
    }
    if (std::strcmp(dot + 1, "dat") == 0) {
        return ListFileKind::Binary;
    }
    return std::nullopt;
}

std::string PathForLog(const char* path) {
    // Control characters (terminal escape codes) as \xNN.
    return path != nullptr ? platform::PrintableText(platform::Cp932ToUtf8(path)) : std::string();
}

namespace {

bool ReadListBytes(const ListNames& names, const char* operation, const char* path, ListFileKind kind, size_t most,
                   std::string& bytes) {
    const std::string shown = PathForLog(path);
    std::optional<std::filesystem::path> file = platform::ResolveGamePath(path, platform::PathUse::Read);
    // Text has to be complete before it can be parsed, whereas a .dat may be cut at the limit
    // because LoadBin can ask for more. The test of file comes first, so an unresolved path is not
    // dereferenced.
    const bool read = file && (kind == ListFileKind::Binary ? platform::ReadFileStart(*file, most, bytes)
                                                            : platform::ReadWholeFile(*file, most, bytes));
    if (!read) {
        DebugPrint("%s::%s ファイルオープンエラー(%s)", names.className, operation, shown.c_str());
        ShowListOpenError(names.list, kind);
        return false;
    }
    return true;
}

}  // namespace

bool ReadListFile(const ListNames& names, const char* operation, const char* path, ListFileKind kind,
                  std::string& bytes) {
    DebugPrint("○%sロード開始(%s)", names.list, PathForLog(path).c_str());
    if (path == nullptr) {
        DebugPrint("%s::%s 引数異常エラー", names.className, operation);
        return false;
    }
    // LoadBin assumes this same kFirstDatBytes limit when it judges from the size whether the file
    // goes on; change both together.
    const size_t most = kind == ListFileKind::Binary ? kFirstDatBytes : kMaxListTextBytes;
    return ReadListBytes(names, operation, path, kind, most, bytes);
}

bool ReadListDatStart(const ListNames& names, const char* path, size_t most, std::string& bytes) {
    return path != nullptr && ReadListBytes(names, "LoadBin", path, ListFileKind::Binary, most, bytes);
}

bool WriteListFile(const ListNames& names, const char* path, const std::string& bytes) {
    const std::string shown = PathForLog(path);
    DebugPrint("○%sセーブ開始(%s)", names.list, shown.c_str());
    if (path == nullptr) {
        DebugPrint("%s::Save 引数異常エラー", names.className);
        return false;
    }
    std::optional<std::filesystem::path> file = platform::ResolveGamePath(path, platform::PathUse::Write);
    if (!file || !platform::WriteFileReplacing(*file, bytes)) {
        DebugPrint("%s::Save ファイルオープンエラー(%s)", names.className, shown.c_str());
        // The kind is fixed because Save writes only the binary form.
        ShowListOpenError(names.list, ListFileKind::Binary);
        return false;
    }
    return true;
}

void LogListLoaded(const ListNames& names) {
    DebugPrint("○%sロード完了", names.list);
}

void LogListSaved(const ListNames& names) {
    DebugPrint("○%sセーブ完了", names.list);
}

void ReportDamagedList(const ListNames& names, const char* path, int section) {
    // A section of -1 means the data ended before the first section.
    DebugPrint("%s::LoadBin データ破損エラー(%s)(%d)", names.className, PathForLog(path).c_str(), section);
    ShowListOpenError(names.list, ListFileKind::Binary);
}

void ShowListOpenError(const char* list, ListFileKind kind) {
    // The parts are joined as UTF-8 and converted once, since the box is given CP932 text.
    const std::string text = platform::Utf8ToCp932(std::string(list) + "." + ExtensionOf(kind) + " オープン エラー");
    platform::MessageBox(GetMainWindow(), text.c_str(), SJIS("エラー"), platform::MB_TOPMOST | platform::MB_ICONERROR);
}
