#pragma once
// The number the system gives this process: names of files several copies of a program write
// side by side in one folder.

namespace platform {

long CurrentProcessId();

}  // namespace platform
