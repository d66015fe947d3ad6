// What every host shares: numbers and %s formatting on top of the host's LoadText.
#include "text/Texts.h"

#include "text/AsciiText.h"

int LoadTextNumber(TextId id)
{
    return LeadingDecimal(LoadText(id));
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

std::u16string FormatMessageId(TextId id, std::initializer_list<std::u16string> arguments)
{
    return FormatText(LoadText(id), arguments);
}
