/*
 * Asks POSIX getpid for the number and widens it to long.
 */
#include "platform/process/ProcessId.h"

#include <unistd.h>

namespace platform {

long CurrentProcessId() { return static_cast<long>(::getpid()); }

}  // namespace platform
