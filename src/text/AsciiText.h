// ASCII-only helpers on UTF-16 text: case folding, decimal numbers and hex digits. Letters
// beyond ASCII are left as they are everywhere here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr char16_t AsciiLower(char16_t unit) { return (unit >= u'A' && unit <= u'Z') ? char16_t(unit + 32) : unit; }
constexpr char16_t AsciiUpper(char16_t unit) { return (unit >= u'a' && unit <= u'z') ? char16_t(unit - 32) : unit; }
constexpr bool IsAsciiDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// Same length, and each unit equal after folding A-Z to a-z.
bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
