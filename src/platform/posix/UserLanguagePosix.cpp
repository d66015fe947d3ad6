// The user's language from the locale settings of the environment.
#include "platform/UserLanguage.h"

#include <cstdlib>

namespace platform {

std::uint16_t UserDefaultLanguage()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return LanguageFromLocaleName(value);
    }
    return EnglishUnitedStates;
}

} // namespace platform
