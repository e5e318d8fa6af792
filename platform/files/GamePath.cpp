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
fs::path g_folderOverride;

fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        return fs::current_path(ec);
    }
    return exe.parent_path();
}

// Folds ASCII A-Z and full-width Ａ-Ｚ (U+FF21-FF3A, EF BC A1-BA) to lower case in UTF-8.
std::string FoldCaseUtf8(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 0x20);
        } else if (c == 0xEF && i + 2 < out.size() && static_cast<unsigned char>(out[i + 1]) == 0xBC) {
            unsigned char last = static_cast<unsigned char>(out[i + 2]);
            if (last >= 0xA1 && last <= 0xBA) {
                out[i + 1] = static_cast<char>(0xBD);
                out[i + 2] = static_cast<char>(last - 0x20);
            }
            i += 2;
        }
    }
    return out;
}

bool IsDriveName(std::string_view component) {
    return component.size() >= 2 && component[1] == ':' &&
           ((component[0] >= 'A' && component[0] <= 'Z') || (component[0] >= 'a' && component[0] <= 'z'));
}

// The UTF-8 components of a game path, or nothing when the path is refused.
std::optional<std::vector<std::string>> SplitGamePath(std::string_view cp932Path) {
    if (cp932Path.empty() || cp932Path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string utf8;
    if (!TryCp932ToUtf8(cp932Path, utf8)) {
        return std::nullopt;
    }
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    if (utf8.front() == '/') {
        return std::nullopt;
    }
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= utf8.size()) {
        size_t end = std::min(utf8.find('/', start), utf8.size());
        std::string_view part = std::string_view(utf8).substr(start, end - start);
        const bool last = end == utf8.size();
        start = end + 1;
        // The system drops spaces and dots from the end of the last name ("Sprite.dat " opens
        // "Sprite.dat").
        if (last && part != "." && part != "..") {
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
    if (ec || matches.empty()) {
        return std::nullopt;
    }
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
