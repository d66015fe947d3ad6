// Control characters of a message made visible for the terminal.
#include "platform/ControlEscape.h"

#include "text/AsciiText.h"

using text::AppendHex;

namespace platform {

namespace {

// Bidirectional controls reorder what a terminal shows; the line and paragraph separators end a line.
bool ReordersOrBreaks(char16_t unit)
{
    return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x2028 && unit <= 0x202E) ||
           (unit >= 0x2066 && unit <= 0x2069);
}

} // namespace

std::u16string EscapeControls(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t unit : text) {
        if (unit >= 0xDC80 && unit <= 0xDC9F) {
            // A byte of a path that is not UTF-8, which as it stands would be a C1 control.
            out += u"\\x";
            AppendHex(out, unit - 0xDC00u, 2);
        } else if (unit == u'\t' || (unit >= 0x20 && unit < 0x7F) || (unit > 0x9F && !ReordersOrBreaks(unit))) {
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
