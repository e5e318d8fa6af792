/*
 * Turns a CP932 game path into a native path under the program folder and opens or writes the file
 * there. SplitGamePath checks the text and cuts it into UTF-8 names. ResolveGamePath walks those
 * names down from the program folder, asking FindEntry at each level how the name is really
 * spelled on disk. OpenGameFile and WriteGameFile both go through that walk and treat a refused
 * path as a failure. The program folder is the one piece of shared state, and a mutex guards it.
 */
#include "platform/files/GamePath.h"

#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace platform {
namespace fs = std::filesystem;

namespace {

std::mutex g_folderMutex;
// Holds the executable's folder too, once GetProgramFolder has looked it up; empty means that no
// lookup or override has filled it yet.
fs::path g_folderOverride;

fs::path ExecutableFolder() {
    std::error_code ec;
    // Linux keeps this link to the running program; when it cannot be read, the current folder is
    // used instead.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        return fs::current_path(ec);
    }
    return exe.parent_path();
}

// Folds to lower case, in UTF-8, the letters a game path can hold in two cases: ASCII A-Z,
// full-width Ａ-Ｚ (EF BC A1-BA), Greek Α-Ω (CE 91-A9), Cyrillic А-Я and Ё (D0 81, D0 90-AF)
// and the Roman numerals (E2 85 A0-AF).
std::string FoldCaseUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const auto put = [&](unsigned b) { out.push_back(static_cast<char>(b)); };
    for (size_t i = 0; i < text.size();) {
        const unsigned c = byte(i);
        // A byte past the end reads as 0, which fits none of the ranges below, so a sequence cut
        // short is copied unchanged.
        const unsigned n = i + 1 < text.size() ? byte(i + 1) : 0;
        const unsigned t = i + 2 < text.size() ? byte(i + 2) : 0;
        if (c >= 'A' && c <= 'Z') {
            put(c + 0x20);
            i += 1;
        } else if ((c == 0xCE && n >= 0x91 && n <= 0x9F) || (c == 0xD0 && n >= 0x90 && n <= 0x9F)) {
            // The small letter is 0x20 further on under the same lead byte: CE 91 (Α) becomes CE
            // B1 (α).
            put(c);  // Α-Ο, А-П
            put(n + 0x20);
            i += 2;
        } else if ((c == 0xCE && n >= 0xA0 && n <= 0xA9 && n != 0xA2) || (c == 0xD0 && n >= 0xA0 && n <= 0xAF)) {
            // Adding 0x20 here would pass BF, the highest trail byte, so the lead byte goes up by
            // one instead: CE A9 (Ω) becomes CF 89 (ω).
            put(c + 1);  // Π-Ω, Р-Я
            put(n - 0x20);
            i += 2;
        } else if (c == 0xD0 && n == 0x81) {
            put(0xD1);  // Ё
            put(0x91);
            i += 2;
        } else if (c == 0xEF && n == 0xBC && t >= 0xA1 && t <= 0xBA) {
            put(0xEF);
            put(0xBD);
            put(t - 0x20);
            i += 3;
        } else if (c == 0xE2 && n == 0x85 && t >= 0xA0 && t <= 0xAF) {
            put(0xE2);
            put(0x85);
            put(t + 0x10);
            i += 3;
        } else {
            // Going on one byte at a time is enough in valid UTF-8: a trail byte (80-BF) can never
            // be taken for the first byte of a case above.
            put(c);
            i += 1;
        }
    }
    return out;
}

// Only the first two characters count, so "C:" and "C:file" are both drive names.
bool IsDriveName(std::string_view component) {
    return component.size() >= 2 && component[1] == ':' &&
           ((component[0] >= 'A' && component[0] <= 'Z') || (component[0] >= 'a' && component[0] <= 'z'));
}

