// What every host shares: numbers and %s formatting on top of the host's LoadText.
#include "text/Texts.h"

int LoadTextNumber(int id)
{
    // Decimal conversion in the manner of _wtoi: stops at the first non-digit.
    const std::u16string text = LoadText(id);
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9' || value > 0x7fffffff) break;
        value = value * 10 + (c - u'0');
    }
    return static_cast<int>(value);
}

std::u16string FormatText(const std::u16string& format, std::initializer_list<std::u16string> arguments)
{
    // Only "%s" is a placeholder; arguments are inserted as they are and never read as formats.
    std::u16string out;
    auto next = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            if (next != arguments.end()) out += *next++;
            ++i;
        } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::u16string FormatMessageId(int id, std::initializer_list<std::u16string> arguments)
{
    return FormatText(LoadText(id), arguments);
}
