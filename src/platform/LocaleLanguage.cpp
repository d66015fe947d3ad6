// Mapping of POSIX locale names to Windows language ids.
#include "platform/UserLanguage.h"


namespace platform {

namespace {

struct LanguageName {
    std::string_view name;   // "ll" or "ll_CC"
    std::uint16_t language;
};

// Territory-specific ids first; a bare language code gives the id Windows uses for its main territory.
constexpr LanguageName Languages[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
    {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_IN", 0x4009}, {"de_DE", 0x0407}, {"de_CH", 0x0807},
    {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C},
    {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A},
    {"es_AR", 0x2C0A}, {"es_CO", 0x240A}, {"es_CL", 0x340A}, {"es_US", 0x540A}, {"it_IT", 0x0410},
    {"it_CH", 0x0810}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"nl_NL", 0x0413}, {"nl_BE", 0x0813},
    {"sv_SE", 0x041D}, {"sv_FI", 0x081D}, {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04},
    {"zh_SG", 0x1004}, {"zh_MO", 0x1404},
    {"ar", 0x0401}, {"bg", 0x0402}, {"ca", 0x0403}, {"zh", 0x0804}, {"cs", 0x0405}, {"da", 0x0406},
    {"de", 0x0407}, {"el", 0x0408}, {"en", 0x0409}, {"es", 0x0C0A}, {"fi", 0x040B}, {"fr", 0x040C},
    {"he", 0x040D}, {"hu", 0x040E}, {"is", 0x040F}, {"it", 0x0410}, {"ja", 0x0411}, {"ko", 0x0412},
    {"nl", 0x0413}, {"nb", 0x0414}, {"no", 0x0414}, {"pl", 0x0415}, {"pt", 0x0416}, {"ro", 0x0418},
    {"ru", 0x0419}, {"hr", 0x041A}, {"sk", 0x041B}, {"sq", 0x041C}, {"sv", 0x041D}, {"th", 0x041E},
    {"tr", 0x041F}, {"id", 0x0421}, {"uk", 0x0422}, {"sl", 0x0424}, {"et", 0x0425}, {"lv", 0x0426},
    {"lt", 0x0427}, {"vi", 0x042A},
};

std::uint16_t Find(std::string_view name)
{
    for (const LanguageName& entry : Languages)
        if (entry.name == name) return entry.language;
    return 0;
}

} // namespace

std::uint16_t LanguageFromLocaleName(std::string_view locale)
{
    // "ll_CC.codeset@modifier": the code set and the modifier do not change the language.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (const std::uint16_t language = Find(locale)) return language;
    if (const std::uint16_t language = Find(locale.substr(0, locale.find('_')))) return language;
    return EnglishUnitedStates;
}

} // namespace platform
