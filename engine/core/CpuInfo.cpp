/*
 * Turns raw CPUID registers into a vendor, a processor name and feature flags. Reading and
 * decoding are separate: ReadCpuid fills a CpuidData and Identify interprets it, so the second
 * constructor can decode prepared values on any machine. The vendor text gives an id, the id
 * selects one of the name functions, and family and model select the name there.
 */
#include "engine/core/CpuInfo.h"

#include <cstdio>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

constexpr const char* kUnknown = "UNKNOWN";

// The limits are tested in ascending order, and each test relies on the earlier ones having
// failed. Family 6, model 8 passes by the limits 1 and 6 and gets the Pentium III name; a family
// above 6 reaches the last line.
const char* IntelName(int32_t family, int32_t model) {
    if (family < 4) return "i386 class";
    if (family == 4) return "i486 series";
    if (family == 5) return model <= 3 ? "Pentium Classic" : "Pentium MMX";
    if (family == 6) {
        if (model <= 1) return "Pentium Pro";
        if (model <= 6) return "Pentium II/Pentium II Xeon/Celeron";
        return "Pentium III/Pentium III Xeon/Celeron";
    }
    return "Pentium 4 or later";
}

const char* AmdName(int32_t family, int32_t model) {
    switch (family) {
    case 4:
        return model <= 9 ? "AMD i80486 series" : "AMD 5x86";
    case 5:
        if (model <= 3) return "AMD K5";
        if (model <= 7) return "AMD K6";
        if (model == 8) return "AMD K6-2";
        if (model == 9) return "AMD K6-III";
        return "AMD K6-2+/III+";
    case 6:
        // Models are matched one by one here, so a gap such as model 5 gets the "unknown" Athlon
        // name.
        switch (model) {
        case 1: return "AMD Athlon (K7)";
        case 2: return "AMD Athlon (K75)";
        case 3: return "AMD Duron (Spitfire)";
        case 4: return "AMD Athlon (Thunderbird)";
        case 6: return "AMD Athlon XP/MP/4 (Palomino)";
        case 7: return "AMD Duron (Morgan)";
        case 8: return "AMD Athlon (Thoroughbred)";
        default: return "AMD Athlon (unknown)";
        }
    case 7:
        return "AMD Opteron (unknown)";
    default:
        return "unknown";
    }
}

const char* CyrixName(int32_t family, int32_t model) {
    if (family == 4) return "Cyrix 5x86";
    if (family == 5) return "Cyrix M1 (6x86)";
    if (family == 6) {
        // Model 0 is taken out first, so the next test covers 1 to 5; models 8 and up fall through
        // to the last name.
        if (model == 0) return "Cyrix M2 (6x86MX)";
        if (model <= 5) return "VIA Cyrix III (M2 core)";
        if (model == 6) return "VIA Cyrix III (WinChip C5A)";
        if (model == 7) return "VIA Cyrix III (WinChip C5B/C)";
        return "VIA Cyrix III (WinChip C5C-T)";
    }
    return "unknown";
}

const char* CentaurName(int32_t family, int32_t model) {
    if (family != 5) return "unknown";
    if (model <= 4) return "Centaur WinChip C6";
    if (model <= 8) return "Centaur WinChip 2";
    return "Centaur WinChip 2A";
}

}  // namespace

CCpuInfo::CCpuInfo() { Identify(ReadCpuid()); }

CCpuInfo::CCpuInfo(const CpuidData& data) { Identify(data); }

CpuidData CCpuInfo::ReadCpuid() {
    CpuidData data;
#if defined(__i386__) || defined(__x86_64__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid_max checks the EFLAGS ID bit where CPUID may be missing.
    if (__get_cpuid_max(0, nullptr) == 0 || !__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        return data;
    }
    data.available = true;
    // The text is spread over the registers in the order EBX, EDX, ECX, four characters each:
    // "Genu", "ineI", "ntel". The thirteenth byte stays zero from the initialiser and ends the
    // string.
    std::memcpy(data.vendor, &ebx, 4);
    std::memcpy(data.vendor + 4, &edx, 4);
    std::memcpy(data.vendor + 8, &ecx, 4);
    // Leaf 0 left the highest basic leaf in eax. Without leaf 1 both fields stay 0, so family,
    // model and the flags taken from them read as 0.
    if (eax >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        data.leaf1Eax = eax;
        data.leaf1Edx = edx;
    }
    // The highest extended leaf is asked for first; if this one is missing, extendedEdx stays 0
    // and both 3DNow flags come out clear.
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000001u && __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx)) {
        data.extendedEdx = edx;
    }
#endif
    return data;
}

int32_t CCpuInfo::VendorIdOf(const char* vendor) {
    // The id is the position plus one, so "AuthenticAMD" at index 1 gives 2. The order must match
    // the cases in NameOf, and the loop limit the number of entries.
    static const char* const kVendors[] = {"GenuineIntel", "AuthenticAMD", "CyrixInstead", "CentaurHauls", "GenuineTMx86"};
    for (int32_t i = 0; i < 5; ++i) {
        if (std::strcmp(vendor, kVendors[i]) == 0) {
            return i + 1;
        }
    }
    return 0;
}

const char* CCpuInfo::NameOf(int32_t vendorId, int32_t family, int32_t model) {
    switch (vendorId) {
    case 1: return IntelName(family, model);
    case 2: return AmdName(family, model);
    case 3: return CyrixName(family, model);
    case 4: return CentaurName(family, model);
    case 5: return "Transmeta Crusoe TM3x00/5x00";
    default: return "unknown";
    }
}

void CCpuInfo::Identify(const CpuidData& data) {
    // Only the two texts are set here; the id, the numbers and the flags keep the zeros of their
    // member initialisers.
    if (!data.available) {
        std::snprintf(m_vendor, sizeof m_vendor, "%s", kUnknown);
        std::snprintf(m_name, sizeof m_name, "%s", kUnknown);
        return;
    }
    std::memcpy(m_vendor, data.vendor, 12);
    m_vendor[12] = '\0';
    m_vendorId = VendorIdOf(m_vendor);
    // Only the four-bit base fields are read, so no value exceeds 15. For example, 0x673 gives
    // family 6, model 7 and stepping 3, which for vendor 1 is a Pentium III name.
    m_family = static_cast<int32_t>((data.leaf1Eax >> 8) & 0xF);
    m_model = static_cast<int32_t>((data.leaf1Eax >> 4) & 0xF);
    m_stepping = static_cast<int32_t>(data.leaf1Eax & 0xF);
    // Copied into the object's own buffer. The longest name in the tables has 36 characters, so it
    // fits the 40 bytes; a longer one would be cut off.
    std::snprintf(m_name, sizeof m_name, "%s", NameOf(m_vendorId, m_family, m_model));
    m_has3DNow = (data.extendedEdx >> 31) & 1;
    m_has3DNowExt = (data.extendedEdx >> 30) & 1;
    m_hasMMX = (data.leaf1Edx >> 23) & 1;
    m_hasSSE = (data.leaf1Edx >> 25) & 1;
    m_hasSSE2 = (data.leaf1Edx >> 26) & 1;
    // Follows the SSE flag rather than a bit of its own, so it has to come after m_hasSSE is set.
    m_hasMMXExt = m_hasSSE;
}
