// A supported language as the user is told of it.
#pragma once

#include <cstdint>
#include <string>

namespace generator {

// "1031 (German)"; the bare number for a language the program has no name for.
std::u16string LanguageLabel(std::uint16_t language);

} // namespace generator
