// The generator base: start checks, code-to-message tables, validation reporting, saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "CollectingMode.h"
#include "generator/SettingsValidator.h"
#include "platform/AbsolutePath.h"
#include "settings/GenSettingsFile.h"
#include "platform/Utf.h"
#include "support/FileHelpers.h"

namespace {

using Report = CollectingMode::Report;

// Builds the report an unformatted error must leave. The text comes from the same LoadText call
// that CollectingMode uses, and Report compares memberwise, so a match covers severity, id,
// formatted flag, argument and text together.
Report Error(TextId id) { return {false, id, false, u"", LoadText(id)}; }
// The prefix is part of the expected text, so a warning that shows its message without the prefix
// fails the comparison even when the id is right.
Report Warning(TextId id) { return {true, id, false, u"", LoadText(TextId::WarningPrefix) + LoadText(id)}; }
// Overload for messages that take an argument. It sets formatted to true, so a message sent
// through the unformatted operation does not match, even if its text came out the same.
Report Error(TextId id, const std::u16string& argument)
{
    return {false, id, true, argument, FormatMessageId(id, {argument})};
}
// The prefix goes in front of the finished message and does not pass through the formatting
// itself, in the same order as CollectingMode::ReportWarningFormatted.
Report Warning(TextId id, const std::u16string& argument)
{
    return {true, id, true, argument, LoadText(TextId::WarningPrefix) + FormatMessageId(id, {argument})};
}

// Renders reports for failure output, one per line: the severity, the id as a number, then the
// argument in square brackets if formatted and in parentheses if not. The presented text is left
// out, so two reports that differ only in text look alike here although the comparison fails.
std::string Describe(const std::vector<Report>& reports)
{
    std::string out;
    for (const Report& r : reports)
        out += (r.warning ? "warning " : "error ") + std::to_string(static_cast<int>(r.messageId)) +
               (r.formatted ? " [" : " (") + ToUtf8(r.argument) + (r.formatted ? "]\n" : ")\n");
    return out;
}

TEST(GeneratorBase, OldWindowsIsRefusedBeforeTheInstanceCheck)
{
    // The cases sit around the lowest version that passes, 5.0 with service pack 4. A higher
    // service pack does not lift an older major version (4.0 SP6 fails), and a newer minor version
    // needs none (5.1 SP0 passes), because the fields are compared in order and the first
    // difference decides.
    const struct {
        int major, minor, servicePack;
        bool passes;
    } cases[] = {{4, 0, 6, false}, {5, 0, 3, false}, {5, 0, 4, true}, {5, 1, 0, true}, {6, 0, 0, true}, {10, 0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " SP" << c.servicePack);
        CollectingMode mode;
        // Without this flag the three numbers below are ignored and the real host is asked, so the
        // failing cases would follow the machine the test runs on.
        mode.pretendVersion = true;
        mode.pretendMajor = c.major;
        mode.pretendMinor = c.minor;
        mode.pretendServicePack = c.servicePack;
        if (c.passes) {
            // Passing cases call CheckOs directly. Init would go on to the instance check and to
            // validation, and this mode has no settings to validate.
            EXPECT_EQ(mode.CheckOs(), 1);
            EXPECT_TRUE(mode.reports.empty()) << Describe(mode.reports);
        } else {
            // Init stops at the first failed check, so the one report, the zero check count and
            // the empty handle below together show that the instance marker was never asked for.
            EXPECT_EQ(mode.Init(u""), -1);
            EXPECT_EQ(mode.reports, std::vector<Report>{Error(TextId::UnsupportedWindowsMessage)})
                << Describe(mode.reports);
            EXPECT_EQ(mode.singleInstanceChecks, 0);
            EXPECT_EQ(mode.mutexHandle, 0);
        }
    }
    // The host this test runs on is new enough.
    CollectingMode real;
    // pretendVersion is still false here, so the question reaches the base class's own version
    // query.
    EXPECT_EQ(real.CheckOs(), 1);
    EXPECT_TRUE(real.reports.empty());
}

TEST(GeneratorBase, ValidationCodeMessages)
{
    // Rows with an empty argument exercise the fallback, which is a fixed limit or a value from
    // the settings; rows with an argument show that it replaces the fallback. For example,
    // FileNameTooLong gives 230 when nothing is passed and 99 when 99 is passed. Messages reported
    // unformatted drop the argument, as in the row with "ignored".
    const struct {
        int code;
        std::u16string argument;
        bool asWarning;
        // An empty list is a real expectation: the code must report nothing, whatever argument
        // comes with it.
        std::vector<Report> expected;
    } cases[] = {
        {PackageMissing, u"", false, {Error(TextId::PackageInvalidMessage)}},
        {PackageExtensionWrong, u"ignored", true, {Warning(TextId::PackageInvalidMessage)}},
        {IconExtensionWrong, u"p.png", true, {Warning(TextId::IconInvalidMessage)}},
        {FileNameTooLong, u"", false, {Error(TextId::FileNameTooLongMessage, u"230")}},
        {FileNameTooLong, u"99", true, {Warning(TextId::FileNameTooLongMessage, u"99")}},
        {FileNameCharacters, u"", true, {Warning(TextId::FileNameCharactersMessage, u"\\/:*?\"<>|")}},
        {VersionFormatWrong, u"1.2", true, {Warning(TextId::VersionFormatMessage)}},
        {PackageNotFound, u"", false, {Error(TextId::PackageNotFoundMessage, u"S.qpk")}},
        {PackageNotFound, u"given.qpk", true, {Warning(TextId::PackageNotFoundMessage, u"given.qpk")}},
        {TargetFolderNotFound, u"", false, {Error(TextId::TargetFolderNotFoundMessage, u"T")}},
        {TargetFolderNotFound, u"old", true, {Warning(TextId::TargetFolderNotFoundMessage, u"old")}},
        {IconNotFound, u"", false, {Error(TextId::IconNotFoundMessage, u"I.ico")}},
        {0, u"x", false, {}},
        {2, u"x", false, {}},
        {3, u"", true, {}},
        {4, u"", false, {}},
        {InstallerIsTemplate, u"", false,
         {Error(TextId::InstallerIsTemplateMessage, platform::JoinPath(u"T", u"E.exe"))}},
        {DisplayNameTooLong, u"", false, {Error(TextId::DisplayNameTooLongMessage, u"3889")}},
        // The size is looked up when the message is made; S.qpk is not there.
        {PackageTooLarge, u"", false,
         {Error(TextId::PackageTooLargeMessage,
                u"\"S.qpk\" has 0 bytes, the largest size allowed is 2130706432 bytes")}},
        {16, u"x", false, {}},
        {-1, u"x", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CollectingMode mode;
        // These values are what the fallbacks read: S.qpk for a missing package, T for the folder,
        // I.ico for the icon, and T joined with E.exe for the installer path. The mode is new for
        // each case, so reports from one row cannot reach the next.
        mode.settings.Set(SourceFile, u"S.qpk");
        mode.settings.Set(TargetPath, u"T");
        mode.settings.Set(TargetFile, u"E.exe");
        mode.settings.Set(IconPath, u"I.ico");
        mode.ReportValidationCode(c.code, c.argument, c.asWarning);
        EXPECT_EQ(mode.reports, c.expected) << Describe(mode.reports);
    }
    // The texts a mode shows for the two fallbacks.
    CollectingMode mode;
    // The table builds its expected texts with the same loading and formatting functions as the
    // mode, so it cannot notice a change of wording. The literal strings below can.
    mode.ReportValidationCode(FileNameTooLong, u"", false);
    mode.ReportValidationCode(FileNameCharacters, u"", true);
    // This has to stop the test on failure, because the next lines index both reports.
    ASSERT_EQ(mode.reports.size(), 2u);
    EXPECT_EQ(mode.reports[0].text, u"The .exe file name may not be longer than 230 characters.");
    EXPECT_EQ(mode.reports[1].text,
              u"Warning: The .exe name may not contain any of the following characters:\n\t\\/:*?\"<>|");
}

// Each build code's message, formatted with the text the build named; unknown codes report nothing.
TEST(GeneratorBase, BuildCodeMessages)
{
    // No message means that the code must stay silent. Some codes share a message, such as the two
    // write failures, so there the text passed along is what tells the user which path was meant.
    const struct {
        int code;
        std::optional<TextId> message;
    } cases[] = {
        {TempWriteFailed, TextId::WriteFailedMessage},
        {TargetWriteFailed, TextId::WriteFailedMessage},
        {TemplateNotFound, TextId::FileNotFoundMessage},
        {TempCopyNotFound, TextId::FileNotFoundMessage},
        {EmbedPackageFailed, TextId::EmbedPackageFailedMessage},
        {EmbedPackageNameFailed, TextId::EmbedPackageNameFailedMessage},
        {EmbedDisplayNameFailed, TextId::EmbedDisplayNameFailedMessage},
        {EmbedVersionFailed, TextId::EmbedVersionFailedMessage},
        {EmbedIconFailed, TextId::EmbedIconFailedMessage},
        {IconSizesMissing, TextId::IconSizesMissingMessage},
        {BuildOk, {}},
        {1, {}},
        {-11, {}},
    };
    for (const auto& c : cases) {
        // Both severities run for every code, each with a new mode, because the choice between
        // error and warning is the caller's and not tied to the code.
        for (const bool asWarning : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.code << (asWarning ? " as warning" : " as error"));
            CollectingMode mode;
            // The silent codes get a text as well, so their silence must come from the code and
            // not from an empty argument.
            mode.ReportBuildCode({c.code, u"named path"}, asWarning);
            std::vector<Report> expected;
            if (c.message)
                expected.push_back(asWarning ? Warning(*c.message, u"named path") : Error(*c.message, u"named path"));
            EXPECT_EQ(mode.reports, expected) << Describe(mode.reports);
        }
    }
}

TEST(GeneratorBase, ValidateReportsWarningsInCodeOrderThenTheError)
{
    const std::u16string folder = testfiles::NewFolder(u"validate");
    const std::u16string package = platform::JoinPath(folder, u"demo.qpk");
    // The package has to exist, or its absence would add a problem of its own to every case below.
    ASSERT_TRUE(testfiles::Write(package, "x"));
    // This folder is never created, so the target folder check fails in all the cases, including
    // those that stop before reporting it.
    const std::u16string missing = platform::JoinPath(folder, u"nowhere");

    // A name of 240 characters exceeds the limit of 230, and "1.2" is not an accepted version.
    // With force, all three problems become warnings and the result is -2. Without it, the first
    // problem is reported as an error and the result is -1. In the last row the name is short, so
    // the version comes first and the missing folder goes unmentioned.
    const struct {
        const char* label;
        bool force;
        std::u16string version;
        std::u16string targetFile;
        int result;
        std::vector<Report> expected;
    } cases[] = {
        {"force: three warnings", 1, u"1.2", std::u16string(240, u'n'), -2,
         {Warning(TextId::FileNameTooLongMessage, u"230"), Warning(TextId::VersionFormatMessage),
          Warning(TextId::TargetFolderNotFoundMessage, missing)}},
        {"no force: the first problem only", 0, u"1.2", std::u16string(240, u'n'), -1,
         {Error(TextId::FileNameTooLongMessage, u"230")}},
        {"a version problem alone", 0, u"1.2", u"s.exe", -1, {Error(TextId::VersionFormatMessage)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CollectingMode mode;
        mode.settings.Set(SourceFile, package);
        mode.settings.Set(TargetPath, missing);
        mode.settings.Set(TargetFile, c.targetFile);
        mode.settings.Set(Version, c.version);
        mode.settings.force = c.force;
        EXPECT_EQ(mode.Validate(), c.result);
        // The vectors are compared element by element, so the order of the warnings is checked
        // along with their content.
        EXPECT_EQ(mode.reports, c.expected) << Describe(mode.reports);
    }

    // The error names what the record holds after the check: here the unquoted package.
    CollectingMode gone;
    // The quotes are part of the stored setting. The expected report below has the path without
    // them, so validation must have changed the record before the message was made.
    gone.settings.Set(SourceFile, u"\"" + platform::JoinPath(folder, u"gone.qpk") + u"\"");
    EXPECT_EQ(gone.Validate(), -1);
    EXPECT_EQ(gone.reports,
              std::vector<Report>{Error(TextId::PackageNotFoundMessage, platform::JoinPath(folder, u"gone.qpk"))});

    CollectingMode fine;
    fine.settings.Set(SourceFile, package);
    EXPECT_EQ(fine.Validate(), 1);
    EXPECT_TRUE(fine.reports.empty()) << Describe(fine.reports);
    // No target file was set, so validation derived it from the package: demo.qpk becomes
    // demo.exe. Version and target folder were left empty too, and neither is a problem.
    EXPECT_EQ(fine.settings.Get(TargetFile), u"demo.exe");
}

TEST(GeneratorBase, SaveSettingsReportsNothing)
{
    const std::u16string folder = testfiles::NewFolder(u"save");
    const std::u16string blocker = platform::JoinPath(folder, u"file");
    ASSERT_TRUE(testfiles::Write(blocker, "x"));

    CollectingMode mode;
    mode.settings.Set(SourceFile, u"a.qpk");
    const std::u16string path = platform::JoinPath(folder, u"GenSettings.xml");
    // Success is 1 and failure is -1, and the return value is the sole signal: the check at the
    // end covers both calls and expects no report from either.
    EXPECT_EQ(mode.SaveSettings(path), 1);
    EXPECT_TRUE(platform::PathExists(path));
    // A folder that cannot exist: its parent is a file.
    EXPECT_EQ(mode.SaveSettings(platform::JoinPath(blocker, u"GenSettings.xml")), -1);
    EXPECT_TRUE(mode.reports.empty()) << Describe(mode.reports);
}

TEST(GeneratorBase, SavedPathsAreAbsoluteWhileTheRunKeepsThemAsTyped)
{
    const std::u16string folder = testfiles::NewFolder(u"absolute");
    const std::u16string path = platform::JoinPath(folder, u"GenSettings.xml");
    CollectingMode mode;
    const std::u16string typed = platform::JoinPath(u"rel", u"demo.qpk");
    mode.settings.Set(SourceFile, typed);
    mode.settings.Set(TargetPath, u"out");
    mode.settings.Set(TargetFile, u"demo.exe");
    mode.settings.Set(DisplayName, u"Demo");
    ASSERT_EQ(mode.SaveSettings(path), 1);
    // Making the paths absolute must not touch the mode's own record, which the rest of the run
    // still reads.
    EXPECT_EQ(mode.settings.Get(SourceFile), typed);
    EXPECT_EQ(mode.settings.Get(TargetPath), u"out");

    GenSettingsFile stored;
    ASSERT_EQ(stored.LoadFrom(path), SettingsFileOk);
    // A relative path is resolved against the current folder, so the expected value is computed in
    // this same process and not written out.
    EXPECT_EQ(stored.Get(SourceFile), platform::AbsolutePath(typed));
    // Guards the check above: if AbsolutePath returned its input unchanged, that check would pass
    // with a relative path in the file.
    EXPECT_NE(stored.Get(SourceFile), typed);
    EXPECT_EQ(stored.Get(TargetPath), platform::AbsolutePath(u"out"));
    EXPECT_EQ(stored.Get(IconPath), u"");  // no icon stays no icon
    EXPECT_EQ(stored.Get(TargetFile), u"demo.exe");  // a file name, not a path
    EXPECT_EQ(stored.Get(DisplayName), u"Demo");
}

} // namespace

namespace {

// A whole generation from the template beside this test program, then one whose target folder has
// gone since validation.
TEST(GeneratorBase, GenerateReportsTheBuildOutcome)
{
    const std::u16string folder = testfiles::NewFolder(u"generate");
    const std::u16string package = platform::JoinPath(folder, u"demo.qpk");
    // The size matters further down: the installer must be larger than these 3000 bytes, since it
    // holds the template as well as the package.
    ASSERT_TRUE(testfiles::Write(package, std::string(3000, 'q')));
    const std::u16string target = platform::JoinPath(folder, u"out");
    ASSERT_TRUE(platform::CreateFolder(target));

    CollectingMode mode;
    mode.settings.Set(SourceFile, package);
    mode.settings.Set(TargetPath, target);
    // Generate depends on this call, because the target file name was not set and validation fills
    // it in as demo.exe.
    ASSERT_EQ(mode.Validate(), 1);
    EXPECT_EQ(mode.Generate(), 1);
    EXPECT_TRUE(mode.reports.empty()) << Describe(mode.reports);
    EXPECT_GT(testfiles::Read(platform::JoinPath(target, u"demo.exe")).size(), 3000u);

    // The installer goes first because std::filesystem::remove deletes a folder only when it is
    // empty, and throws otherwise.
    ASSERT_TRUE(platform::RemoveFile(platform::JoinPath(target, u"demo.exe")));
    std::filesystem::remove(testfiles::Native(target));
    // Validate is not repeated, so the missing folder is first met by the build itself. The error
    // names the folder and not the file in it, and it stands alone because the first run reported
    // nothing.
    EXPECT_EQ(mode.Generate(), -1);
    EXPECT_EQ(mode.reports, std::vector<Report>{Error(TextId::WriteFailedMessage, target)}) << Describe(mode.reports);
}

// With force, a version the stamper cannot write and an icon file that is not there are warnings,
// in build order; a failing copy into the target comes after them and still fails the generation.
TEST(GeneratorBase, GenerateReportsBuildWarningsBeforeTheError)
{
    const std::u16string folder = testfiles::NewFolder(u"generate-warnings");
    const std::u16string package = platform::JoinPath(folder, u"demo.qpk");
    ASSERT_TRUE(testfiles::Write(package, "q"));
    const std::u16string target = platform::JoinPath(folder, u"out");
    ASSERT_TRUE(platform::CreateFolder(target));

    CollectingMode mode;
    mode.settings.Set(SourceFile, package);
    mode.settings.Set(TargetPath, target);
    // Validate is not called in this test, so the target name is given by hand here instead of
    // being derived from the package.
    mode.settings.Set(TargetFile, u"demo.exe");
    mode.settings.Set(DisplayName, u"demo");
    mode.settings.Set(Version, u"not a version");
    mode.settings.Set(IconPath, platform::JoinPath(folder, u"gone.ico"));
    mode.settings.force = true;
    // -2 means finished with warnings: the installer is still written, as the existence check
    // below confirms.
    EXPECT_EQ(mode.Generate(), -2);
    // The expected warnings name the template, whose path is read from the builder after the run.
    // An empty path would make the comparison below meaningless, so the test stops here.
    ASSERT_TRUE(mode.builder.templatePath.size());
    const std::vector<Report> warnings{Warning(TextId::EmbedVersionFailedMessage, mode.builder.templatePath),
                                       Warning(TextId::EmbedIconFailedMessage, mode.builder.templatePath)};
    EXPECT_EQ(mode.reports, warnings) << Describe(mode.reports);
    EXPECT_TRUE(platform::PathExists(platform::JoinPath(target, u"demo.exe")));

    ASSERT_TRUE(platform::RemoveFile(platform::JoinPath(target, u"demo.exe")));
    std::filesystem::remove(testfiles::Native(target));
    // Reports pile up across runs of one mode. Without this, the two warnings of the first run
    // would stand in front of the second run's and the comparison would fail.
    mode.reports.clear();
    // The same two warnings occur again before the copy fails, and the error decides the result:
    // -1, not -2, even with force set.
    EXPECT_EQ(mode.Generate(), -1);
    std::vector<Report> expected = warnings;
    expected.push_back(Error(TextId::WriteFailedMessage, target));
    EXPECT_EQ(mode.reports, expected) << Describe(mode.reports);
}

} // namespace
