// No Windows version on this host: nothing to refuse.
#include "platform/OsVersion.h"

namespace platform {

bool IsWindowsVersionAtLeast(int, int, int)
{
    return true;
}

} // namespace platform
