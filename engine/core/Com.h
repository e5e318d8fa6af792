#pragma once
// Counted per-thread COM initialisation. There is no COM here: the calls only keep the count,
// so that objects that ask for COM in their constructors and give it back in their
// destructors stay balanced. The first call on a thread and the last release are logged.
#include <cstdint>

// 0 success.
int32_t InitializeCOM();
// 0 done, 1 when the calling thread never initialised.
int32_t UninitializeCOM();
