#pragma once
// Output targets no program may replace or leave half-written, made in a test's own temporary
// folder: a device node and a small full file system. Both need root; where they cannot be made
// the test skips the case. The node has the numbers of /dev/null, so that a program that writes
// through it instead of refusing it succeeds, and shows the fault.
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Makes a character device node at path; false where it cannot.
inline bool MakeDeviceNode(const std::filesystem::path& path) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

// Whether path is still a character device.
inline bool IsDeviceNode(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// A 64 KiB file system mounted on a new folder, filled up to its last byte by one file
// ("filler"); unmounted when the object goes away.
class CFullFileSystem {
public:
    explicit CFullFileSystem(const std::filesystem::path& folder) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (m_mounted) Fill();
    }
    ~CFullFileSystem() {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    CFullFileSystem(const CFullFileSystem&) = delete;
    CFullFileSystem& operator=(const CFullFileSystem&) = delete;

    bool IsMounted() const { return m_mounted; }
    const std::filesystem::path& Path() const { return m_folder; }

private:
    void Fill() {
        const int fd = ::open((m_folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return;
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, "f", 1) > 0) {
        }
        ::close(fd);
    }

    std::filesystem::path m_folder;
    bool m_mounted = false;
};
