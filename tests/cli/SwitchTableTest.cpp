// Splitting command lines into switches and values, and the checks Init makes on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/SwitchTable.h"
#include "platform/Utf.h"

using namespace cli;
using text::TextId;
using platform::ToUtf8;

namespace {

// Puts the program name in front, as in a real argument list. Parse passes over that first word:
// with nothing after it the count is 0, whereas another bare word there is refused.
std::vector<std::u16string> Command(std::initializer_list<const char16_t*> words)
{
    std::vector<std::u16string> arguments{u"packwright"};
    for (const char16_t* word : words) arguments.emplace_back(word);
    return arguments;
}

// One command line and what Parse should make of it. `values` lists only the switches expected to
// yield a value; the rest are checked against the default.
struct ParseCase {
    const char* label;
    std::vector<std::u16string> arguments;
    // The number of switches, with or without a value, or -1 for a refused command line.
    int expectedCount;
    // Expected value of each switch id at index 0; absent ids must fall back to the default.
    std::vector<std::pair<TextId, std::u16string>> values;
    // Checked only for accepted command lines; the test skips a refused case before it gets here.
    bool onlyKnownSwitches;
};

// Parses each command line with a fresh table, then asks for the known switches one by one, at
// index 0 and at index 1.
TEST(SwitchTable, ParsesCommandLines)
{
    const ParseCase cases[] = {
        {"the road of one run", Command({u"-File", u"C:\\p\\demo.qpk", u"-TargetDir", u"C:\\out"}), 2,
         {{TextId::FileSwitch, u"C:\\p\\demo.qpk"}, {TextId::TargetDirSwitch, u"C:\\out"}}, true},
        {"all switches, order irrelevant",
         Command({u"-Force", u"-Icon", u"i.ico", u"-Version", u"1.2.3.4", u"-Display", u"Demo", u"-Installer",
                  u"d.exe", u"-TargetDir", u"out", u"-File", u"d.qpk"}),
         7,
         {{TextId::FileSwitch, u"d.qpk"},
          {TextId::TargetDirSwitch, u"out"},
          {TextId::InstallerSwitch, u"d.exe"},
          {TextId::DisplaySwitch, u"Demo"},
          {TextId::VersionSwitch, u"1.2.3.4"},
          {TextId::IconSwitch, u"i.ico"}},
         true},
        {"dash and digit is a value", Command({u"-Version", u"-1.0.0.0", u"-File", u"a.qpk"}), 2,
         {{TextId::VersionSwitch, u"-1.0.0.0"}, {TextId::FileSwitch, u"a.qpk"}}, true},
        {"lone dash is a value", Command({u"-Display", u"-", u"-File", u"a.qpk"}), 2,
         {{TextId::DisplaySwitch, u"-"}, {TextId::FileSwitch, u"a.qpk"}}, true},
        {"-File last has no value", Command({u"-TargetDir", u"out", u"-File"}), 2,
         {{TextId::TargetDirSwitch, u"out"}}, true},
        {"-File followed by -Force has no value", Command({u"-File", u"-Force"}), 2, {}, true},
        {"a word after -Force is consumed", Command({u"-Force", u"yes", u"-File", u"a.qpk"}), 2,
         {{TextId::ForceSwitch, u"yes"}, {TextId::FileSwitch, u"a.qpk"}}, true},
        {"empty argument is an empty value", Command({u"-File", u"", u"-TargetDir", u"out"}), 2,
         {{TextId::TargetDirSwitch, u"out"}}, true},
        {"-Settings without value", Command({u"-Settings"}), 1, {}, true},
        {"-Settings beside a field switch parses", Command({u"-Settings", u"s.xml", u"-Icon", u"i.ico"}), 2,
         {{TextId::SettingsSwitch, u"s.xml"}, {TextId::IconSwitch, u"i.ico"}}, true},
        {"wrong case is another switch", Command({u"-file", u"a.qpk"}), 1, {}, false},
        {"unknown switch", Command({u"-Output", u"x"}), 1, {}, false},
        {"switch twice", Command({u"-File", u"a.qpk", u"-File", u"a.qpk"}), -1, {}, true},
        {"switch twice without values", Command({u"-Force", u"-Force"}), -1, {}, true},
        {"stray word before the first switch", Command({u"a.qpk", u"-File", u"a.qpk"}), -1, {}, true},
        {"second word after a value", Command({u"-File", u"a.qpk", u"b.qpk"}), -1, {}, true},
        {"one bare word", Command({u"demo.qpk"}), -1, {}, true},
        {"no arguments at all", Command({}), 0, {}, true},
    };
    // The full set is asked for in each case, so a value stored under the wrong switch is caught
    // as well as a missing one.
    const TextId fieldIds[] = {TextId::FileSwitch,    TextId::TargetDirSwitch, TextId::InstallerSwitch,
                               TextId::DisplaySwitch, TextId::VersionSwitch,   TextId::IconSwitch,
                               TextId::SettingsSwitch, TextId::ForceSwitch};
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.label);
        SwitchTable table;
        ASSERT_EQ(table.Parse(c.arguments), c.expectedCount);
        // Nothing more is asked of a refused table here; what it keeps for the message is checked
        // in a later test.
        if (c.expectedCount < 0) continue;
        EXPECT_EQ(table.HasOnly({TextId::FileSwitch, TextId::TargetDirSwitch, TextId::InstallerSwitch,
                                 TextId::DisplaySwitch, TextId::VersionSwitch, TextId::IconSwitch,
                                 TextId::SettingsSwitch, TextId::ForceSwitch}),
                  c.onlyKnownSwitches);
        for (const TextId id : fieldIds) {
            // Stands for "no value". It is also expected for "-File" followed by an empty word,
            // since Value gives the default for an empty value just as for a switch that was not
            // given.
            std::u16string expected = u"<none>";
            for (const auto& [valueId, value] : c.values)
                if (valueId == id) expected = value;
            EXPECT_EQ(ToUtf8(table.Value(id, 0, u"<none>")), ToUtf8(expected)) << "switch " << static_cast<int>(id);
            // A switch holds no second value, so index 1 gives the default even where index 0 has
            // a word.
            EXPECT_EQ(ToUtf8(table.Value(id, 1, u"<none>")), "<none>") << "switch " << static_cast<int>(id);
        }
    }
}

