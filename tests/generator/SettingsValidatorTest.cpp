// Validation: defaults, corrections, the downgrades of force, and hostile texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "generator/PackageLimit.h"
#include "generator/SettingsValidator.h"
#include "platform/Utf.h"
#include "support/FileHelpers.h"

using namespace generator;
using platform::ToUtf8;
using settings::GenSettings;

namespace {

using testfiles::Sep;

// Every case runs with the current folder set to a scratch folder holding these entries.
class ValidatorFolder : public testing::Test {
protected:
    // The current folder belongs to the whole process, so it is remembered before the change and
    // put back in TearDown. The scratch folder is current because some cases name their package
    // without a folder.
    void SetUp() override
    {
        folder = testfiles::NewFolder(u"validator");
        previous = std::filesystem::current_path();
        std::filesystem::current_path(testfiles::Native(folder));
        for (const char16_t* name : {u"demo.qpk", u"bare.QPK", u"pkg.zip", u"icon.ico"})
            ASSERT_TRUE(testfiles::Write(platform::JoinPath(folder, name), "x"));
        std::filesystem::create_directory(testfiles::Native(platform::JoinPath(folder, u"out")));
    }
    void TearDown() override { std::filesystem::current_path(previous); }

    // "{d}" is the scratch folder, "{g}" the generator's folder, '|' the path separator.
    std::u16string Expand(const std::u16string& text, const GenSettings& record) const
    {
        // The separators are replaced before the tokens, so the folder names filled in afterwards
        // are not altered by that step.
        std::u16string out = Sep(text);
        // The generator's folder is read from the record at the time of the call. The table uses
        // "{g}" in expected values alone, which are expanded after the check has run.
        for (const auto& [token, value] : {std::pair<std::u16string, std::u16string>{u"{d}", folder},
                                           std::pair<std::u16string, std::u16string>{u"{g}", record.generatorFolder}}) {
            // The search goes on behind the inserted value. Starting again at the same place would
            // loop forever if a folder's name contained the token itself.
            for (std::size_t at = out.find(token); at != std::u16string::npos; at = out.find(token, at + value.size()))
                out.replace(at, token.size(), value);
        }
        return out;
    }

