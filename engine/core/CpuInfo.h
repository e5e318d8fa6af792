#pragma once
// Identifies the processor through the CPUID instruction: vendor, family, model, stepping,
// a name from a table of the processors of its time, and the SIMD features.
#include <cstdint>

// What CPUID reported, as the identification reads it.
struct CpuidData {
    bool available = false;      // CPUID present
    char vendor[13] = {};        // leaf 0: EBX, EDX, ECX
    uint32_t leaf1Eax = 0;       // version information
    uint32_t leaf1Edx = 0;       // feature flags
    uint32_t extendedEdx = 0;    // leaf 0x80000001 EDX (0 when the leaf is missing)
};

class CCpuInfo {
public:
    // Identifies the processor this runs on ("UNKNOWN" everywhere on processors without CPUID).
    CCpuInfo();
    explicit CCpuInfo(const CpuidData& data);
    virtual ~CCpuInfo() = default;

    static CpuidData ReadCpuid();
    // 0 none of the known vendors, 1 Intel, 2 AMD, 3 Cyrix, 4 Centaur, 5 Transmeta.
    static int32_t VendorIdOf(const char* vendor);
    static const char* NameOf(int32_t vendorId, int32_t family, int32_t model);

    const char* GetVendor() const { return m_vendor; }
    int32_t GetVendorId() const { return m_vendorId; }
    const char* GetName() const { return m_name; }
    int32_t GetFamily() const { return m_family; }
    int32_t GetModel() const { return m_model; }
    int32_t GetStepping() const { return m_stepping; }
    bool HasSSE2() const { return m_hasSSE2 != 0; }
    bool HasSSE() const { return m_hasSSE != 0; }
    bool Has3DNowExt() const { return m_has3DNowExt != 0; }
    bool Has3DNow() const { return m_has3DNow != 0; }
    bool HasMMXExt() const { return m_hasMMXExt != 0; }
    bool HasMMX() const { return m_hasMMX != 0; }

private:
    void Identify(const CpuidData& data);

    uint8_t m_hasSSE2 = 0;
    uint8_t m_hasSSE = 0;
    uint8_t m_has3DNowExt = 0;
    uint8_t m_has3DNow = 0;
    uint8_t m_hasMMXExt = 0;
    uint8_t m_hasMMX = 0;
    int32_t m_vendorId = 0;
    char m_vendor[13] = {};
    int32_t m_family = 0;
    int32_t m_model = 0;
    int32_t m_stepping = 0;
    char m_name[40] = {};
};