// HasOnly asks whether the table has no switch beyond the given ids; the ids themselves need not
// be present. With -Settings and -Force parsed, the set of both passes, and -Settings alone fails
// because -Force lies outside it.
TEST(SwitchTable, HasOnlyAndHasFollowTheGivenIds)
{
    SwitchTable table;
    // With no switches there is nothing that could lie outside the set, so even an empty set
    // passes.
    EXPECT_TRUE(table.HasOnly({}));  // empty table
    ASSERT_EQ(table.Parse(Command({u"-Settings", u"s.xml", u"-Force"})), 2);
    EXPECT_TRUE(table.Has(TextId::SettingsSwitch));
    EXPECT_TRUE(table.Has(TextId::ForceSwitch));
    EXPECT_FALSE(table.Has(TextId::FileSwitch));
    EXPECT_TRUE(table.HasOnly({TextId::SettingsSwitch, TextId::ForceSwitch}));
    EXPECT_FALSE(table.HasOnly({TextId::SettingsSwitch}));

    ASSERT_EQ(table.Parse(Command({u"-Settings", u"s.xml", u"-Display", u"D"})), 2);
    EXPECT_FALSE(table.HasOnly({TextId::SettingsSwitch, TextId::ForceSwitch}));  // a field switch beside -Settings
}

// The same table is parsed three times. Switches must not carry over: a leftover -File would be
// counted with -Icon and give 2 instead of 1.
TEST(SwitchTable, ParseStartsFromAnEmptyTable)
{
    SwitchTable table;
    ASSERT_EQ(table.Parse(Command({u"-File", u"a.qpk"})), 1);
    ASSERT_EQ(table.Parse(Command({u"-Icon", u"i.ico"})), 1);
    EXPECT_FALSE(table.Has(TextId::FileSwitch));
    // A command line without switches also clears the table; it does not leave the previous result
    // standing.
    EXPECT_EQ(table.Parse(Command({})), 0);
    EXPECT_EQ(table.Count(), 0u);
}

} // namespace

// A refused command line keeps the word it stumbled on, for the console to name.
TEST(SwitchTable, NamesTheWordThatMadeItRefuse)
{
    // For a repeated switch the word kept is the switch itself, "-File", and not the value "b.qpk"
    // after it. For a stray word it is the word as typed.
    const struct {
        const char* label;
        std::vector<std::u16string> arguments;
        TextId note;
        std::u16string word;
    } cases[] = {
        {"a word before any switch", Command({u"Notes.qpk"}), TextId::StrayWordNote, u"Notes.qpk"},
        {"a second word after a value", Command({u"-File", u"a.qpk", u"b.qpk"}), TextId::StrayWordNote, u"b.qpk"},
        {"a switch given twice", Command({u"-File", u"a.qpk", u"-Icon", u"i", u"-File", u"b.qpk"}),
         TextId::SwitchTwiceNote, u"-File"},
    };
    for (const auto& c : cases) {
        SwitchTable table;
        EXPECT_EQ(table.Parse(c.arguments), -1) << c.label;
        // The note tells the kind of refusal and the word names the culprit. Both must remain
        // readable after Parse has returned -1.
        EXPECT_EQ(table.RefusalNote(), c.note) << c.label;
        EXPECT_EQ(ToUtf8(table.RefusedWord()), ToUtf8(c.word)) << c.label;
    }
}

// A switch directly followed by another switch, or standing last, has no value. Here that holds
// for -Version, -h, -Display and -Force, and only -File gets one. The five still count as parsed,
// the unknown -h among them.
TEST(SwitchTable, FindsSwitchesOutsideASetAndSwitchesWithoutValue)
{
    SwitchTable table;
    ASSERT_EQ(table.Parse(Command({u"-Version", u"-File", u"a.qpk", u"-h", u"-Display", u"-Force"})), 5);
    // Only -h is missing from this set. The next call leaves out -Version as well, so two switches
    // lie outside it and -Version is the one named.
    EXPECT_EQ(ToUtf8(table.FirstOutside({TextId::FileSwitch, TextId::VersionSwitch, TextId::DisplaySwitch,
                                         TextId::ForceSwitch})), "-h");
    EXPECT_EQ(ToUtf8(table.FirstOutside({TextId::FileSwitch, TextId::DisplaySwitch, TextId::ForceSwitch})),
              "-Version");
    std::vector<std::string> empty;
    for (const std::u16string& name : table.WithoutValue()) empty.push_back(ToUtf8(name));
    // The names come sorted by character code, capitals before small letters, and not as typed: in
    // the order of the command line -Version would be first.
    EXPECT_EQ(empty, (std::vector<std::string>{"-Display", "-Force", "-Version", "-h"}));
}