    std::u16string folder;
    std::filesystem::path previous;
};

// The table fills these by position, so a change of order here silently moves the texts of all
// rows into other fields, as all six have the same type.
struct Fields {
    std::u16string sourceFile, targetPath, targetFile, displayName, version, iconPath;
};

struct CheckCase {
    const char* label;
    Fields input;
    bool force;
    int code;
    // The record as the check leaves it, also when it fails. Corrections made before the stop
    // remain: a name of 227 characters is refused, yet the record already holds it with ".exe"
    // behind it.
    Fields expected;
    bool defaultedFile, defaultedName, defaultedVersion;
    // Compared as a whole, so a warning too many fails a case just like a missing one. For a
    // refused file name the value is empty, for the other warnings it is the text that was
    // replaced.
    std::map<int, std::u16string> warnings;  // the rejected values, texts expanded like the fields
};

// The limit of 230 characters applies to the name with its extension, so the lengths sit four
// below it, one above that and well beyond.
const std::u16string Long226(226, u'n');
const std::u16string Long227(227, u'n');
const std::u16string Long240(240, u'n');

const CheckCase CheckCases[] = {
    {"quoted package, everything else made up", {u"\"{d}|demo.qpk\"", u"", u"", u"", u"", u""}, 0, 0,
     {u"{d}|demo.qpk", u"{d}", u"demo.exe", u"demo", u"1.0.0.0", u""}, 1, 1, 1, {}},
    {"package without folder is looked up here, target is the generator's folder",
     {u"bare.QPK", u"", u"", u"", u"", u""}, 0, 0, {u"bare.QPK", u"{g}", u"bare.exe", u"bare", u"1.0.0.0", u""}, 1, 1, 1, {}},
    {"bare name missing from the current folder", {u"gone.qpk", u"", u"", u"", u"", u""}, 0, PackageNotFound,
     {u"gone.qpk", u"", u"", u"", u"", u""}, 0, 0, 0, {}},
    {"empty package", {u"", u"", u"", u"", u"9", u""}, 1, PackageMissing, {u"", u"", u"", u"", u"9", u""}, 0, 0, 0, {}},
    {"wrong extension leaves later fields alone, even with force", {u"{d}|pkg.zip", u"", u"", u"", u"x", u""}, 1,
     PackageExtensionWrong, {u"{d}|pkg.zip", u"", u"", u"", u"x", u""}, 0, 0, 0, {}},
    {"missing package", {u"{d}|none.qpk", u"", u"", u"", u"", u""}, 1, PackageNotFound,
     {u"{d}|none.qpk", u"", u"", u"", u"", u""}, 0, 0, 0, {}},
    {"setup gets the extension", {u"{d}|demo.qpk", u"{d}|out", u"setup", u"D", u"1.0.0.3", u""}, 0, 0,
     {u"{d}|demo.qpk", u"{d}|out", u"setup.exe", u"D", u"1.0.0.3", u""}, 0, 0, 0, {}},
    {"setup.EXE stays", {u"{d}|demo.qpk", u"{d}|out", u"setup.EXE", u"D", u"1.0.0.3", u""}, 0, 0,
     {u"{d}|demo.qpk", u"{d}|out", u"setup.EXE", u"D", u"1.0.0.3", u""}, 0, 0, 0, {}},
    {"my.app gets the extension", {u"{d}|demo.qpk", u"{d}|out", u"my.app", u"D", u"1.0.0.3", u""}, 0, 0,
     {u"{d}|demo.qpk", u"{d}|out", u"my.app.exe", u"D", u"1.0.0.3", u""}, 0, 0, 0, {}},
    {"226 characters become 230 and pass", {u"{d}|demo.qpk", u"{d}|out", Long226, u"D", u"1.0.0.3", u""}, 0, 0,
     {u"{d}|demo.qpk", u"{d}|out", Long226 + u".exe", u"D", u"1.0.0.3", u""}, 0, 0, 0, {}},
    {"227 characters become 231 and fail", {u"{d}|demo.qpk", u"{d}|out", Long227, u"D", u"1.0.0.3", u""}, 0,
     FileNameTooLong, {u"{d}|demo.qpk", u"{d}|out", Long227 + u".exe", u"D", u"1.0.0.3", u""}, 0, 0, 0, {}},
    {"refused character", {u"{d}|demo.qpk", u"{d}|out", u"a:b.exe", u"D", u"1.0.0.3", u""}, 0, FileNameCharacters,
     {u"{d}|demo.qpk", u"{d}|out", u"a:b.exe", u"D", u"1.0.0.3", u""}, 0, 0, 0, {}},
    {"refused character with force takes the package's name", {u"{d}|demo.qpk", u"{d}|out", u"a|b\"c.exe", u"D",
     u"1.0.0.3", u""}, 1, 0, {u"{d}|demo.qpk", u"{d}|out", u"demo.exe", u"D", u"1.0.0.3", u""}, 0, 0, 0,
     {{FileNameCharacters, u""}}},
    {"bad version", {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.2", u""}, 0, VersionFormatWrong,
     {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.2", u""}, 0, 0, 0, {}},
    {"too long, bad version and missing folder with force: three warnings",
     {u"{d}|demo.qpk", u"{d}|nowhere", Long240, u"D", u"1.2", u""}, 1, 0,
     {u"{d}|demo.qpk", u"{d}", u"demo.exe", u"D", u"1.0.0.0", u""}, 0, 0, 0,
     {{FileNameTooLong, u""}, {VersionFormatWrong, u"1.2"}, {TargetFolderNotFound, u"{d}|nowhere"}}},
    {"the same without force stops at the name", {u"{d}|demo.qpk", u"{d}|nowhere", Long240, u"D", u"1.2", u""}, 0,
     FileNameTooLong, {u"{d}|demo.qpk", u"{d}|nowhere", Long240 + u".exe", u"D", u"1.2", u""}, 0, 0, 0, {}},
    {"missing folder", {u"{d}|demo.qpk", u"{d}|nowhere", u"s.exe", u"D", u"1.0.0.3", u""}, 0, TargetFolderNotFound,
     {u"{d}|demo.qpk", u"{d}|nowhere", u"s.exe", u"D", u"1.0.0.3", u""}, 0, 0, 0, {}},
    {"quoted target folder", {u"{d}|demo.qpk", u"\"{d}|out\"", u"s.exe", u"D", u"1.0.0.3", u""}, 0, 0,
     {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u""}, 0, 0, 0, {}},
    {"a file is no target folder", {u"{d}|demo.qpk", u"{d}|pkg.zip", u"s.exe", u"D", u"1.0.0.3", u""}, 1, 0,
     {u"{d}|demo.qpk", u"{d}", u"s.exe", u"D", u"1.0.0.3", u""}, 0, 0, 0, {{TargetFolderNotFound, u"{d}|pkg.zip"}}},
    {"icon of the wrong type", {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u"{d}|pic.png"}, 0,
     IconExtensionWrong, {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u"{d}|pic.png"}, 0, 0, 0, {}},
    {"icon of the wrong type with force is dropped and not looked for",
     {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u"{d}|pic.png"}, 1, 0,
     {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u""}, 0, 0, 0, {{IconExtensionWrong, u"{d}|pic.png"}}},
    {"missing icon", {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u"{d}|none.ICO"}, 0, IconNotFound,
     {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u"{d}|none.ICO"}, 0, 0, 0, {}},
    {"missing icon with force", {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u"{d}|none.ico"}, 1, 0,
     {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u""}, 0, 0, 0, {{IconNotFound, u"{d}|none.ico"}}},
    {"existing icon", {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u"{d}|icon.ico"}, 0, 0,
     {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u"{d}|icon.ico"}, 0, 0, 0, {}},
    // Hostile or odd texts: always a code, never a crash.
    {"a lone quote", {u"\"", u"", u"", u"", u"", u""}, 0, PackageExtensionWrong, {u"", u"", u"", u"", u"", u""}, 0, 0, 0, {}},
    {"two quotes", {u"\"\"", u"", u"", u"", u"", u""}, 0, PackageExtensionWrong, {u"", u"", u"", u"", u"", u""}, 0, 0, 0, {}},
    {"unpaired quote in front", {u"\"{d}|demo.qpk", u"{d}|out", u"s", u"D", u"1.0.0.3", u""}, 0, 0,
     {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u""}, 0, 0, 0, {}},
    {"unpaired quote at the end", {u"{d}|demo.qpk\"", u"{d}|out", u"s", u"D", u"1.0.0.3", u""}, 0, 0,
     {u"{d}|demo.qpk", u"{d}|out", u"s.exe", u"D", u"1.0.0.3", u""}, 0, 0, 0, {}},
    {"no dot: the text is its own extension", {u"qpk", u"", u"", u"", u"", u""}, 0, PackageNotFound,
     {u"qpk", u"", u"", u"", u"", u""}, 0, 0, 0, {}},
    {"dot inside the folder name only", {u"{d}.qpk|x", u"", u"", u"", u"", u""}, 0, PackageExtensionWrong,
     {u"{d}.qpk|x", u"", u"", u"", u"", u""}, 0, 0, 0, {}},
    {"separators only", {u"|||.qpk", u"", u"", u"", u"", u""}, 0, PackageNotFound,
     {u"|||.qpk", u"", u"", u"", u"", u""}, 0, 0, 0, {}},
    {"very long package path", {u"{d}|" + std::u16string(5000, u'p') + u".qpk", u"", u"", u"", u"", u""}, 0,
     PackageNotFound, {u"{d}|" + std::u16string(5000, u'p') + u".qpk", u"", u"", u"", u"", u""}, 0, 0, 0, {}},
    {"very long target folder with force falls back to the package's folder",
     {u"{d}|demo.qpk", u"{d}|" + std::u16string(5000, u't'), u"s", u"D", u"1.0.0.3", u"{d}|" + std::u16string(5000, u'i') + u".ico"},
     1, 0, {u"{d}|demo.qpk", u"{d}", u"s.exe", u"D", u"1.0.0.3", u""}, 0, 0, 0,
     {{TargetFolderNotFound, u"{d}|" + std::u16string(5000, u't')},
      {IconNotFound, u"{d}|" + std::u16string(5000, u'i') + u".ico"}}},
};

TEST_F(ValidatorFolder, CheckCases)
{
    for (const CheckCase& c : CheckCases) {
        SCOPED_TRACE(c.label);
        GenSettings record;
        // The record starts empty, so a field that is blank in the table reaches the check as not
        // given and may be defaulted.
        record.sourceFile = Expand(c.input.sourceFile, record);
        record.targetPath = Expand(c.input.targetPath, record);
        record.targetFile = Expand(c.input.targetFile, record);
        record.displayName = Expand(c.input.displayName, record);
        record.version = Expand(c.input.version, record);
        record.iconPath = Expand(c.input.iconPath, record);
        record.force = c.force;
        ValidationWarnings warnings;

        // The check corrects the record in place, and all comparisons below look at what it left
        // there.
        EXPECT_EQ(SettingsValidator::Check(record, warnings), c.code);

        // Both sides are turned into UTF-8 so that a failure prints readable text.
        EXPECT_EQ(ToUtf8(record.sourceFile), ToUtf8(Expand(c.expected.sourceFile, record)));
        EXPECT_EQ(ToUtf8(record.targetPath), ToUtf8(Expand(c.expected.targetPath, record)));
        EXPECT_EQ(ToUtf8(record.targetFile), ToUtf8(Expand(c.expected.targetFile, record)));
        EXPECT_EQ(ToUtf8(record.displayName), ToUtf8(Expand(c.expected.displayName, record)));
        EXPECT_EQ(ToUtf8(record.version), ToUtf8(Expand(c.expected.version, record)));
        EXPECT_EQ(ToUtf8(record.iconPath), ToUtf8(Expand(c.expected.iconPath, record)));
        EXPECT_EQ(record.targetFileDefaulted, c.defaultedFile);
        EXPECT_EQ(record.displayNameDefaulted, c.defaultedName);
        EXPECT_EQ(record.versionDefaulted, c.defaultedVersion);
        std::map<int, std::u16string> expected, values;
        // The keys are codes, so a run can hold one warning per code. Just the rejected values are
        // compared here; the causes of failed lookups have their own test.
        for (const auto& [code, text] : c.warnings) expected[code] = Expand(text, record);
        for (const auto& [code, warning] : warnings) values[code] = warning.value;
        EXPECT_EQ(values, expected);
    }
}

// A lookup that fails names its own path, whether it stops the run or, under force, only warns.
TEST_F(ValidatorFolder, EveryFailedLookupKeepsItsOwnCause)
{
    const std::u16string noFolder = platform::JoinPath(folder, u"gone");
    const std::u16string noIcon = platform::JoinPath(folder, u"gone.ico");
    // The same record, with a missing folder and a missing icon, runs both ways. Without force the
    // folder stops the check and the icon is not reached; with force both end up as warnings.
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "not forced");
        GenSettings record;
        record.sourceFile = platform::JoinPath(folder, u"demo.qpk");
        record.targetPath = noFolder;
        record.iconPath = noIcon;
        record.force = force;
        ValidationWarnings warnings;
        platform::MaybeCause cause;
        // The third argument receives the cause of a failure that stops the check. The calls in
        // the other tests leave it out.
        const int code = SettingsValidator::Check(record, warnings, &cause);
        if (!force) {
            EXPECT_EQ(code, TargetFolderNotFound);
            ASSERT_TRUE(cause.has_value());
            EXPECT_EQ(ToUtf8(cause->path), ToUtf8(noFolder));
            continue;
        }
        EXPECT_EQ(code, 0);
        // Nothing stopped the forced run, so the overall cause must stay empty. A value here would
        // be one of the two downgraded failures leaking out of its warning.
        EXPECT_FALSE(cause.has_value());
        ASSERT_EQ(warnings.size(), 2u);
        const std::pair<int, std::u16string> expected[] = {{TargetFolderNotFound, noFolder}, {IconNotFound, noIcon}};
        for (const auto& [warningCode, path] : expected) {
            // The entry is asserted first, because at() throws for a code that is not in the map.
            ASSERT_TRUE(warnings.count(warningCode));
            const platform::MaybeCause& own = warnings.at(warningCode).cause;
            ASSERT_TRUE(own.has_value());
            EXPECT_EQ(ToUtf8(own->path), ToUtf8(path));
            // A cause needs some explanation, either the system's text or a reason of the
            // program's own; one of them is enough.
            EXPECT_FALSE(own->systemReason.empty() && !own->reasonText);
        }
    }
}

TEST_F(ValidatorFolder, DefaultedFlagsAreNeverCleared)
{
    GenSettings record;
    record.sourceFile = platform::JoinPath(folder, u"demo.qpk");
    ValidationWarnings warnings;
    // The first check sees nothing but the package, so file name, display name and version are all
    // made up and their flags set.
    ASSERT_EQ(SettingsValidator::Check(record, warnings), 0);

    // The user fills every field in; a second check keeps the flags of the first.
    record.targetFile = u"mine.exe";
    record.displayName = u"Mine";
    record.version = u"2.0.0.0";
    // The flags thus mean that a value was once made up, not that the present one is. Code that
    // reads them after an edit has to allow for that.
    ASSERT_EQ(SettingsValidator::Check(record, warnings), 0);
    EXPECT_EQ(record.targetFile, u"mine.exe");
    EXPECT_TRUE(record.targetFileDefaulted);
    EXPECT_TRUE(record.displayNameDefaulted);
    EXPECT_TRUE(record.versionDefaulted);

    // Replacing a rejected value is no defaulting.
    GenSettings forced;
    // A separate record, since the flags of the first one are already set and would hide the
    // difference.
    forced.sourceFile = record.sourceFile;
    forced.targetFile = u"a*b";
    forced.version = u"1.2";
    forced.force = true;
    ASSERT_EQ(SettingsValidator::Check(forced, warnings), 0);
    EXPECT_EQ(forced.targetFile, u"demo.exe");
    EXPECT_EQ(forced.version, u"1.0.0.0");
    EXPECT_FALSE(forced.targetFileDefaulted);
    EXPECT_FALSE(forced.versionDefaulted);
}

TEST_F(ValidatorFolder, RefusalsThatForceDoesNotLift)
{
    // The generator's folder, with its template, is the scratch folder here.
    const std::u16string templatePath = platform::JoinPath(folder, u"PackageInstaller.exe");
    // The template has to exist as a real file, because one case reaches it through a path that is
    // spelled differently.
    ASSERT_TRUE(testfiles::Write(templatePath, "template"));
    const std::u16string big = platform::JoinPath(folder, u"big.qpk");
    // The file is created empty first, as resize_file works on an existing file.
    ASSERT_TRUE(testfiles::Write(big, ""));
    std::filesystem::resize_file(testfiles::Native(big), LargestPackageSize + 1);   // sparse, nothing written
    // Exactly the limit must pass and one byte more must fail, so the two files pin down on which
    // side the limit itself falls.
    const std::u16string atLimit = platform::JoinPath(folder, u"limit.qpk");
    ASSERT_TRUE(testfiles::Write(atLimit, ""));
    std::filesystem::resize_file(testfiles::Native(atLimit), LargestPackageSize);

    // The longest display name that is accepted, counted in UTF-16 units; 3890 units are refused.
    // The same limit holds for the general name and for the name of a single language.
    const std::u16string longest(3889, u'd');
    // The second row goes into "out" and back up, and leaves out the extension. The check must add
    // ".exe" and then compare which file is meant, since the text of the path differs from the
    // template's.
    const struct {
        const char* label;
        std::u16string source, targetPath, targetFile, displayName;
        std::map<std::uint16_t, std::u16string> names;
        int code;
    } cases[] = {
        {"the template as installer", u"demo.qpk", folder, u"PackageInstaller.exe", u"D", {}, InstallerIsTemplate},
        {"the template without extension, through another spelling", u"demo.qpk",
         platform::JoinPath(platform::JoinPath(folder, u"out"), u".."), u"PackageInstaller", u"D", {},
         InstallerIsTemplate},
        {"another name beside the template", u"demo.qpk", folder, u"setup.exe", u"D", {}, 0},
        {"the longest display name", u"demo.qpk", u"", u"", longest, {}, 0},
        {"one unit more", u"demo.qpk", u"", u"", longest + u"d", {}, DisplayNameTooLong},
        {"one language's name too long", u"demo.qpk", u"", u"", u"D", {{1041, longest + u"d"}}, DisplayNameTooLong},
        {"a package at the limit", atLimit, u"", u"", u"", {}, 0},
        {"a package over it", big, u"", u"", u"", {}, PackageTooLarge},
    };
    for (const auto& c : cases) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.label << (force ? " with force" : ""));
            GenSettings record;
            // Set before the check, which needs it to know where the template lies.
            record.generatorFolder = folder;
            record.sourceFile = c.source;
            // Rows without a target path get the scratch folder, so they cannot fail for a reason
            // other than the one they name.
            record.targetPath = c.targetPath.empty() ? folder : c.targetPath;
            record.targetFile = c.targetFile;
            record.displayName = c.displayName;
            record.displayNames = c.names;
            record.force = force;
            ValidationWarnings warnings;
            EXPECT_EQ(SettingsValidator::Check(record, warnings), c.code);
            // With force these refusals still return their code and leave no warning, which
            // separates them from the problems that force turns into a replacement. The accepted
            // rows must not warn either.
            EXPECT_TRUE(warnings.empty());
        }
    }
    // The check may refuse the path but must not touch the file, so its content is read back after
    // all the runs.
    EXPECT_EQ(testfiles::Read(templatePath), "template");
}

