#pragma once
// File access shared by the data lists: choosing the loader by extension, reading and writing
// list files by game path, the debug lines of loads and saves, and the open-error box.
#include <cstddef>
#include <optional>
#include <string>

// Far above any list the game ships: a text longer than this is refused rather than read.
constexpr size_t kMaxListTextBytes = size_t{64} << 20;
// The most of a .dat that is read: what any text within that makes, since no record takes more
// than 21 times the shortest text that makes it (the most is a sound record of a kind that
// reads no volume, 532 bytes from 26). A .dat is read as far as its counts reach, starting
// with its first kFirstDatBytes; a count reaching past this is refused.
constexpr size_t kMaxListDatBytes = 21 * kMaxListTextBytes;
constexpr size_t kFirstDatBytes = size_t{1} << 20;

// Names a list uses in its debug lines and its message box (UTF-8).
struct ListNames {
    const char* list;       // list file name without extension, e.g. "弾リスト"
    const char* className;  // e.g. "CBulletData"
};

enum class ListFileKind { Text, Binary };

// The loader for a path by the text after its last '.' ("txt" or "dat", case-sensitive);
// nothing for a null path, a path without '.', or any other extension.
std::optional<ListFileKind> ListKindOf(const char* path);

// Logs the start of a load and reads the whole file at the game path (CP932; a .dat up to its
// first kFirstDatBytes). A null path, a path that does not resolve or a file that cannot be
// read logs the cause; the two last also show the open-error box. operation names the caller
// in the log ("LoadText").
bool ReadListFile(const ListNames& names, const char* operation, const char* path, ListFileKind kind,
                  std::string& bytes);
// Reads the first `most` bytes of the .dat at the game path again (all of a shorter file), as
// ReadListFile does but for the start of the load.
bool ReadListDatStart(const ListNames& names, const char* path, size_t most, std::string& bytes);

// Logs the start of a save and writes bytes to the game path (replacing the old file only once
// the new one is complete). Failures are logged; an unwritable file shows the ".dat" box.
bool WriteListFile(const ListNames& names, const char* path, const std::string& bytes);

// Logs the end of a successful load or save.
void LogListLoaded(const ListNames& names);
void LogListSaved(const ListNames& names);

// Logs that the .dat at path does not hold what its counts announce, and shows the ".dat" box.
void ReportDamagedList(const ListNames& names, const char* path, int section);

// The box "<list>.txt オープン エラー" or "<list>.dat オープン エラー", caption "エラー".
void ShowListOpenError(const char* list, ListFileKind kind);

// The CP932 path as UTF-8 for the debug stream ("" for null).
std::string PathForLog(const char* path);
