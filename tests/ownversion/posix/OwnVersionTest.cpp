// The running program's version and the user's language on POSIX hosts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/UserLanguage.h"
#include "ownversion/FileVersionInfo.h"

using namespace ownversion;

// Checks the compiled-in version record and the locale lookup against fixed values, the latter by
// rewriting the process environment and restoring it afterwards.
TEST(OwnVersion, TheRunningProgramReadsItsCompiledInRecord)
{
    FileVersionInfo info;
    ASSERT_TRUE(info.ReadFromModule(nullptr));
    EXPECT_EQ(info.GetProductVersion(), u"1, 0, 0, 1");
    EXPECT_EQ(info.fixedInfo[0], 0xFEEF04BDu);
    int other = 0;
    // A module pointer other than null is refused here, and the refusal also empties the version
    // that the first read had filled in.
    EXPECT_FALSE(info.ReadFromModule(&other));
    EXPECT_EQ(info.GetProductVersion(), u"");
}

TEST(OwnVersion, TheUsersLanguageComesFromTheFirstLocaleVariableSet)
{
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    Saved saved[] = {{"LC_ALL", "", false}, {"LC_MESSAGES", "", false}, {"LANG", "", false}};
    for (Saved& s : saved)
        if (const char* v = std::getenv(s.name)) s = {s.name, v, true};

    struct EnvCase {
        const char* all;
        const char* messages;
        const char* lang;
        std::uint16_t expected;
    };
    // An empty value counts as unset, so the fourth row falls through to LANG and gives 0x0410.
    // With nothing set the result is 0x0409.
    const EnvCase cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", 0x0407},
        {nullptr, "fr_CA", "de_DE", 0x0C0C},
        {"ja_JP.eucJP", "fr_FR", "de_DE", 0x0411},
        {"", "", "it_IT@euro", 0x0410},
        {nullptr, nullptr, nullptr, 0x0409},
    };
    for (const EnvCase& c : cases) {
        // Must keep the order of saved[], because index i picks the variable's name there and its
        // value here.
        const char* values[] = {c.all, c.messages, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i]) setenv(saved[i].name, values[i], 1);
            else unsetenv(saved[i].name);
        }
        EXPECT_EQ(platform::UserDefaultLanguage(), c.expected) << (c.lang ? c.lang : "(none)");
    }
    for (const Saved& s : saved) {
        if (s.set) setenv(s.name, s.value.c_str(), 1);
        else unsetenv(s.name);
    }
}
