// ASCII-only helpers on text: case folding, decimal numbers and hex digits. Letters beyond
// ASCII are left as they are everywhere here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace text {

constexpr char16_t AsciiLower(char16_t unit) { return (unit >= u'A' && unit <= u'Z') ? char16_t(unit + 32) : unit; }
constexpr char16_t AsciiUpper(char16_t unit) { return (unit >= u'a' && unit <= u'z') ? char16_t(unit - 32) : unit; }
constexpr bool IsAsciiDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// Same length, and each unit equal after folding A-Z to a-z.
bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

// Like a C decimal conversion: leading white space, an optional sign, digits up to the first
// other character; no digits give 0. Out-of-range values saturate as the C library does.
int LeadingDecimal(std::u16string_view text);

// A text of decimal digits only whose value is at most `max`; none when it is empty, holds any
// other character or is larger, however many digits follow.
std::optional<std::uint32_t> StrictDecimal(std::u16string_view text, std::uint32_t max);

// `digits` hex digits of `value`, the highest first; lower case unless asked.
template <class Text>
void AppendHex(Text& out, std::uint64_t value, int digits, bool upperCase = false)
{
    const char* set = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back(static_cast<typename Text::value_type>(set[(value >> shift) & 0xF]));
}

// Every byte as two lower-case hex digits.
std::string HexBytes(std::span<const std::uint8_t> bytes);

} // namespace text
