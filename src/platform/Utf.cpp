// UTF-8 <-> UTF-16 conversion, written out so that no locale is involved.
#include "platform/Utf.h"

namespace platform {

namespace {

// Encode and Decode do the work of all four public conversions, and a flag picks the mode. In text
// mode whatever cannot be converted becomes U+FFFD; in path mode a byte outside valid UTF-8
// travels as a lone surrogate. Neither keeps state or reports failure. A string from
// PathFromNative must go back through PathToNative, since ToUtf8 would turn its escaped bytes into
// U+FFFD.
constexpr char16_t EscapedByteBase = 0xDC00;

// Bytes below 0x80 are valid UTF-8 by themselves, so escapes start at U+DC80.
bool IsEscapedByte(char32_t c) { return c >= EscapedByteBase + 0x80 && c <= EscapedByteBase + 0xFF; }

std::string Encode(const std::u16string& text, bool bytesEscaped)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Pairs are tested before escapes, because the low half of a real pair may also lie in
        // U+DC80 to U+DCFF. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (bytesEscaped && IsEscapedByte(c)) {
            out += static_cast<char>(c - EscapedByteBase);
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // unpaired surrogate
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string Decode(const std::string& text, bool escapeBytes)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        char32_t c = 0xFFFD;
        std::size_t length = 1;
        bool valid = true;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xF4) {
            // 0xC0 and 0xC1 could only start overlong forms and 0xF5 upwards would pass U+10FFFF,
            // so the range test above sends them to the invalid branch.
            const std::size_t need = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t value = lead & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            std::size_t k = 1;
            for (; k < need && i + k < text.size(); ++k) {
                const unsigned char next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) break;
                value = (value << 6) | (next & 0x3F);
            }
            // The smallest value that needs this length; it rejects overlong forms such as E0 80
            // AF, which decodes to 0x2F, below 0x800.
            const char32_t minimum = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
            if (k == need && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                c = value;
                length = need;
            } else {
                // k is at least 1, so the loop advances, and the byte that broke the sequence is
                // read again: E2 82 41 gives one U+FFFD, then "A".
                length = k;  // skip the broken sequence as one replacement character
                valid = false;
            }
        } else {
            valid = false;
        }
        if (escapeBytes && !valid) {
            // The same E2 82 becomes U+DCE2 U+DC82 here.
            out += static_cast<char16_t>(EscapedByteBase + lead);  // only this byte; the next starts afresh
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += length;
    }
    return out;
}

} // namespace

std::string ToUtf8(const std::u16string& text) { return Encode(text, false); }
std::u16string FromUtf8(const std::string& text) { return Decode(text, false); }
std::string PathToNative(const std::u16string& path) { return Encode(path, true); }
std::u16string PathFromNative(const std::string& bytes) { return Decode(bytes, true); }

} // namespace platform
