#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

class CTempFolder {
public:
    CTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gm-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~CTempFolder() {
        std::error_code ec;
        if (!m_path.empty()) {
            std::filesystem::remove_all(m_path, ec);
        }
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Writes bytes to the file at relative (native) path, creating its folders.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const {
        std::filesystem::path path = m_path / relative;
        std::filesystem::create_directories(path.parent_path());
        // A new file rather than a truncated one: ext4 flushes replaced contents on close.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
};
