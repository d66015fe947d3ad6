// The user's language as a Windows language id (LANGID).
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr std::uint16_t EnglishUnitedStates = 0x0409;

// Windows: GetUserDefaultLangID. POSIX: the locale of LC_ALL, LC_MESSAGES or LANG, the first set.
std::uint16_t UserDefaultLanguage();

// The language id of a POSIX locale name such as "de_DE.UTF-8" or "fr"; 0x0409 for "C", "POSIX",
// an empty name and every language it does not know.
std::uint16_t LanguageFromLocaleName(std::string_view locale);

} // namespace platform
