#pragma once
// Names the operating system. The Windows editions are named from a version record by the
// table of the game's time (EditionName); on this system the record is filled from uname
// (major, minor and build from the kernel release, the kernel version as the service-pack
// text, platform id 0) and the name is the system's own ("Linux 6.1.0-18-amd64").
#include <cstdint>
#include <string>

// The extended version record of the Windows API, field by field.
struct OsVersionInfo {
    uint32_t size = 156;
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint32_t platformId = 0;  // 1 Windows 9x, 2 Windows NT
    char csdVersion[128] = {};
    uint16_t servicePackMajor = 0;
    uint16_t servicePackMinor = 0;
    uint16_t suiteMask = 0;
    uint8_t productType = 0;  // 1 workstation, 3 server
};

class COSInfo {
public:
    // Reads this system.
    COSInfo();
    // Names the given Windows version.
    explicit COSInfo(const OsVersionInfo& version);
    virtual ~COSInfo() = default;

    static std::string EditionName(const OsVersionInfo& version);

    const char* GetName() const { return m_name; }
    uint32_t GetMajorVersion() const { return m_version.majorVersion; }
    uint32_t GetMinorVersion() const { return m_version.minorVersion; }
    uint32_t GetBuildNumber() const { return m_version.buildNumber; }
    uint32_t GetPlatformId() const { return m_version.platformId; }
    const char* GetCSDVersion() const { return m_version.csdVersion; }
    uint16_t GetServicePackMajor() const { return m_version.servicePackMajor; }
    uint16_t GetServicePackMinor() const { return m_version.servicePackMinor; }
    uint16_t GetSuiteMask() const { return m_version.suiteMask; }
    uint8_t GetProductType() const { return m_version.productType; }

private:
    void SetName(const std::string& name);

    OsVersionInfo m_version;
    char m_name[256] = {};
};
