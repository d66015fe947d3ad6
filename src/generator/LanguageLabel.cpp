// The names of the languages an installer carries a display name for.
#include "generator/LanguageLabel.h"

#include "text/Texts.h"
#include "platform/Utf.h"

using text::TextId;

namespace generator {

namespace {

struct LanguageText {
    std::uint16_t language;
    TextId name;
};

// Searched from the front by number, so the order does not matter. A language missing here still
// gets a label, only without its name.
constexpr LanguageText Names[] = {
    {1033, TextId::LanguageName1033}, {1031, TextId::LanguageName1031}, {3082, TextId::LanguageName3082},
    {1036, TextId::LanguageName1036}, {1040, TextId::LanguageName1040}, {1041, TextId::LanguageName1041},
    {2052, TextId::LanguageName2052},
};

} // namespace

std::u16string LanguageLabel(std::uint16_t language)
{
    // Converted up front because both outcomes use it: 1036 is combined with its name, while an
    // unlisted 1043 comes back as "1043".
    const std::u16string number = platform::FromUtf8(std::to_string(language));
    for (const LanguageText& entry : Names)
        if (entry.language == language) return text::FormatMessageId(TextId::LanguageNameFormat, {number, text::LoadText(entry.name)});
    return number;
}

} // namespace generator
