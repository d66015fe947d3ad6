// The string table and message formatting.
#include <gtest/gtest.h>

#include "text/Texts.h"
#include "platform/Platform.h"

TEST(Texts, LoadsByNumberAndMissingIdsAreEmpty)
{
    EXPECT_EQ(LoadText(521), u"GenSettings.xml");
    EXPECT_EQ(LoadText(622), u"Warning: ");
    EXPECT_EQ(LoadText(525), u"\\/:*?\"<>|");
    for (int missing : {0, 500, 526, 604, 707, 709, 812}) EXPECT_EQ(LoadText(missing), u"") << missing;
    EXPECT_EQ(LoadTextNumber(524), 230);
    EXPECT_EQ(LoadTextNumber(513), 300);
    EXPECT_EQ(LoadTextNumber(501), 0);
}

TEST(Texts, UsageTextIsSevenLinesJoinedByLineFeeds)
{
    const std::u16string usage = LoadText(800);
    EXPECT_EQ(usage.find(u'\r'), std::u16string::npos);
    int lines = 1;
    for (char16_t c : usage) lines += c == u'\n';
    EXPECT_EQ(lines, 7);
    EXPECT_NE(usage.find(u"<name of .exe file>  -Version"), std::u16string::npos);
}

TEST(Texts, FormattingInsertsArgumentsLiterally)
{
    EXPECT_EQ(FormatMessageId(602, {u"out", u"demo.exe"}),
              u"Successfully generated \"out" + std::u16string(1, platform::PathSeparator) + u"demo.exe\".");
    // An argument that looks like a format is inserted unchanged.
    EXPECT_EQ(FormatMessageId(619, {u"%s%n%d"}), u"Could not find file \"%s%n%d\".");
    EXPECT_EQ(FormatText(u"%s and %s", {u"one"}), u"one and ");
    EXPECT_EQ(FormatText(u"100%", {}), u"100%");
    EXPECT_EQ(FormatMessageId(999, {u"x"}), u"");
}
