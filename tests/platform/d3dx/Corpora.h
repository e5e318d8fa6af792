#pragma once
// The public format test files and their manifests: the folder named by the environment
// variable GM_CORPORA_DIR, else the one the build was configured with (GM_CORPORA_DIR, beside
// the checkout by default). Tests that read them skip without the folder. Manifests have
// one row per file, tab-separated FILE, EXPECT (ok, fail, bad, any), tolerance, references
// (comma-separated), note; rows starting with '#' are comments.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace corpora {

inline std::filesystem::path Dir() {
    const char* chosen = std::getenv("GM_CORPORA_DIR");
    return chosen != nullptr && chosen[0] != '\0' ? std::filesystem::path(chosen) : std::filesystem::path(GM_CORPORA_DIR);
}

inline bool Present() { return std::filesystem::is_directory(Dir()); }

// The skip line of a test that needs the folder.
inline std::string MissingReason() {
    return "no corpora folder at " + Dir().string() +
           " (set GM_CORPORA_DIR to a folder of the public format test files to run this case)";
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Row {
    std::string file, expect, tolerance, note;
    std::vector<std::string> references;
};

inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

inline std::vector<Row> ReadManifest(const std::filesystem::path& path) {
    std::vector<Row> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = Split(line, '\t');
        f.resize(5);
        Row row{f[0], f[1], f[2], f[4], {}};
        if (f[3] != "-" && !f[3].empty()) row.references = Split(f[3], ',');
        rows.push_back(row);
    }
    return rows;
}

}  // namespace corpora
