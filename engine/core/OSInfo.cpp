/*
 * Turns a version record into a readable system name. A record passed in goes through EditionName,
 * which picks the 9x or NT table by platform id and then narrows by version, build, product type
 * and suite. The default constructor bypasses those tables and parses the kernel release instead.
 * Both paths end in SetName, and the getters then read the stored copy.
 */
#include "engine/core/OSInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/utsname.h>

namespace {

constexpr uint32_t kPlatform9x = 1;
constexpr uint32_t kPlatformNT = 2;
constexpr uint8_t kWorkstation = 1;
constexpr uint8_t kServer = 3;
constexpr uint16_t kSuitePersonal = 0x200;

std::string CsdText(const OsVersionInfo& v) {
    // strnlen stops at the end of the array, since a record given straight to EditionName may lack
    // a terminator.
    return std::string(v.csdVersion, strnlen(v.csdVersion, sizeof v.csdVersion));
}

std::string ByProduct(uint8_t productType, const char* edition) {
    const char* kind = productType == kWorkstation ? " WorkStation" : productType == kServer ? " Server" : " Unknown";
    return std::string(edition) + kind;
}

std::string Windows9xName(const OsVersionInfo& v) {
    const std::string csd = CsdText(v);
    if (v.majorVersion != 4) return "Unknown OS";
    switch (v.minorVersion) {
    case 0:
        // Known build numbers decide first. The service-pack text, compared with its surrounding
        // spaces, only settles other builds: an unlisted build with " B " is still named OSR2.
        if (v.buildNumber == 950) return "Windows95";
        if (v.buildNumber == 1111) return "Windows95 OSR2";
        if (v.buildNumber == 1212) return "Windows95 OSR2.5";
        if (csd == " B " || csd == " C ") return "Windows95 OSR2";
        return "Windows95 Unknown";
    case 10:
        if (v.buildNumber == 1998) return "Windows98";
        if (v.buildNumber == 2222 || csd == " A ") return "Windows98 SE";
        return "Windows98 Unknown";
    case 90:
        return v.buildNumber == 3000 ? "WindowsMe" : "WindowsMe Unknown";
    default:
        return "";
    }
}

std::string WindowsXpName(const OsVersionInfo& v) {
    if (v.productType == kWorkstation) {
        return (v.suiteMask & kSuitePersonal) ? "WindowsXP WorkStation HomeEdition"
                                               : "WindowsXP WorkStation ProfessionalEdition";
    }
    return v.productType == kServer ? "WindowsXP Server" : "WindowsXP Unknown";
}

std::string WindowsNtEdition(const OsVersionInfo& v) {
    switch (v.majorVersion) {
    case 3:
        if (v.minorVersion == 50) return ByProduct(v.productType, "WindowsNT 3.5");
        if (v.minorVersion == 51) return ByProduct(v.productType, "WindowsNT 3.51");
        return "WindowsNT Unknown";
    case 4:
        return ByProduct(v.productType, "WindowsNT 4.0");
    case 5:
        if (v.minorVersion == 0) return ByProduct(v.productType, "Windows2000");
        if (v.minorVersion == 1) return WindowsXpName(v);
        return "Unknown OS";
    default:
        return "";
    }
}

// Leading decimal number of text, moving text past it and one following separator.
uint32_t TakeNumber(const char*& text) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    // Without digits text stays where it is, so a release of just "6.1" gives 0 for the third
    // number.
    if (end == text) {
        return 0;
    }
    text = (*end == '.' || *end == '-') ? end + 1 : end;
    return static_cast<uint32_t>(value);
}

}  // namespace

std::string COSInfo::EditionName(const OsVersionInfo& version) {
    if (version.platformId == kPlatform9x) {
        return Windows9xName(version);
    }
    if (version.platformId == kPlatformNT) {
        // The brackets are added even around an empty text: version 5.0 on a workstation without
        // one gives "Windows2000 WorkStation ()".
        return WindowsNtEdition(version) + " (" + CsdText(version) + ")";
    }
    return "Unknown OS";
}

COSInfo::COSInfo() {
    utsname names{};
    if (uname(&names) != 0) {
        // The record keeps its zeros and the name stays empty.
        return;
    }
    const char* release = names.release;
    // Each call resumes where the last one stopped, so the order matters: "6.1.0-18-amd64" gives
    // 6, then 1, then 0, and "18-amd64" is left unread.
    m_version.majorVersion = TakeNumber(release);
    m_version.minorVersion = TakeNumber(release);
    m_version.buildNumber = TakeNumber(release);
    m_version.platformId = 0;
    std::snprintf(m_version.csdVersion, sizeof m_version.csdVersion, "%s", names.version);
    SetName(std::string(names.sysname) + " " + names.release);
}

COSInfo::COSInfo(const OsVersionInfo& version) : m_version(version) {
    // The given text may fill the whole array, and GetCSDVersion hands it out as a C string, so
    // the last byte is forced to zero.
    m_version.csdVersion[sizeof m_version.csdVersion - 1] = '\0';
    SetName(EditionName(m_version));
}

void COSInfo::SetName(const std::string& name) {
    // A name longer than 255 bytes is cut, and still terminated.
    std::snprintf(m_name, sizeof m_name, "%s", name.c_str());
}
