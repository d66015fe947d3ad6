// Which Windows the program runs on.
#pragma once

namespace platform {

// True when the running Windows is at least version major.minor with service pack servicePackMajor.
// A host that is not Windows has no version to refuse and passes.
bool IsWindowsVersionAtLeast(int major, int minor, int servicePackMajor);

} // namespace platform
