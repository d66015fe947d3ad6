// ASCII-only helpers on text.
#include "text/AsciiText.h"

#include <climits>

namespace text {

namespace {

// Reads and compares UTF-16 text by ASCII rules alone, so no locale has a say in the result.
// LeadingDecimal skips the six white-space characters accepted here and clamps what it reads,
// while StrictDecimal refuses anything but digits. Both gather the number in 64 bits and check it
// after each digit, so it cannot overflow.
bool IsCSpace(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }

} // namespace

bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

int LeadingDecimal(std::u16string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && IsCSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
    long long value = 0;
    for (; at < text.size() && IsAsciiDigit(text[at]); ++at) {
        value = value * 10 + (text[at] - u'0');
        // One more than INT_MAX must still pass, because "-2147483648" is gathered as 2147483648
        // before the sign is applied. Anything larger is out of range for either sign, so the
        // remaining digits no longer matter.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::optional<std::uint32_t> StrictDecimal(std::u16string_view text, std::uint32_t max)
{
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char16_t unit : text) {
        if (!IsAsciiDigit(unit)) return std::nullopt;
        value = value * 10 + static_cast<unsigned>(unit - u'0');
        if (value > max) return std::nullopt;   // before any overflow, however many digits follow
    }
    return static_cast<std::uint32_t>(value);
}

std::string HexBytes(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) AppendHex(text, byte, 2);
    return text;
}

} // namespace text
