// The running Windows version, compared the way the system itself compares versions.
#include "platform/OsVersion.h"
#include "platform/win/DynamicLibrary.h"

namespace platform {

// Tells whether the running Windows has at least the given version and service pack. It refuses
// major versions below 5, then builds a condition mask and lets the system compare; a function
// that cannot be found gives false.
bool IsWindowsVersionAtLeast(int major, int minor, int servicePackMajor)
{
    OSVERSIONINFOW basic{};
    basic.dwOSVersionInfoSize = sizeof(basic);
    if (!GetVersionExW(&basic) || basic.dwMajorVersion < 5) return false;

    const auto setConditionMask = Kernel32().VerSetConditionMask();
    if (!setConditionMask) return false;
    ULONGLONG conditions = 0;
    // Each call adds one condition to the mask it is given, so the result is passed on.
    conditions = setConditionMask(conditions, VER_MAJORVERSION, VER_GREATER_EQUAL);
    conditions = setConditionMask(conditions, VER_MINORVERSION, VER_GREATER_EQUAL);
    conditions = setConditionMask(conditions, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);

    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof(wanted);
    wanted.dwMajorVersion = static_cast<DWORD>(major);
    wanted.dwMinorVersion = static_cast<DWORD>(minor);
    wanted.wServicePackMajor = static_cast<WORD>(servicePackMajor);

    const auto verifyVersionInfo = Kernel32().VerifyVersionInfo();
    if (!verifyVersionInfo) return false;
    // Lower parts count only when the higher ones are equal: asked for 6.1 with service pack 1, a
    // 6.2 without one passes.
    return verifyVersionInfo(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, conditions) != FALSE;
}

} // namespace platform
