/*
 * Checks how the processor and the operating system are named, the start-up report made from both,
 * and the cutting of a file name out of a path. Cpu and Windows build made-up records that are
 * handed to CCpuInfo and COSInfo, so the tables are tested independently of the machine. The
 * default constructors are tried separately against the real system. The report is read back
 * through the DebugLog sink, which is shared by the whole process and has to be reset after use.
 */
#include "engine/core/CpuInfo.h"
#include "engine/core/DebugLog.h"
#include "engine/core/OSInfo.h"
#include "engine/core/RunningCopyFinder.h"
#include "engine/core/SystemInfoLog.h"
#include "platform/encoding/Encoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <sys/utsname.h>

namespace {

// Packs the numbers as CPUID leaf 1 does in EAX: stepping in bits 0 to 3, model from bit 4, family
// from bit 8. Family 15 with model 2 gives 0xF23. Both have to stay below 16, or they run into the
// neighbouring bits.
CpuidData Cpu(const char* vendor, uint32_t family, uint32_t model, uint32_t leaf1Edx = 0, uint32_t extendedEdx = 0) {
    CpuidData data;
    data.available = true;
    // Copies exactly twelve bytes without a terminator, so a shorter vendor string would be read
    // past its end.
    std::memcpy(data.vendor, vendor, 12);
    data.leaf1Eax = (family << 8) | (model << 4) | 3;
    data.leaf1Edx = leaf1Edx;
    data.extendedEdx = extendedEdx;
    return data;
}

TEST(CpuInfo, NamesTheProcessorByVendorFamilyAndModel) {
    struct Case {
        const char* vendor;
        uint32_t family;
        uint32_t model;
        int32_t vendorId;
        const char* name;
    };
    // Two kinds of miss are covered. A known vendor with an unlisted family (AuthenticAMD, 15)
    // keeps its id 2 and gets the name "unknown"; an unlisted vendor gets id 0 as well, while its
    // vendor text is still returned unchanged.
    const Case cases[] = {
        {"GenuineIntel", 3, 0, 1, "i386 class"},
        {"GenuineIntel", 5, 3, 1, "Pentium Classic"},
        {"GenuineIntel", 5, 4, 1, "Pentium MMX"},
        {"GenuineIntel", 6, 1, 1, "Pentium Pro"},
        {"GenuineIntel", 6, 6, 1, "Pentium II/Pentium II Xeon/Celeron"},
        {"GenuineIntel", 6, 7, 1, "Pentium III/Pentium III Xeon/Celeron"},
        {"GenuineIntel", 15, 2, 1, "Pentium 4 or later"},
        {"AuthenticAMD", 4, 10, 2, "AMD 5x86"},
        {"AuthenticAMD", 5, 8, 2, "AMD K6-2"},
        {"AuthenticAMD", 6, 5, 2, "AMD Athlon (unknown)"},
        {"AuthenticAMD", 6, 6, 2, "AMD Athlon XP/MP/4 (Palomino)"},
        {"AuthenticAMD", 7, 0, 2, "AMD Opteron (unknown)"},
        {"AuthenticAMD", 15, 1, 2, "unknown"},
        {"CyrixInstead", 6, 7, 3, "VIA Cyrix III (WinChip C5B/C)"},
        {"CentaurHauls", 5, 9, 4, "Centaur WinChip 2A"},
        {"GenuineTMx86", 6, 4, 5, "Transmeta Crusoe TM3x00/5x00"},
        {"HygonGenuine", 6, 4, 0, "unknown"},
    };
    for (const Case& c : cases) {
        CCpuInfo cpu(Cpu(c.vendor, c.family, c.model));
        EXPECT_STREQ(cpu.GetVendor(), c.vendor);
        EXPECT_EQ(cpu.GetVendorId(), c.vendorId) << c.vendor;
        EXPECT_STREQ(cpu.GetName(), c.name) << c.vendor << " " << c.family << " " << c.model;
        EXPECT_EQ(cpu.GetFamily(), static_cast<int32_t>(c.family));
        EXPECT_EQ(cpu.GetModel(), static_cast<int32_t>(c.model));
        EXPECT_EQ(cpu.GetStepping(), 3);
    }
}

TEST(CpuInfo, FeaturesComeFromTheirBitsAndNothingIsKnownWithoutCpuid) {
    // In leaf 1, bit 23 is MMX, 25 is SSE and 26 is SSE2; in the extended leaf, bit 30 is the
    // 3DNow extension and 31 is 3DNow itself. No bit is passed for HasMMXExt alone: it is expected
    // here with SSE present and below with MMX only it is not.
    CCpuInfo all(Cpu("GenuineIntel", 6, 8, (1u << 23) | (1u << 25) | (1u << 26), (1u << 30) | (1u << 31)));
    EXPECT_TRUE(all.HasMMX() && all.HasSSE() && all.HasSSE2() && all.HasMMXExt() && all.Has3DNow() && all.Has3DNowExt());
    CCpuInfo mmxOnly(Cpu("GenuineIntel", 5, 4, 1u << 23));
    EXPECT_TRUE(mmxOnly.HasMMX());
    EXPECT_FALSE(mmxOnly.HasSSE() || mmxOnly.HasSSE2() || mmxOnly.HasMMXExt() || mmxOnly.Has3DNow() || mmxOnly.Has3DNowExt());

    // Unlike the records from Cpu, this one is not marked available. The name is then "UNKNOWN" in
    // capitals, distinct from the lower-case "unknown" of a processor that was read but is not in
    // the table.
    CCpuInfo none{CpuidData{}};
    EXPECT_STREQ(none.GetVendor(), "UNKNOWN");
    EXPECT_STREQ(none.GetName(), "UNKNOWN");
    EXPECT_EQ(none.GetVendorId(), 0);
    EXPECT_EQ(none.GetFamily() + none.GetModel() + none.GetStepping(), 0);
    EXPECT_FALSE(none.HasMMX() || none.HasSSE() || none.HasSSE2());

#if defined(__x86_64__)
    CCpuInfo here;
    // CPUID returns the vendor in three registers of four bytes, hence twelve characters on
    // whatever processor runs the test.
    EXPECT_EQ(std::strlen(here.GetVendor()), 12u);
    EXPECT_TRUE(here.HasSSE2());  // every x86-64 processor has it
#endif
}

OsVersionInfo Windows(uint32_t platform, uint32_t major, uint32_t minor, uint32_t build, const char* csd,
                      uint8_t product = 0, uint16_t suite = 0) {
    OsVersionInfo v;
    v.platformId = platform;
    v.majorVersion = major;
    v.minorVersion = minor;
    v.buildNumber = build;
    // Cuts a text that is too long and still terminates it.
    std::snprintf(v.csdVersion, sizeof v.csdVersion, "%s", csd);
    v.productType = product;
    v.suiteMask = suite;
    return v;
}

TEST(OSInfo, NamesTheWindowsEditionsByTheTable) {
    struct Case {
        OsVersionInfo version;
        const char* name;
    };
    // On platform 1 the service pack text only helps to pick the edition: build 7 with " C " is
    // OSR2, without it "Unknown". On platform 2 it is appended in brackets, even when the name
    // before it is empty, which is why the 6.0 case expects a leading space. Suite bit 0x200 turns
    // the XP workstation from Professional into Home.
    const Case cases[] = {
        {Windows(1, 4, 0, 950, ""), "Windows95"},
        {Windows(1, 4, 0, 7, " C "), "Windows95 OSR2"},
        {Windows(1, 4, 0, 7, ""), "Windows95 Unknown"},
        {Windows(1, 4, 10, 2222, ""), "Windows98 SE"},
        {Windows(1, 4, 10, 5, " A "), "Windows98 SE"},
        {Windows(1, 4, 90, 3000, ""), "WindowsMe"},
        {Windows(1, 4, 20, 0, ""), ""},
        {Windows(1, 5, 0, 0, ""), "Unknown OS"},
        {Windows(2, 3, 51, 0, "SP5", 3), "WindowsNT 3.51 Server (SP5)"},
        {Windows(2, 4, 0, 1381, "Service Pack 6", 1), "WindowsNT 4.0 WorkStation (Service Pack 6)"},
        {Windows(2, 5, 0, 2195, "Service Pack 4", 2), "Windows2000 Unknown (Service Pack 4)"},
        {Windows(2, 5, 1, 2600, "Service Pack 2", 1, 0x200), "WindowsXP WorkStation HomeEdition (Service Pack 2)"},
        {Windows(2, 5, 1, 2600, "Service Pack 2", 1), "WindowsXP WorkStation ProfessionalEdition (Service Pack 2)"},
        {Windows(2, 5, 2, 3790, "Service Pack 1", 3), "Unknown OS (Service Pack 1)"},
        {Windows(2, 6, 0, 6000, "Service Pack 1", 1), " (Service Pack 1)"},
        {Windows(3, 6, 0, 0, ""), "Unknown OS"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(COSInfo(c.version).GetName(), c.name);
    }
}

TEST(OSInfo, ThisSystemIsNamedByItselfWithItsReleaseNumbers) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    COSInfo os;
    EXPECT_EQ(std::string(os.GetName()), std::string(names.sysname) + " " + names.release);
    // atoi stops at the first dot, so a release such as "6.8.0" gives 6.
    EXPECT_EQ(os.GetMajorVersion(), static_cast<uint32_t>(std::atoi(names.release)));
    EXPECT_EQ(os.GetPlatformId(), 0u);
}

TEST(SystemInfoLog, WritesTheStartUpReport) {
    std::vector<std::string> lines;
    DebugLog.SetSink([&](const std::string& line) { lines.push_back(line); });
    // SSE without any extended bits: the report still has to show the MMX extension as present,
    // while SSE2 and both 3DNow lines read NG.
    CCpuInfo cpu(Cpu("GenuineIntel", 15, 2, (1u << 23) | (1u << 25)));
    COSInfo os(Windows(2, 5, 1, 2600, "Service Pack 2", 1, 0x200));
    LogSystemInfo(cpu, os);
    DebugLog.SetSink(nullptr);
    // The line break before each heading belongs to the logged string, so heading and break arrive
    // as one entry. The bracketed numbers are family, model and stepping, the last being the fixed
    // 3 from Cpu.
    const std::vector<std::string> expected = {
        "\n■ ＣＰＵ情報",
        "  ベンダー名      ：GenuineIntel",
        "  ＣＰＵ名        ：Pentium 4 or later (15, 2, 3)",
        "  ＳＳＥ２        ：[NG]",
        "  ＳＳＥ１        ：[OK]",
        "  ３ＤＮｏｗＥｘｔ：[NG]",
        "  ３ＤＮｏｗ      ：[NG]",
        "  ＭＭＸＥｘｔ    ：[OK]",
        "  ＭＭＸ          ：[OK]",
        "\n■ Ｗｉｎｄｏｗｓ情報",
        "  種類            ：WindowsXP WorkStation HomeEdition (Service Pack 2)",
        "  MajorVersion    ：5",
        "  MinorVersion    ：1",
        "  BuildNumber     ：2600",
        "  PlatformId      ：2",
        "  CSDVersion      ：Service Pack 2",
        "  ServicePackMajor：0",
        "  ServicePackMinor：0",
    };
    EXPECT_EQ(lines, expected);
}

TEST(GetFileName, TakesTheTextAfterTheLastSeparatorOfEitherKind) {
    // A search byte by byte would take the second half of this character for a separator. The two
    // assertions make sure the conversion really yields that byte, since otherwise the cases below
    // would prove nothing.
    const std::string hyou = platform::Utf8ToCp932("表");  // second byte 0x5C
    ASSERT_EQ(hyou.size(), 2u);
    ASSERT_EQ(hyou[1], '\\');
    struct Case {
        std::string path;
        std::string name;
    };
    // A path that ends in a separator has an empty name. With the two-byte character before ".exe"
    // the whole name has to come back, not just ".exe"; in the last case the real separator right
    // after it must still count.
    const Case cases[] = {
        {"C:\\Games\\GlenMarrow.exe", "GlenMarrow.exe"},
        {"C:/Games\\bin/GlenMarrow.exe", "GlenMarrow.exe"},
        {"GlenMarrow.exe", "GlenMarrow.exe"},
        {"", ""},
        {"dir\\", ""},
        {"C:\\" + hyou + ".exe", hyou + ".exe"},
        {"C:\\" + hyou + "\\x.exe", "x.exe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
    }
}

}  // namespace
