#include "apps/mkdata/DataPlace.h"

#include <fcntl.h>
#include <stdio.h>

#include <cstdio>
#include <system_error>

#include "apps/common/ShownText.h"

namespace fs = std::filesystem;

namespace {

// Puts into the built tree every file and folder of the output's Data that the build does not
// make (as hard links, or copies where no link can be made), so that the merged tree replaces
// Data in one step. A file where the build makes a folder, or a folder where it makes a file,
// is refused: nothing of Data is lost. Otherwise the reason, said.
bool MergeKept(const fs::path& data, const fs::path& built, const fs::path& given) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
        // Taken from the names alone: a link of Data's own stays where it is, whatever it names.
        const fs::path relative = it->path().lexically_relative(data);
        const fs::path target = built / relative;
        const bool folder = it->is_directory(ec) && !it->is_symlink(ec);
        const fs::file_status made = fs::symlink_status(target, ec);
        if (fs::exists(made)) {
            if (folder == fs::is_directory(made)) continue;
            std::fprintf(stderr, "mkdata: %s is a %s where the data has a %s; %s is left as it was\n",
                         ShownText((given / "Data" / relative).native()).c_str(), folder ? "folder" : "file",
                         folder ? "file" : "folder", ShownText((given / "Data").native()).c_str());
            return false;
        }
        constexpr auto kWhole = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
        fs::copy(it->path(), target, kWhole | fs::copy_options::create_hard_links, ec);
        if (ec) {
            std::error_code cleared;
            fs::remove_all(target, cleared);
            fs::copy(it->path(), target, kWhole, ec);
        }
        // Not kept: the built tree lacks it, and must not take Data's place (the next step of
        // the walk would clear the reason).
        if (ec) break;
        it.disable_recursion_pending();
    }
    if (!ec) return true;
    std::fprintf(stderr, "mkdata: cannot keep the files of %s: %s; it is left as it was\n",
                 ShownText((given / "Data").native()).c_str(), ec.message().c_str());
    return false;
}

}  // namespace

bool PutDataInPlace(const fs::path& staging, const fs::path& data, const fs::path& given) {
    const fs::path built = staging / "Data";
    std::error_code ec;
    const bool replaces = fs::exists(fs::symlink_status(data, ec));
    ec.clear();  // set when there is no Data
    if (replaces && !MergeKept(data, built, given)) return false;
    // One exchange of the two names where the file system can: no moment without a Data. Else
    // the old data is moved aside first, and back should the built tree not take its place.
    if (replaces && ::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, data.c_str(), RENAME_EXCHANGE) == 0) return true;
    const fs::path aside = staging / "Data.old";
    if (replaces) fs::rename(data, aside, ec);
    if (!ec) fs::rename(built, data, ec);
    if (!ec) return true;
    std::error_code back;
    if (replaces && fs::exists(aside, back)) fs::rename(aside, data, back);
    std::fprintf(stderr, "mkdata: cannot move the built data into %s: %s; it is left as it was\n",
                 ShownText((given / "Data").native()).c_str(), ec.message().c_str());
    return false;
}

