// Control characters of a message made visible for the terminal.
#include "platform/ControlEscape.h"

namespace platform {

namespace {

void AppendHex(std::u16string& out, unsigned value, int digits)
{
    static constexpr char16_t Digits[] = u"0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(Digits[(value >> shift) & 0xF]);
}

} // namespace

std::u16string EscapeControls(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t unit : text) {
        if (unit == u'\t' || (unit >= 0x20 && unit < 0x7F) || unit > 0x9F) {
            out.push_back(unit);
        } else if (unit == u'\n') {
            out += u"\\n";
        } else if (unit == u'\r') {
            out += u"\\r";
        } else if (unit < 0x80) {
            out += u"\\x";
            AppendHex(out, unit, 2);
        } else {
            out += u"\\u";
            AppendHex(out, unit, 4);
        }
    }
    return out;
}

} // namespace platform