// The UTF-8 components of a game path, or nothing when the path is refused.
std::optional<std::vector<std::string>> SplitGamePath(std::string_view cp932Path) {
    // A zero byte inside the path would end it early in C calls such as fopen.
    if (cp932Path.empty() || cp932Path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string utf8;
    if (!TryCp932ToUtf8(cp932Path, utf8)) {
        return std::nullopt;
    }
    // In CP932 the second byte of a character can be 0x5C, as in 表 (95 5C); replacing before the
    // conversion would cut such a name in two.
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    if (utf8.front() == '/') {
        return std::nullopt;
    }
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= utf8.size()) {
        // After the last name find gives npos, which min turns into the end of the text; start
        // then becomes size + 1 and the loop ends.
        size_t end = std::min(utf8.find('/', start), utf8.size());
        std::string_view part = std::string_view(utf8).substr(start, end - start);
        const bool last = end == utf8.size();
        start = end + 1;
        // The system drops spaces and dots from the end of the last name ("Sprite.dat " opens
        // "Sprite.dat").
        if (last && part != "." && part != "..") {
            // For a name of spaces and dots alone, such as "...", the search gives npos, and npos
            // + 1 is 0: the part becomes empty and is skipped below.
            part = part.substr(0, part.find_last_not_of(" .") + 1);
        }
        if (part.empty() || part == ".") {
            continue;
        }
        // ".." goes back up a component, as the game's own paths may; one that would climb
        // above the program folder is refused.
        if (part == "..") {
            if (components.empty()) {
                return std::nullopt;
            }
            // The step back is made on the text alone: for "Data\..\Save\a.dat" the Data folder is
            // never looked up and need not exist.
            components.pop_back();
            continue;
        }
        if (components.empty() && IsDriveName(part)) {
            return std::nullopt;
        }
        components.emplace_back(part);
    }
    if (components.empty()) {
        return std::nullopt;
    }
    return components;
}

// foldedWanted must already have gone through FoldCaseUtf8; only the entry's name is folded here.
bool NameMatches(const std::string& entryName, const std::string& foldedWanted) {
    if (FoldCaseUtf8(entryName) == foldedWanted) {
        return true;
    }
    // A name stored as raw CP932 bytes.
    std::string converted;
    bool hasHighBytes = std::any_of(entryName.begin(), entryName.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return hasHighBytes && TryCp932ToUtf8(entryName, converted) && FoldCaseUtf8(converted) == foldedWanted;
}

// The entry of folder named like component, exact match first.
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& component) {
    std::error_code ec;
    fs::path exact = folder / component;
    // symlink_status does not follow links, so a link counts as an entry even when its target is
    // gone.
    if (fs::exists(fs::symlink_status(exact, ec))) {
        return exact;
    }
    const std::string wanted = FoldCaseUtf8(component);
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (NameMatches(name, wanted)) {
            matches.push_back(std::move(name));
        }
    }
    // A listing that breaks off yields nothing, even when a match was already found, because the
    // first in name order may not have been seen.
    if (ec || matches.empty()) {
        return std::nullopt;
    }
    // Folders are listed in no fixed order; taking the smallest name makes the choice repeatable,
    // "DATA" before "Data".
    return folder / *std::min_element(matches.begin(), matches.end());
}

}  // namespace

fs::path GetProgramFolder() {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    if (g_folderOverride.empty()) {
        g_folderOverride = ExecutableFolder();
    }
    return g_folderOverride;
}

void SetProgramFolder(const fs::path& folder) {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    g_folderOverride = folder.empty() ? ExecutableFolder() : folder;
}

std::optional<fs::path> ResolveGamePath(std::string_view cp932Path, PathUse use) {
    std::optional<std::vector<std::string>> components = SplitGamePath(cp932Path);
    if (!components) {
        return std::nullopt;
    }
    fs::path current = GetProgramFolder();
    std::error_code ec;
    for (size_t i = 0; i < components->size(); ++i) {
        const bool last = i + 1 == components->size();
        if (!fs::is_directory(current, ec)) {
            return std::nullopt;
        }
        // A write searches as well, so "SAVE.DAT" reaches an existing "Save.dat" and does not
        // create a second file beside it.
        std::optional<fs::path> found = FindEntry(current, (*components)[i]);
        if (!found) {
            if (last && use == PathUse::Write) {
                return current / (*components)[i];
            }
            return std::nullopt;
        }
        current = *found;
    }
    if (fs::is_directory(current, ec)) {
        return std::nullopt;
    }
    return current;
}

FILE* OpenGameFile(std::string_view cp932Path, const char* mode) {
    if (mode == nullptr) {
        return nullptr;
    }
    std::string_view m(mode);
    // "r+" also writes but cannot create a file, so it resolves as a read and the file must exist.
    PathUse use = m.find_first_of("wa") != std::string_view::npos ? PathUse::Write : PathUse::Read;
    std::optional<fs::path> path = ResolveGamePath(cp932Path, use);
    if (!path) {
        return nullptr;
    }
    return std::fopen(path->c_str(), mode);
}

bool WriteGameFile(std::string_view cp932Path, std::string_view bytes) {
    const auto path = ResolveGamePath(cp932Path, PathUse::Write);
    return path && WriteFileReplacing(*path, bytes);
}

}  // namespace platform