TEST(SettingsValidator, Versions)
{
    // A version is four numbers from 0 to 65535 with single dots between them. Leading zeros do
    // not count, so 00000000000065535 is 65535 and passes. Signs, spaces and digits outside ASCII,
    // such as the fullwidth one in the last row, are refused.
    const struct {
        const char16_t* text;
        bool valid;
    } cases[] = {
        {u"1.0.0.3", true}, {u"65535.65535.65535.65535", true}, {u"01.2.3.4", true}, {u"0.0.0.0", true},
        {u"00000000000065535.0.0.0", true},
        {u"1.0.0", false}, {u"1.0.0.0.0", false}, {u"65536.0.0.0", false}, {u"1.0.0.65536", false},
        {u"1..2.3", false}, {u"1.2.3.", false}, {u".1.2.3", false}, {u" 1.2.3.4", false}, {u"1.2.3.4 ", false},
        {u"+1.2.3.4", false}, {u"-1.2.3.4", false}, {u"1.2.3.-4", false}, {u"", false}, {u"...", false},
        {u"1.2.3.123456789012345678901234567890", false}, {u"123456789012345678901234567890.1.2.3", false},
        {u"1.2.3.x", false}, {u"1,2,3,4", false}, {u"\uFF11.2.3.4", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsValidator::IsValidVersion(c.text), c.valid) << ToUtf8(c.text);

    // A run of digits whose value wraps a 32- or 64-bit number still fails.
    EXPECT_FALSE(SettingsValidator::IsVersionNumber(u"4294967296"));
    // This is 2 to the power of 64 plus 1, which wraps to 1 in a 64-bit number and would look
    // valid. The value before it is 2 to the power of 32 and wraps to 0 in 32 bits.
    EXPECT_FALSE(SettingsValidator::IsVersionNumber(u"18446744073709551617"));
    EXPECT_FALSE(SettingsValidator::IsVersionNumber(std::u16string(100000, u'9')));
    // The length alone is no reason to refuse: a hundred thousand zeros still have the value 0,
    // while as many nines are far out of range.
    EXPECT_TRUE(SettingsValidator::IsVersionNumber(std::u16string(100000, u'0')));
}

TEST(SettingsValidator, TextHelpers)
{
    // At most one quote is taken from each end, and quotes inside stay. A lone quote is the first
    // and the last character at once and must be removed a single time, leaving an empty text.
    const struct {
        const char16_t* text;
        const char16_t* stripped;
    } quotes[] = {{u"\"a\"", u"a"}, {u"\"a", u"a"}, {u"a\"", u"a"}, {u"\"\"a\"\"", u"\"a\""}, {u"\"", u""},
                  {u"\"\"", u""}, {u"", u""}, {u"a\"b", u"a\"b"}};
    for (const auto& c : quotes) {
        // StripQuotes changes its argument in place, so the literal is copied into a string first.
        std::u16string field = c.text;
        SettingsValidator::StripQuotes(field);
        EXPECT_EQ(ToUtf8(field), ToUtf8(c.stripped)) << ToUtf8(c.text);
    }

    // The extension is what follows the last dot, or the whole text if there is none, which is why
    // "qpk" has the extension qpk. Upper and lower case are equal for ASCII letters alone; the
    // accented pair in the last row does not match.
    const struct {
        const char16_t* field;
        const char16_t* extension;
        bool has;
    } extensions[] = {{u"demo.QPK", u"qpk", true}, {u"demo.qpk", u"QpK", true}, {u"demo.qpkx", u"qpk", false},
                      {u"qpk", u"qpk", true},      {u"", u"", true},           {u"", u"qpk", false},
                      {u"a.", u"", true},          {u"a.b.exe", u"exe", true}, {u"a.exe.b", u"exe", false},
                      {u"a.\u00C9", u"\u00E9", false}};
    for (const auto& c : extensions)
        EXPECT_EQ(SettingsValidator::HasExtension(c.field, c.extension), c.has) << ToUtf8(c.field);

    // The stem lies between the last separator and the last dot. In "|p.d|demo" the last dot comes
    // before the last separator, so nothing lies between them and the stem is empty. A name
    // without a dot gives an empty stem as well.
    const struct {
        const char16_t* sourceFile;
        const char16_t* stem;
    } stems[] = {{u"|p|demo.qpk", u"demo"}, {u"demo.qpk", u"demo"}, {u"a.b.qpk", u"a.b"}, {u"|p.d|demo", u""},
                 {u"demo", u""},            {u"", u""},             {u"|p|.qpk", u""},   {u"|", u""}};
    for (const auto& c : stems) {
        GenSettings record;
        // The separators are filled in for the host, as the stem is cut at the platform's own
        // separator.
        record.sourceFile = Sep(c.sourceFile);
        EXPECT_EQ(ToUtf8(SettingsValidator(record).PackageStem()), ToUtf8(c.stem)) << ToUtf8(c.sourceFile);
    }
}

} // namespace
