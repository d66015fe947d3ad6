// The command-line mode's own operations: what reaches the run log, and how switches and a
// settings file fill the record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandLineGenerator.h"
#include "platform/Utf.h"
#include "support/FileHelpers.h"

namespace {

using testfiles::Read;
using testfiles::Sep;
using testfiles::Write;

// The log bytes for these entries, encoded here rather than by the code under test.
std::string LogOf(std::initializer_list<std::u16string> entries)
{
    // Each unit becomes its low byte and then its high byte: "A" (0x0041) gives 41 00, and the end
    // of an entry gives 0D 00 0A 00. An empty entry is therefore still four bytes long.
    std::string bytes;
    for (const std::u16string& entry : entries) {
        for (const char16_t unit : entry + u"\r\n") {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
        }
    }
    return bytes;
}

// The reverse of LogOf, used only to make failure messages legible. A single byte left over at the
// end is ignored.
std::string Readable(const std::string& log)
{
    std::u16string text;
    // The cast to unsigned char has to come first: where plain char is signed, byte E9 would widen
    // to FFE9 and spoil the high half of the unit.
    for (std::size_t i = 0; i + 1 < log.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(log[i]) |
                                             static_cast<unsigned char>(log[i + 1]) << 8));
    return ToUtf8(text);
}

// Written out here instead of loaded by its id, so an unintended change to the program's text
// makes the log test fail.
const std::u16string Usage =
    u"Usage:\n\nPackwright.exe -File <full path to QPK file> -TargetDir <path to .exe target directory> "
    u"-Installer <name of .exe file>  -Version <.exe version in 4 number dot-separated format> "
    u"-Display <application display name> -Icon <full path to the .exe icon file> -Force\n\nOr\n\n"
    u"Packwright.exe -Settings <full path to a settings XML file> -Force";

// The test framework builds a new fixture object for each test, so each one begins with a folder
// from its own NewFolder call. The tests read the log only after the generator holding it was
// closed.
class CommandLineGeneratorTest : public testing::Test {
protected:
    std::u16string programFolder = testfiles::NewFolder(u"cli-generator");
    std::u16string LogPath() const { return Sep(programFolder + u"|temp|VexaInstallGen.log"); }
    std::string Log() const { return Read(LogPath()); }
};

// Each report call adds one entry, in call order. Error texts are logged as they are, and warnings
// get the prefix "Warning: ". The formatted variants put their argument between the quotes of the
// text.
TEST_F(CommandLineGeneratorTest, ReportsBecomeLogEntries)
{
    CommandLineGenerator generator({u"packwright"}, programFolder);
    ASSERT_TRUE(generator.OpenRunLog());
    generator.ReportError(TextId::UsageMessage);
    generator.ReportErrorFormatted(TextId::SettingsNotFoundMessage, u"C:\\s.xml");
    generator.ReportWarningFormatted(TextId::TargetFolderNotFoundMessage, u"C:\\gone");
    generator.ReportWarning(TextId::VersionFormatMessage);
    generator.ReportError(TextId{604});    // no such text: an empty entry
    generator.ReportWarning(TextId{604});  // just the prefix
    // ReportSuccess takes no argument; it joins the target folder and file name from the settings,
    // so both must be set before the call.
    generator.settings.Set(TargetPath, u"C:\\out");
    generator.settings.Set(TargetFile, u"demo.exe");
    generator.ReportSuccess();
    generator.Close();
    // The last entry joins folder and file with the platform's own separator, while the backslash
    // inside "C:\out" stays as it was given.
    const std::string expected = LogOf({
        Usage,
        u"Settings file \"C:\\s.xml\" does not exist.",
        u"Warning: Target directory \"C:\\gone\" does not exist.",
        u"Warning: Invalid version format. The version should be 4 integers each between 0 and 65535 which are "
        u"dot-separated (i.e. 1.0.0.3).",
        u"",
        u"Warning: ",
        u"Successfully generated \"C:\\out" + std::u16string(1, platform::PathSeparator) + u"demo.exe\".",
    });
    EXPECT_EQ(Log(), expected) << Readable(Log());
}

// Two generators on the same program folder compete for one log file. The second cannot open it
// until the first calls Close, and a failed attempt does not keep it from trying again later.
TEST_F(CommandLineGeneratorTest, CloseReleasesTheLog)
{
    CommandLineGenerator first({u"packwright"}, programFolder);
    ASSERT_TRUE(first.OpenRunLog());
    CommandLineGenerator second({u"packwright"}, programFolder);
    EXPECT_FALSE(second.OpenRunLog());  // held by the first
    first.ReportError(TextId::AlreadyRunningMessage);
    first.Close();
    first.ReportError(TextId::GenerateFailedMessage);  // after Close nothing more is written
    EXPECT_EQ(Log(), LogOf({u"Another Packwright is already running."}));
    EXPECT_TRUE(second.OpenRunLog());
    second.Close();
    // Opening the log again emptied it, so the first generator's entry, still there three lines
    // earlier, is gone.
    EXPECT_EQ(Log(), "");
}

