/*
 * Formats the values held by the two info objects as labelled debug-log lines, processor first and
 * operating system second.
 */
#include "engine/core/SystemInfoLog.h"

#include "engine/core/DebugLog.h"

namespace {

// Serves the six instruction-set lines, so an absent feature is printed as [NG] rather than left
// out.
const char* Mark(bool present) { return present ? "[OK]" : "[NG]"; }

}  // namespace

void LogSystemInfo(const CCpuInfo& cpu, const COSInfo& os) {
    DebugPrint("\n■ ＣＰＵ情報");
    // Labels are padded to 16 columns, a full-width character counting as two, so that the colons
    // line up; a new line needs the same padding.
    DebugPrint("  ベンダー名      ：%s", cpu.GetVendor());
    DebugPrint("  ＣＰＵ名        ：%s (%d, %d, %d)", cpu.GetName(), cpu.GetFamily(), cpu.GetModel(), cpu.GetStepping());
    DebugPrint("  ＳＳＥ２        ：%s", Mark(cpu.HasSSE2()));
    DebugPrint("  ＳＳＥ１        ：%s", Mark(cpu.HasSSE()));
    DebugPrint("  ３ＤＮｏｗＥｘｔ：%s", Mark(cpu.Has3DNowExt()));
    DebugPrint("  ３ＤＮｏｗ      ：%s", Mark(cpu.Has3DNow()));
    DebugPrint("  ＭＭＸＥｘｔ    ：%s", Mark(cpu.HasMMXExt()));
    DebugPrint("  ＭＭＸ          ：%s", Mark(cpu.HasMMX()));
    DebugPrint("\n■ Ｗｉｎｄｏｗｓ情報");
    DebugPrint("  種類            ：%s", os.GetName());
    // The cast hands %d the int it expects, whatever integer type the getter returns.
    DebugPrint("  MajorVersion    ：%d", static_cast<int>(os.GetMajorVersion()));
    DebugPrint("  MinorVersion    ：%d", static_cast<int>(os.GetMinorVersion()));
    DebugPrint("  BuildNumber     ：%d", static_cast<int>(os.GetBuildNumber()));
    DebugPrint("  PlatformId      ：%d", static_cast<int>(os.GetPlatformId()));
    DebugPrint("  CSDVersion      ：%s", os.GetCSDVersion());
    DebugPrint("  ServicePackMajor：%d", os.GetServicePackMajor());
    DebugPrint("  ServicePackMinor：%d", os.GetServicePackMinor());
}
