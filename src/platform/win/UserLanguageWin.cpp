// The user's language as Windows keeps it.
#include "platform/UserLanguage.h"

#include <windows.h>

namespace platform {

std::uint16_t UserDefaultLanguage()
{
    return GetUserDefaultLangID();
}

} // namespace platform
