// The settings file: what a load takes from a file, the exact shape of a saved file, and
// that a failed save never costs the settings already stored.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/Utf.h"
#include "settings/GenSettingsFile.h"
#include "support/ScratchFolder.h"
#include "support/XmlBytes.h"

#include <map>

using namespace settings;
using platform::ToUtf8;

namespace {

using Names = std::map<std::uint16_t, std::u16string>;

// Every member has a default, so a case lists values in declaration order and stops after the last
// one it needs: {u"", u"first"} expects a target path and leaves all else empty. A new member put
// anywhere but at the end shifts the values in the cases.
struct Expected {
    std::u16string sourceFile = {}, targetPath = {}, targetFile = {}, displayName = {}, version = {}, iconPath = {};
    Names names = {};  // per-language names, each set with flag 1
};

// Takes the base record, so a GenSettingsFile can be passed as it is. Passing an empty Expected
// checks for a record without any text or name.
void ExpectRecord(const GenSettings& record, const Expected& expected)
{
    EXPECT_EQ(record.sourceFile, expected.sourceFile);
    EXPECT_EQ(record.targetPath, expected.targetPath);
    EXPECT_EQ(record.targetFile, expected.targetFile);
    EXPECT_EQ(record.displayName, expected.displayName);
    EXPECT_EQ(record.version, expected.version);
    EXPECT_EQ(record.iconPath, expected.iconPath);
    // The whole map is compared, so a language stored beyond the expected ones fails as well.
    EXPECT_EQ(record.displayNames, expected.names);
    // Has to come before the loop, where at() throws for a language without an entry. The ASSERT
    // leaves this helper only; the calling test goes on.
    ASSERT_EQ(record.displayNameSet.size(), 7u);
    // The flag must be 1 for exactly the languages in names, so a name that was stored but not
    // marked as set is caught here.
    for (std::uint16_t language : SupportedLanguages)
        EXPECT_EQ(record.displayNameSet.at(language), expected.names.count(language) ? 1 : 0) << language;
}

// The bytes SaveTo writes for a record, from the layout of the format (empty elements in the
// short form, no whitespace anywhere between elements).
std::string SavedBytes(const std::string& programVersion, const std::string& installerAttributes,
                       const std::string& fields, const std::map<int, std::string>& locationNames)
{
    // installerAttributes and fields are inserted as finished XML, so the caller writes them
    // escaped, for example "Notes &amp; Co".
    std::string bytes = "<PackageInstallerGenerator version=\"" + programVersion + "\"><installer " +
                        installerAttributes + ">" + fields + "<i18n>";
    // The order of this list is the order of the elements in the file. It is not ascending, so
    // walking the map instead would put 1036 ahead of 3082 and break the byte comparison.
    for (int language : {1031, 3082, 1036, 1040, 1041, 2052}) {
        // A language without a name still gets its location element, with an empty displayName
        // inside. With an empty map the result holds six such locations.
        const auto it = locationNames.find(language);
        bytes += "<location lcid=\"" + std::to_string(language) + "\">";
        bytes += it == locationNames.end() ? "<displayName/>" : "<displayName>" + it->second + "</displayName>";
        bytes += "</location>";
    }
    return bytes + "</i18n></installer></PackageInstallerGenerator>";
}

// GoogleTest builds a new fixture object for each test, so every test starts with a ScratchFolder
// of its own. The checks that count folder entries rely on that.
class GenSettingsFileTest : public testing::Test {
protected:
    ScratchFolder scratch;
};

// Each case writes one document, loads it and compares the complete record, so a value taken from
// the wrong place shows up even in a field that the case is not about.
TEST_F(GenSettingsFileTest, LoadTakesWhatTheFileHolds)
{
    // The xml is a std::string of bytes, not of characters: the cases with non-ASCII text spell
    // out the encoded bytes, and the loader has to find the encoding itself.
    struct Case {
        const char* label;
        std::string xml;
        Expected expected;
    };
    // Some cases only work as they are spelled. The literal "\x9c" "bersicht" is split because a
    // hex escape takes every hex digit after it and would swallow the "be". The text " +1041 (ja)"
    // counts as 1041 because the conversion skips the leading space, accepts the sign and stops at
    // the next space. Where no displayName stands outside the locations, the expected default is
    // the first accepted location name in document order, "ja" in the case with the odd numbers.
    const Case cases[] = {
        {"the skeleton a save starts from", "<PackageInstallerGenerator/>", {}},
        {"a full file as saved",
         "<PackageInstallerGenerator version=\"1, 0, 0, 13\"><installer sourceFile=\"C:\\Packages\\Notes.qpk\" "
         "targetPath=\"C:\\Out\" targetFile=\"NotesSetup.exe\"><displayName>Notes</displayName><version>1.2.0.0"
         "</version><iconPath/><i18n><location lcid=\"1031\"><displayName>Notizen</displayName></location>"
         "<location lcid=\"3082\"><displayName/></location></i18n></installer></PackageInstallerGenerator>",
         {u"C:\\Packages\\Notes.qpk", u"C:\\Out", u"NotesSetup.exe", u"Notes", u"1.2.0.0", u"", {{1031, u"Notizen"}}}},
        {"written by hand: declaration, comments, indentation, another order",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- mine -->\n<PackageInstallerGenerator>\n"
         "  <installer targetFile=\"x.exe\" sourceFile=\"/p/x.qpk\">\n"
         "    <iconPath>/p/x.ico</iconPath>\n    <displayName>\n      X\n    </displayName>\n"
         "    <i18n>\n      <location lcid=\"1036\">\n        <displayName>Nom</displayName>\n      </location>\n"
         "    </i18n>\n    <group><version>2.0.0.0</version></group>\n  </installer>\n</PackageInstallerGenerator>\n",
         {u"/p/x.qpk", u"", u"x.exe", u"X", u"2.0.0.0", u"/p/x.ico", {{1036, u"Nom"}}}},
        {"the root inside another element",
         "<Settings><installer sourceFile=\"outside.qpk\"/><more><PackageInstallerGenerator>"
         "<installer sourceFile=\"inside.qpk\"/></PackageInstallerGenerator></more></Settings>",
         {u"inside.qpk"}},
        {"the first installer at any depth",
         "<PackageInstallerGenerator><wrap><installer targetPath=\"first\"/></wrap><installer targetPath=\"second\"/>"
         "</PackageInstallerGenerator>",
         {u"", u"first"}},
        {"no displayName of its own: the first location's name is the default",
         "<PackageInstallerGenerator><installer><i18n><location lcid=\"1031\"><displayName>Notizen</displayName>"
         "</location><location lcid=\"1036\"><displayName>Notes</displayName></location></i18n></installer>"
         "</PackageInstallerGenerator>",
         {u"", u"", u"", u"Notizen", u"", u"", {{1031, u"Notizen"}, {1036, u"Notes"}}}},
        {"present but empty values are as good as missing",
         "<PackageInstallerGenerator><installer sourceFile=\"\" targetPath=\"\"><displayName/><version></version>"
         "</installer></PackageInstallerGenerator>",
         {}},
        {"an empty location name sets nothing",
         "<PackageInstallerGenerator><installer><displayName>Notes</displayName><i18n><location lcid=\"1031\">"
         "<displayName/></location></i18n></installer></PackageInstallerGenerator>",
         {u"", u"", u"", u"Notes"}},
        {"unknown, non-numeric and missing lcids are skipped",
         "<PackageInstallerGenerator><installer><displayName>D</displayName><i18n>"
         "<location lcid=\"1234\"><displayName>a</displayName></location>"
         "<location lcid=\"German\"><displayName>b</displayName></location>"
         "<location lcid=\"\"><displayName>c</displayName></location>"
         "<location><displayName>d</displayName></location>"
         "<location lcid=\"0\"><displayName>e</displayName></location>"
         "</i18n></installer></PackageInstallerGenerator>",
         {u"", u"", u"", u"D"}},
        {"lcids read like a C decimal conversion, low 16 bits compared",
         "<PackageInstallerGenerator><installer><i18n>"
         "<location lcid=\" +1041 (ja)\"><displayName>ja</displayName></location>"
         "<location lcid=\"68612\"><displayName>zh</displayName></location>"  // 0x10C04: low half 3076, none
         "<location lcid=\"67588\"><displayName>zh</displayName></location>"  // 0x10804: low half 2052
         "<location lcid=\"-62454\"><displayName>es</displayName></location>"  // 0xFFFF0C0A: low half 3082
         "<location lcid=\"99999999999\"><displayName>big</displayName></location>"
         "</i18n></installer></PackageInstallerGenerator>",
         {u"", u"", u"", u"ja", u"", u"", {{1041, u"ja"}, {2052, u"zh"}, {3082, u"es"}}}},
        {"later locations win, wherever below the installer they are",
         "<PackageInstallerGenerator><location lcid=\"1040\"><displayName>outside</displayName></location>"
         "<installer><displayName>D</displayName><i18n><location lcid=\"1040\"><displayName>uno</displayName>"
         "</location></i18n><location lcid=\"1040\"><displayName>due</displayName></location></installer>"
         "</PackageInstallerGenerator>",
         {u"", u"", u"", u"D", u"", u"", {{1040, u"due"}}}},
        {"English (United States) is taken like any other language",
         "<PackageInstallerGenerator><installer><displayName>D</displayName><i18n><location lcid=\"1033\">"
         "<displayName>US</displayName></location></i18n></installer></PackageInstallerGenerator>",
         {u"", u"", u"", u"D", u"", u"", {{1033, u"US"}}}},
        {"a root without an installer element gives a fresh record",
         "<PackageInstallerGenerator><displayName>stray</displayName><location lcid=\"1031\">"
         "<displayName>stray</displayName></location></PackageInstallerGenerator>",
         {}},
        {"non-ASCII text in UTF-8 without a declaration",
         "<PackageInstallerGenerator><installer sourceFile=\"C:\\Pakete\\\xc3\x9c" "bersicht.qpk\"><displayName>"
         "\xe3\x83\x8e\xe3\x83\xbc\xe3\x83\x88</displayName></installer></PackageInstallerGenerator>",
         {u"C:\\Pakete\\\u00dcbersicht.qpk", u"", u"", u"\u30ce\u30fc\u30c8"}},
        {"non-ASCII text in a declared single-byte encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><PackageInstallerGenerator><installer>"
         "<displayName>M\xfcller</displayName></installer></PackageInstallerGenerator>",
         {u"", u"", u"", u"M\u00fcller"}},
    };
    // All cases write to the same file name, so each round replaces the document of the round
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new object for each round; otherwise a value from the previous case could pass for one
        // that this load has read.
        GenSettingsFile file;
        // ASSERT because the field checks mean nothing after a failed load. It ends the whole
        // test, so the cases after a failing one do not run.
        ASSERT_EQ(file.LoadFrom(scratch.Write(u"GenSettings.xml", c.xml)), SettingsFileOk);
        ExpectRecord(file, c.expected);
    }
}

