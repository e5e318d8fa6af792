#include "platform/files/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace fs = std::filesystem;

namespace {

// The temporary file of a replacing write: the target's name, this mark and six characters
// that mkstemp picks.
constexpr std::string_view kReplacingMark = ".tmp-";
constexpr size_t kUniqueChars = 6;

bool IsReplacingFileName(std::string_view name) {
    if (name.size() <= kReplacingMark.size() + kUniqueChars) return false;
    const size_t mark = name.size() - kUniqueChars - kReplacingMark.size();
    if (name.substr(mark, kReplacingMark.size()) != kReplacingMark) return false;
    for (char c : name.substr(name.size() - kUniqueChars))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Closes a descriptor when the scope ends.
class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    // Closes now; false when the close reports an error.
    bool Close() {
        int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SyncFolder(const fs::path& folder) {
    CFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) {
        ::fsync(fd.Get());
    }
}

// The reason of a failed write, as the end of a line to the user.
std::string ReasonOf(int error) {
    if (error == ENOSPC || error == EDQUOT) return "the file system is full";
    if (error == 0) return "the write failed";
    std::string text = std::strerror(error);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

bool ReadWholeFile(const fs::path& path, size_t maxBytes, std::string& out) {
    out.clear();
    // Non-blocking so that opening a pipe does not wait for a writer.
    CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return false;
    }
    out.reserve(static_cast<size_t>(info.st_size));
    // The file may change while it is read: read to its end, and give up past the cap.
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0) {
            return true;
        }
        if (n < 0 || out.size() + static_cast<size_t>(n) > maxBytes) {
            out.clear();
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool ReadFileStart(const fs::path& path, size_t maxBytes, std::string& out) {
    out.clear();
    CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    // The file's size only sizes the first allocation: a cap far above the file costs nothing.
    out.reserve(std::min(maxBytes, static_cast<size_t>(std::max<off_t>(info.st_size, 0))));
    char buffer[65536];
    while (out.size() < maxBytes) {
        ssize_t n = ::read(fd.Get(), buffer, std::min(sizeof buffer, maxBytes - out.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            out.clear();
            return false;
        }
        if (n == 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

std::string WhyNotReplaceable(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return "it is a folder";
        if (!S_ISREG(info.st_mode)) return "it is not a plain file";
    } else if (errno == ENAMETOOLONG) {
        return "the name is too long";
    }
    if (!path.has_filename()) return "it names no file";
    const fs::path named = path.parent_path();
    const fs::path folder = named.empty() ? fs::path(".") : named;
    if (::stat(folder.c_str(), &info) != 0) {
        if (errno == ENAMETOOLONG) return "the name is too long";
        return "the folder " + named.string() + " does not exist";
    }
    if (!S_ISDIR(info.st_mode)) return "the folder " + named.string() + " is not a folder";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the folder " + folder.string() + " cannot be written to";
    return {};
}

bool WriteFileReplacing(const fs::path& path, std::string_view bytes, std::string* why) {
    std::string refusal = WhyNotReplaceable(path);
    auto fail = [&](std::string reason) {
        if (why != nullptr) *why = std::move(reason);
        return false;
    };
    if (!refusal.empty()) return fail(refusal);
    // The temporary file's name is the target's, cut where the mark would make it too long.
    const std::string name = path.filename().string();
    const size_t kept = std::min(name.size(), size_t(NAME_MAX) - kReplacingMark.size() - kUniqueChars);
    std::string temp = (path.parent_path() / name.substr(0, kept)).string() + std::string(kReplacingMark) +
                       std::string(kUniqueChars, 'X');
    CFd fd(::mkstemp(temp.data()));
    if (fd.Get() < 0) return fail(ReasonOf(errno));
    struct stat old {};
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    int error = 0;
    if (::fchmod(fd.Get(), mode) != 0 || !WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0) error = errno;
    if (!fd.Close() && error == 0) error = errno;
    // The target may have become something else than a plain file while it was written.
    if (error == 0 && !WhyNotReplaceable(path).empty()) error = EEXIST;
    if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        std::remove(temp.c_str());
        return fail(error == EEXIST ? WhyNotReplaceable(path) : ReasonOf(error));
    }
    SyncFolder(path.parent_path());
    return true;
}

namespace {

// Renames FROM to TO unless TO exists (then errno is EEXIST). Where the file system's rename
// cannot refuse to replace, a new link, which fails on a name that exists, takes its place.
bool RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) == 0) return true;
    const int error = errno;
    ::unlink(to.c_str());
    errno = error;
    return false;
}

}  // namespace

std::optional<fs::path> MoveAside(const fs::path& path, std::string_view suffix) {
    for (int n = 1; n <= 99; ++n) {
        fs::path aside = path;
        aside += std::string(suffix) + (n == 1 ? std::string() : "." + std::to_string(n));
        if (RenameWithoutReplacing(path, aside)) return aside;
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

size_t RemoveStaleReplacingFiles(const fs::path& folder) {
    size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        if (!IsReplacingFileName(it->path().filename().string())) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

}  // namespace platform
