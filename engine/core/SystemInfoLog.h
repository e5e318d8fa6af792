#pragma once
// Writes the processor and operating-system description to the debug log, in the lines the
// game main object writes at start-up.
#include "engine/core/CpuInfo.h"
#include "engine/core/OSInfo.h"

void LogSystemInfo(const CCpuInfo& cpu, const COSInfo& os);
