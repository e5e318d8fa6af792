#include "platform/files/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

bool WriteFileReplacing(const fs::path& path, std::string_view bytes) {
    fs::path folder = path.parent_path();
    std::string temp = path.string() + std::string(kReplacingMark) + std::string(kUniqueChars, 'X');
    CFd fd(::mkstemp(temp.data()));
    if (fd.Get() < 0) {
        return false;
    }
    struct stat old {};
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0;
    ok = fd.Close() && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

std::optional<fs::path> MoveAside(const fs::path& path, std::string_view suffix) {
    for (int n = 1; n <= 99; ++n) {
        fs::path aside = path;
        aside += std::string(suffix) + (n == 1 ? std::string() : "." + std::to_string(n));
        // A new link fails on a name that exists, so nothing there is ever replaced.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            if (::unlink(path.c_str()) == 0) return aside;
            ::unlink(aside.c_str());
            return std::nullopt;
        }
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
