// Windows language ids for POSIX locale names.
#include <gtest/gtest.h>

#include "platform/UserLanguage.h"

// Feeds POSIX locale names to LanguageFromLocaleName and checks the Windows language id that comes
// back, with US English, 0x0409, for C, POSIX, the empty name and unknown languages.
TEST(LocaleLanguage, LocaleNamesMapToWindowsLanguageIds)
{
    struct LocaleCase {
        const char* locale;
        // The low ten bits hold the language and the bits above them the variant: 0x0C07 for de_AT
        // is German (7) with variant 3, 0x0407 is German with variant 1.
        std::uint16_t expected;
    };
    const LocaleCase cases[] = {
        {"de_DE", 0x0407}, {"de_DE.UTF-8", 0x0407}, {"de_AT.UTF-8@euro", 0x0C07}, {"en_US", 0x0409},
        {"en_GB.ISO-8859-1", 0x0809}, {"es_ES", 0x0C0A}, {"fr_FR", 0x040C}, {"it_IT", 0x0410},
        {"ja_JP.UTF-8", 0x0411}, {"zh_CN.GB18030", 0x0804}, {"zh_TW", 0x0404}, {"pt_BR", 0x0416},
        {"de_BE", 0x0407},   // an unlisted territory gives the language's main one
        {"fr", 0x040C}, {"C", 0x0409}, {"POSIX", 0x0409}, {"C.UTF-8", 0x0409}, {"", 0x0409},
        {"xx_YY", 0x0409}, {"klingon", 0x0409},
    };
    for (const LocaleCase& c : cases) EXPECT_EQ(platform::LanguageFromLocaleName(c.locale), c.expected) << c.locale;
}