// Callers tell the failures apart by their code: nothing there, something there that is no
// readable document, and a good document without the expected root.
TEST_F(GenSettingsFileTest, LoadFailuresLeaveAFreshRecord)
{
    // The code is expected exactly, so a new reason for failure needs a constant and a case of its
    // own.
    struct Case {
        const char* label;
        const char* xml;  // null: nothing at the path
        int code;
    };
    // The last two documents are well-formed and differ from a good one in the root's name alone.
    // The one in lower case shows that names are compared with regard to case.
    const Case cases[] = {
        {"nothing at the path", nullptr, SettingsFileMissing},
        {"an empty file", "", SettingsFileUnreadable},
        {"not well-formed", "<PackageInstallerGenerator><installer></PackageInstallerGenerator>",
         SettingsFileUnreadable},
        {"no root element under that name", "<Settings><installer sourceFile=\"a.qpk\"/></Settings>",
         SettingsFileNoRoot},
        {"the root's name in another case", "<packageinstallergenerator><installer sourceFile=\"a\"/>"
                                            "</packageinstallergenerator>",
         SettingsFileNoRoot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // none.xml is never written, so its path stays free even after earlier rounds have created
        // bad.xml.
        const std::u16string path = c.xml ? scratch.Write(u"bad.xml", c.xml) : scratch.File(u"none.xml");
        GenSettingsFile file;
        EXPECT_EQ(file.LoadFrom(path), c.code);
        // Even where a document contains an installer with a sourceFile, as in the case without
        // the root, none of it may reach the record.
        ExpectRecord(file, {});
    }
    // Needs an object and a check of its own, because the table can only describe files with
    // content or a path with nothing there.
    GenSettingsFile file;
    EXPECT_EQ(file.LoadFrom(scratch.Path()), SettingsFileUnreadable);  // a folder exists but is no file
}

// Compares the saved file byte by byte, so element order, attribute order, escaping and the short
// form of empty elements are all part of what a change to the saving code has to keep.
TEST_F(GenSettingsFileTest, SavedFileHasTheFormatsExactShape)
{
    // Filled as a plain record and handed over afterwards, which is how settings reach the file
    // object when they were not loaded by it.
    GenSettings record;
    record.Set(SourceFile, u"C:\\Packages\\Notes.qpk");
    record.Set(TargetPath, u"C:\\Out");
    record.Set(TargetFile, u"NotesSetup.exe");
    record.Set(DisplayName, u"Notes & Co");
    record.Set(Version, u"1.2.0.0");
    // With a language and a flag, Set stores a name for that language beside the general one; the
    // displayName element of the installer must still read "Notes & Co".
    record.Set(DisplayName, u"Notizen f\u00fcr M\u00fcller", 1031, true);
    record.Set(DisplayName, u"\u30ce\u30fc\u30c8", 1041, true);
    record.Set(DisplayName, u"Nombre", 3082, false);  // stored, but not marked as set: written empty
    record.Set(DisplayName, u"US", 1033, true);      // the default language is never a location

    GenSettingsFile file;
    // Has to come before SaveTo, which writes the values held by the file object itself.
    EXPECT_EQ(file.AssignSettings(record), SettingsFileOk);
    const std::u16string path = scratch.File(u"GenSettings.xml");
    ASSERT_EQ(file.SaveTo(path), SettingsFileOk);

    const std::string bytes = ScratchFolder::Read(path);
    // Checked apart from the exact comparison, so that a failure caused by indentation is named as
    // such.
    EXPECT_FALSE(HasWhitespaceBetweenElements(bytes)) << bytes;
    // The expected version comes from the object that saved, so the test holds for any program
    // version. The line break at the end is removed first because an XML engine may add one. The
    // map names 1031 and 1041 only: 3082 was stored with flag false and is expected as an empty
    // location, and 1033 has no location at all.
    EXPECT_EQ(WithoutTrailingLineBreak(bytes),
              SavedBytes(ToUtf8(file.programVersion),
                         "sourceFile=\"C:\\Packages\\Notes.qpk\" targetPath=\"C:\\Out\" targetFile=\"NotesSetup.exe\"",
                         "<displayName>Notes &amp; Co</displayName><version>1.2.0.0</version><iconPath/>",
                         {{1031, "Notizen f\xc3\xbcr M\xc3\xbcller"}, {1041, "\xe3\x83\x8e\xe3\x83\xbc\xe3\x83\x88"}}));
    // The folder must list the saved file and nothing else, so anything a save creates beside its
    // target has to be gone when it returns.
    EXPECT_EQ(ScratchFolder::Entries(scratch.Path()), std::vector<std::u16string>{u"GenSettings.xml"});
}

// A record without values still gives the complete structure: three empty attributes, three empty
// fields and six locations with empty names.
TEST_F(GenSettingsFileTest, SaveOfAFreshRecordWritesEveryNodeEmpty)
{
    GenSettingsFile file;
    // The file exists beforehand with other content, so this save must replace it; nothing of the
    // old element may remain.
    const std::u16string path = scratch.Write(u"GenSettings.xml", "<old/>");
    ASSERT_EQ(file.SaveTo(path), SettingsFileOk);
    EXPECT_EQ(WithoutTrailingLineBreak(ScratchFolder::Read(path)),
              SavedBytes(ToUtf8(file.programVersion), "sourceFile=\"\" targetPath=\"\" targetFile=\"\"",
                         "<displayName/><version/><iconPath/>", {}));
    // Closes the circle: the empty nodes just written read back as values that are not set, so no
    // language gets a name or a flag from its empty location.
    GenSettingsFile again;
    ASSERT_EQ(again.LoadFrom(path), SettingsFileOk);
    ExpectRecord(again, {});
}

// A value lost or altered on either way, by loading or by saving, shows as a difference between
// the original bytes and the saved ones.
TEST_F(GenSettingsFileTest, LoadThenSaveGivesTheSameDocumentButTheVersion)
{
    // Built by the same helper that describes a save, which makes the document directly
    // comparable. The languages 3082 and 1040 are left out, so empty locations have to survive the
    // round trip as well.
    const std::string original =
        SavedBytes("0, 0, 0, 1",
                   "sourceFile=\"/home/j\xc3\xb6rg/\xc3\x84pfel.qpk\" targetPath=\"/out\" targetFile=\"\xc3\x84pfel.exe\"",
                   "<displayName>\xc3\x84pfel</displayName><version>3.1.4.1</version><iconPath>/i/a.ico</iconPath>",
                   {{1031, "\xc3\x84pfel"}, {1036, "Pommes"}, {1041, "\xe3\x82\x8a\xe3\x82\x93\xe3\x81\x94"},
                    {2052, "\xe8\x8b\xb9\xe6\x9e\x9c"}});
    const std::u16string source = scratch.Write(u"source.xml", original);

    // Loading and saving use two objects, so a value can get from one file to the other only
    // through the record.
    GenSettingsFile loaded;
    ASSERT_EQ(loaded.LoadFrom(source), SettingsFileOk);
    // The record travels as the callers move it: out by copy, back in with AssignSettings.
    const GenSettings record = loaded;
    // Starts fresh and takes over the settings alone; its programVersion stays its own, which the
    // expected text below relies on.
    GenSettingsFile saver;
    EXPECT_EQ(saver.AssignSettings(record), SettingsFileOk);
    // Umlauts, Japanese characters and a space in the name make the path conversion part of the
    // test, not just the content.
    const std::u16string target = scratch.File(u"\u00c4pfel \u30d5\u30a9\u30eb\u30c0.xml");
    ASSERT_EQ(saver.SaveTo(target), SettingsFileOk);

    std::string expected = original;
    // The 10 is the length of "0, 0, 0, 1", the version in the original. A save writes the version
    // of the running program, not the one it loaded, so this is the single place where the two
    // documents may differ.
    expected.replace(expected.find("0, 0, 0, 1"), 10, ToUtf8(saver.programVersion));
    EXPECT_EQ(WithoutTrailingLineBreak(ScratchFolder::Read(target)), expected);

    // Reading the result again proves that the bytes also mean the right values, with each of the
    // four names marked as set.
    GenSettingsFile reloaded;
    ASSERT_EQ(reloaded.LoadFrom(target), SettingsFileOk);
    ExpectRecord(reloaded, {u"/home/j\u00f6rg/\u00c4pfel.qpk", u"/out", u"\u00c4pfel.exe", u"\u00c4pfel", u"3.1.4.1",
                            u"/i/a.ico",
                            {{1031, u"\u00c4pfel"}, {1036, u"Pommes"}, {1041, u"\u308a\u3093\u3054"},
                             {2052, u"\u82f9\u679c"}}});
}

// One object goes through a series of bad targets. After each one the test looks at what was there
// before, since the return code alone would not reveal a folder created or a file damaged on the
// way.
TEST_F(GenSettingsFileTest, SaveWhereNothingCanBeWrittenCreatesNothing)
{
    // Shared by every attempt below, so the last save also shows that earlier failures do not keep
    // the object from saving.
    GenSettingsFile file;
    file.Set(SourceFile, u"a.qpk");
    const std::u16string missingFolder = scratch.File(u"missing");
    // A missing parent folder is an error and is not created along the way.
    EXPECT_EQ(file.SaveTo(platform::JoinPath(missingFolder, u"GenSettings.xml")), SettingsFileNotWritable);
    EXPECT_FALSE(platform::PathExists(missingFolder));

    // A parent that is a file.
    const std::u16string plain = scratch.Write(u"plain", "keep");
    // The path leads through a regular file, so nothing can be created below it, and the content
    // of that file has to stay.
    EXPECT_EQ(file.SaveTo(platform::JoinPath(plain, u"GenSettings.xml")), SettingsFileNotWritable);
    EXPECT_EQ(ScratchFolder::Read(plain), "keep");

    // A folder where the file should go.
    const std::u16string folder = scratch.File(u"GenSettings.xml");
    ASSERT_TRUE(platform::CreateFolder(folder));
    // The folder must survive as an empty folder: not replaced by the file, and with nothing
    // written into it.
    EXPECT_EQ(file.SaveTo(folder), SettingsFileNotWritable);
    EXPECT_TRUE(platform::IsDirectory(folder));
    EXPECT_TRUE(ScratchFolder::Entries(folder).empty());

    // An empty path is reported with the same code as a place that cannot be written to.
    EXPECT_EQ(file.SaveTo(u""), SettingsFileNotWritable);
    EXPECT_FALSE(file.saveFailure.empty());
    // Counted after all the failed attempts, so a leftover from any of them would raise the
    // number.
    EXPECT_EQ(ScratchFolder::Entries(scratch.Path()).size(), 2u);  // plain and the folder, no temporaries

    // Every failure says why; a success clears the reason.
    for (const std::u16string& target : {platform::JoinPath(plain, u"GenSettings.xml"), folder}) {
        // Emptied first, because the reason left by the previous failure would otherwise satisfy
        // the check below even if this save gave none.
        file.saveFailure.clear();
        EXPECT_NE(file.SaveTo(target), SettingsFileOk);
        EXPECT_FALSE(file.saveFailure.empty()) << ToUtf8(target);
    }
    // Depends on the loop above: saveFailure still holds the reason of the last failure here, so
    // an empty string proves that the success removed it.
    EXPECT_EQ(file.SaveTo(scratch.File(u"good.xml")), SettingsFileOk);
    EXPECT_EQ(file.saveFailure, u"");
}

} // namespace
