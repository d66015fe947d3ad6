// The string table and message formatting.
#include <gtest/gtest.h>

#include <set>

#include "text/Texts.h"
#include "platform/Platform.h"

using namespace text;

// Checks that texts load by id, as strings or as numbers, and that message formatting fills their
// %s places. An id without a text loads as an empty string, and formatting such an id gives an
// empty string as well. The row test includes the table source itself, so its expectations follow
// the table when texts change.
TEST(Texts, LoadsByIdAndMissingIdsAreEmpty)
{
    EXPECT_EQ(LoadText(TextId::SettingsFileName), u"GenSettings.xml");
    EXPECT_EQ(LoadText(TextId::WarningPrefix), u"Warning: ");
    EXPECT_EQ(LoadText(TextId::RefusedFileNameCharacters), u"\\/:*?\"<>|");
    for (int missing : {0, 500, 526, 604, 707, 709, 829, 900}) EXPECT_EQ(LoadText(TextId{missing}), u"") << missing;
    EXPECT_EQ(LoadTextNumber(TextId::FileNameLimit), 230);
    EXPECT_EQ(LoadTextNumber(TextId::PackageResourceId), 300);
    EXPECT_EQ(LoadTextNumber(TextId::XmlRoot), 0);
}

// Each name reads its own row: an id given twice would hand one row's text to the other's name.
TEST(Texts, EveryNameLoadsTheTextOfItsRow)
{
#ifdef _WIN32
// Has to be defined before the table is included, and match the platform under test, for texts
// built with the separator to compare equal.
#define PW_PATH_SEPARATOR "\\"
#else
#define PW_PATH_SEPARATOR "/"
#endif
// Turns each table row into an initializer of the struct below. The u"" in front makes the
// adjoining plain literal a char16_t string.
#define PW_TEXT(id, name, text) {#name, TextId::name, u"" text},
    const struct {
        const char* name;
        TextId id;
        std::u16string text;
    } rows[] = {
#include "text/TextTable.inc"
    };
#undef PW_TEXT
#undef PW_PATH_SEPARATOR
    std::set<int> ids;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int id = static_cast<int>(row.id);
        // insert reports false in second when the id is already in the set.
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " has two rows";
        // A string-table resource numbers its entries with 16 bits.
        EXPECT_GT(id, 0);
        EXPECT_LE(id, 0xffff);
        EXPECT_EQ(LoadText(row.id), row.text);
    }
}

TEST(Texts, UsageTextIsSevenLinesJoinedByLineFeeds)
{
    const std::u16string usage = LoadText(TextId::UsageMessage);
    EXPECT_EQ(usage.find(u'\r'), std::u16string::npos);
    // Line feeds stand between lines, so the count starts at 1 and six feeds make seven lines.
    int lines = 1;
    for (char16_t c : usage) lines += c == u'\n';
    EXPECT_EQ(lines, 7);
    EXPECT_NE(usage.find(u"<name of .exe file>  -Version"), std::u16string::npos);
}

TEST(Texts, FormattingInsertsArgumentsLiterally)
{
    EXPECT_EQ(FormatMessageId(TextId::GeneratedMessage, {u"out", u"demo.exe"}),
              u"Successfully generated \"out" + std::u16string(1, platform::PathSeparator) + u"demo.exe\".");
    // An argument that looks like a format is inserted unchanged.
    EXPECT_EQ(FormatMessageId(TextId::FileNotFoundMessage, {u"%s%n%d"}), u"Could not find file \"%s%n%d\".");
    // A %s without an argument becomes empty, and a lone percent sign stays as it is.
    EXPECT_EQ(FormatText(u"%s and %s", {u"one"}), u"one and ");
    EXPECT_EQ(FormatText(u"100%", {}), u"100%");
    EXPECT_EQ(FormatMessageId(TextId{999}, {u"x"}), u"");
}