// The switches replace the record as a whole: a field whose switch is not given becomes empty and
// does not keep its earlier value.
TEST_F(CommandLineGeneratorTest, ApplySwitchesWritesAllSixFields)
{
    CommandLineGenerator generator({u"packwright"}, programFolder);
    // Fills the six fields beforehand, so one that ApplySwitches skipped would still read
    // "earlier" below.
    for (const int key : {SourceFile, TargetPath, TargetFile, DisplayName, Version, IconPath})
        generator.settings.Set(key, u"earlier");
    ASSERT_EQ(generator.ParseArguments({u"packwright", u"-Display", u"Demo", u"-File", u"a.qpk", u"-Icon", u"",
                                        u"-Force", u"1.0.0.0"}),
              4);
    generator.ApplySwitches();
    const GenSettings& s = generator.settings;
    EXPECT_EQ(ToUtf8(s.Get(SourceFile)), "a.qpk");
    EXPECT_EQ(ToUtf8(s.Get(DisplayName)), "Demo");
    for (const int key : {TargetPath, TargetFile, Version, IconPath}) {
        EXPECT_EQ(ToUtf8(s.Get(key)), "") << key;
    }
    EXPECT_EQ(s.force, 0);  // -Force is Init's business, after the fields
}

// One run with -Settings. The file is written only if `content` is set, and `withValue` decides
// whether its path follows the switch. `message` is used only when loading is expected to fail.
struct SettingsCase {
    const char* label;
    const char* content;  // nullptr: no file at all
    bool withValue;
    bool loaded;
    std::u16string message;  // %s is the path as given
};

// A failed load leaves one entry in the log and the record as it was. A successful one logs
// nothing and replaces the record, including the force flag.
TEST_F(CommandLineGeneratorTest, LoadSettingsFileReportsEachFailure)
{
    // A missing value is reported like a missing file, with nothing between the quotes.
    // Well-formed XML with a foreign root element gets the same message as broken XML.
    const SettingsCase cases[] = {
        {"missing file", nullptr, true, false, u"Settings file \"%s\" does not exist."},
        {"no value", nullptr, false, false, u"Settings file \"%s\" does not exist."},
        {"bad syntax", "<PackageInstallerGenerator><installer", true, false,
         u"Failed to parse the settings xml file \"%s\" due to bad syntax."},
        {"foreign root", "<other/>", true, false, u"Failed to parse the settings xml file \"%s\" due to bad syntax."},
        {"loaded",
         "<PackageInstallerGenerator version=\"1\"><installer sourceFile=\"a.qpk\" targetPath=\"out\" "
         "targetFile=\"a.exe\"><displayName>A</displayName><version>1.2.3.4</version><iconPath/>"
         "<i18n><location lcid=\"1031\"><displayName>A de</displayName></location></i18n></installer>"
         "</PackageInstallerGenerator>",
         true, true, u""},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The label is part of the file name, so no case finds a file written by another and the
        // missing file stays missing.
        const std::u16string path = Sep(programFolder + u"|" + FromUtf8(c.label) + u".xml");
        if (c.content) {
            ASSERT_TRUE(Write(path, c.content));
        }
        std::vector<std::u16string> arguments{u"packwright", u"-Settings"};
        if (c.withValue) arguments.push_back(path);
        CommandLineGenerator generator(arguments, programFolder);
        // These two values tell a replaced record from an untouched one. The loaded file has an
        // empty iconPath and no force flag, so success turns them into "" and 0, while failure
        // must leave "before" and 1.
        generator.settings.Set(IconPath, u"before");
        generator.settings.force = 1;
        ASSERT_TRUE(generator.OpenRunLog());
        // A lone -Settings counts as one switch just like one with a path, so the missing value
        // first shows in LoadSettingsFile.
        ASSERT_EQ(generator.ParseArguments(arguments), 1);
        EXPECT_EQ(generator.LoadSettingsFile(), c.loaded);
        generator.Close();
        const std::u16string shown = c.withValue ? path : u"";
        EXPECT_EQ(ToUtf8(generator.settingsFilePath), ToUtf8(shown));
        if (c.loaded) {
            EXPECT_EQ(Log(), "");
            EXPECT_EQ(ToUtf8(generator.settings.Get(SourceFile)), "a.qpk");
            EXPECT_EQ(ToUtf8(generator.settings.Get(TargetFile)), "a.exe");
            EXPECT_EQ(ToUtf8(generator.settings.Get(DisplayName, 1031)), "A de");
            EXPECT_EQ(ToUtf8(generator.settings.Get(IconPath)), "");
            EXPECT_EQ(generator.settings.force, 0);  // the file does not carry it
        } else {
            // Puts the path in place of the two characters "%s". This happens only in the failure
            // branch because the message of the loaded case is empty and has no marker to find.
            const auto at = c.message.find(u"%s");
            const std::u16string message = c.message.substr(0, at) + shown + c.message.substr(at + 2);
            EXPECT_EQ(Log(), LogOf({message})) << Readable(Log());
            EXPECT_EQ(ToUtf8(generator.settings.Get(IconPath)), "before");  // untouched on failure
            EXPECT_EQ(generator.settings.force, 1);
        }
    }
}

} // namespace
