// Which names of a settings document are told as unknown, and which known name each is taken for.
#include <gtest/gtest.h>

#include "platform/Utf.h"
#include "settings/UnknownNames.h"

using platform::ToUtf8;
using settings::ClosestKnownName;
using settings::UnknownNameLines;
using settings::XmlName;

// The suggestion has to bridge wrong case, swapped letters ("targetFlie") and missing ones
// ("instaler"), yet stay silent for a name that merely begins like a known one.
TEST(UnknownNames, SuggestOnlyAKnownNameThatIsClose)
{
    // The attribute flag selects the set of names to search, and an empty closest means that no
    // suggestion is expected.
    const struct {
        const char16_t* name;
        bool attribute;
        const char* closest;
    } cases[] = {
        {u"Version", false, "version"},          {u"displayname", false, "displayName"},
        {u"DISPLAYNAME", false, "displayName"},  {u"sourcefile", true, "sourceFile"},
        {u"targetFlie", true, "targetFile"},      {u"icnPath", false, "iconPath"},
        {u"instaler", false, "installer"},       {u"LCID", true, "lcid"},
        // Elements and attributes are separate sets: no element is called "sourceFile".
        {u"sourcefile", false, ""},               {u"colour", false, ""},
        {u"x", true, ""},                          {u"iconPathAndMore", false, ""},
    };
    // Both sides are compared as UTF-8, so a failure prints readable text.
    for (const auto& c : cases)
        EXPECT_EQ(ToUtf8(ClosestKnownName(c.name, c.attribute)), c.closest) << ToUtf8(c.name);
}

// Known names in the list must produce no line at all.
TEST(UnknownNames, TellEachUnknownNameOnceWithItsFirstLine)
{
    const std::vector<XmlName> names = {
        {false, u"PackageInstallerGenerator", 1}, {true, u"version", 1}, {false, u"installer", 2},
        {true, u"sourceFile", 2},  {true, u"sourcefile", 2}, {false, u"w", 3}, {false, u"w", 4},
        {false, u"version", 5},    {true, u"version", 6},    {false, u"Ver\nsion", 7},
    };
    std::vector<std::string> lines;
    // The path is passed in for the front of each message and is not opened.
    for (const std::u16string& line : UnknownNameLines(u"s.xml", names)) lines.push_back(ToUtf8(line));
    // Comparing whole vectors fixes number and order too. The line break in the last name comes
    // out as the two characters \n, which keeps every message on one line.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "s.xml, line 2: unknown attribute \"sourcefile\", not read (did you mean \"sourceFile\"?)",
                         "s.xml, line 3: unknown element <w>, not read",
                         "s.xml, line 7: unknown element <Ver\\nsion>, not read (did you mean \"version\"?)",
                     }));
}
