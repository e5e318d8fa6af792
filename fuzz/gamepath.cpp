// The game-path resolver: whatever the path, a result lies inside the program folder, is a
// file that exists when reading, and sits in an existing folder of it when writing.
//
// Input: one byte choosing reading or writing, then the CP932 path.
#include "fuzz/support/FuzzFolder.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A small program folder: UTF-8 names, a raw CP932 name, letters of both cases and widths.
const CFuzzFolder& ProgramFolder() {
    static const CFuzzFolder& folder = [] () -> const CFuzzFolder& {
        const CFuzzFolder& f = FuzzFolder();
        f.Write("Data/Unit/ユニットリスト.dat", "unit");
        f.Write("Data/Unit/unit.txt", "lower");
        f.Write("Data/Unit/UNIT.TXT", "upper");
        f.Write("Data/BGM/Title.ogg", "ogg");
        f.Write("Data/Map/Field01/MapObject/マップオブジェクトリスト.txt", "map");
        f.Write(fs::path("Data") / platform::Utf8ToCp932("効果音リスト.dat"), "raw cp932");
        f.Write("ＡＢＣ.txt", "full width");
        fs::create_directories(f.Path() / "Save");
        return f;
    }();
    return folder;
}

// True when path is root or lies below it (lexically).
bool AtOrBelow(const fs::path& root, const fs::path& path) {
    const fs::path relative = path.lexically_normal().lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const fs::path& root = ProgramFolder().Path();
    static const fs::path canonicalRoot = fs::canonical(root);
    const bool write = data[0] & 1;
    const std::string_view path(reinterpret_cast<const char*>(data + 1), size - 1);
    std::optional<fs::path> resolved =
        platform::ResolveGamePath(path, write ? platform::PathUse::Write : platform::PathUse::Read);
    if (!resolved) {
        return 0;
    }
    // The file, or for writing its folder, exists; what it really is lies in the folder too.
    std::error_code ec;
    FUZZ_CHECK(AtOrBelow(root, *resolved) && *resolved != root && resolved->filename() != "..");
    const fs::path real = fs::canonical(write ? resolved->parent_path() : *resolved, ec);
    FUZZ_CHECK(!ec && AtOrBelow(canonicalRoot, real));
    FUZZ_CHECK(!fs::is_directory(*resolved, ec));
    if (write) {
        return 0;
    }
    FUZZ_CHECK(fs::is_regular_file(*resolved, ec));
    FILE* file = platform::OpenGameFile(path, "rb");
    FUZZ_CHECK(file != nullptr);
    std::fclose(file);
    return 0;
}
