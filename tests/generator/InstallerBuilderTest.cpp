// The build of one installer against small fixture templates, read back through the PE reader.
#include "BuilderFixture.h"

#include <tuple>

using namespace generator;
using platform::ToUtf8;
using pe::ResourceKey;
using pe::ResourceTypeIcon;
using pe::ResourceTypeVersion;
using settings::DisplayName;
using settings::GenSettings;
using settings::IconPath;
using settings::SourceFile;
using settings::SupportedLanguages;
using settings::TargetFile;
using settings::TargetPath;
using settings::Version;

using namespace buildertest;

namespace {

// A result as the tests can know it on every host: its cause reduced to the file it names.
using Outcome = std::tuple<int, std::u16string, std::u16string>;
// A result without a cause gets the text "<no cause>", so it cannot compare equal to a result
// whose cause carries an empty path. The system's reason is left out here, since its wording
// depends on the host.
Outcome Told(const BuildResult& result)
{
    return {result.code, result.argument, result.cause ? result.cause->path : u"<no cause>"};
}
// The order of the warnings is kept, so a comparison with an expected list also checks the order
// in which the steps reported them.
std::vector<Outcome> Told(const BuildWarnings& warnings)
{
    std::vector<Outcome> told;
    for (const BuildResult& warning : warnings) told.push_back(Told(warning));
    return told;
}

// The package's resource type is keyed by a name, the icon and version types by numeric ids. The
// two kinds of key are different in a resource directory, so a lookup has to use the kind the
// installer was stamped with.
const ResourceKey BinType = ResourceKey::Name(u"BIN");
const ResourceKey IconType = ResourceKey::Id(ResourceTypeIcon);
const ResourceKey VersionType = ResourceKey::Id(ResourceTypeVersion);

// The language id as decimal text, 1031 giving "1031". The fixture templates carry such a number
// in the neighbouring strings, which lets a test see that a block was not mixed up with that of
// another language.
std::u16string LanguageText(std::uint16_t language) { return U(std::to_string(language)); }

} // namespace

// Prepare is called alone here, so the values checked are those the later steps start from. Other
// tests rely on this order: they call Prepare first and then put a fixture folder into appFolder,
// which Prepare has just set to the program's own folder.
TEST_F(BuilderTest, PrepareTakesPathsFromTheProgramAndTheTempFolder)
{
    ASSERT_TRUE(builder.Prepare(Record()));
    EXPECT_EQ(builder.appFolder, platform::RemoveFileSpec(platform::ExecutablePath()));
    EXPECT_EQ(builder.tempFolder, platform::TempFolder());
    // The paths are compared as text, so the expectation is concatenated by hand instead of using
    // JoinPath. A temp folder that already ends in a separator therefore gives two in a row.
    EXPECT_EQ(builder.tempCopyPath, platform::TempFolder() + platform::PathSeparator + u"demo.exe");
    EXPECT_EQ(builder.settings.Get(SourceFile), package);
    EXPECT_TRUE(builder.stamper);
}

TEST_F(BuilderTest, StampsEveryResourceAndReplacesAnExistingInstaller)
{
    GenSettings record = Record();
    // One language gets its own display name while the others keep the general one. The loop below
    // can then tell a name stamped per language from one name written everywhere.
    record.Set(DisplayName, u"Demo-Paket", 1031, 1);
    record.Set(IconPath, Fixture("full.ico"));
    // Three bytes that are no executable stand at the target. If the build left them there, the
    // reads through the PE reader below could not succeed.
    WriteBytes(installer, Bytes{'o', 'l', 'd'});
    const auto tempBefore = Listing(platform::TempFolder());

    BuildWarnings warnings;
    ASSERT_EQ(Run(record, "full", warnings).code, BuildOk);
    EXPECT_TRUE(warnings.empty());

    for (const std::uint16_t language : SupportedLanguages) {
        SCOPED_TRACE(language);
        // A string table block holds sixteen consecutive ids, and block n starts at (n - 1) * 16.
        // Block 33 thus covers 512 to 527: index 4 is string 516, the package's file name, and
        // index 7 is string 519, the display name.
        const auto block = StringBlock(installer, 33, language);
        ASSERT_TRUE(block);
        EXPECT_EQ((*block)[7], language == 1031 ? u"Demo-Paket" : u"Demo Suite");
        EXPECT_EQ((*block)[4], u"demo.qpk");
        // Neighbours of the two entries survive both rewrites of the block.
        EXPECT_EQ((*block)[5], u"keep " + LanguageText(language));
        EXPECT_EQ((*block)[8], u"keep too");
    }
    // The package is stored once, under language 1033, unlike the strings, which are written for
    // all supported languages.
    EXPECT_EQ(ResourceBytes(installer, BinType, 300, 1033), packageBytes);
    EXPECT_EQ(ProductVersion(installer), u"1.2.3.4");

    // The expected images are read from the icon file itself, keyed by size and colour depth, so
    // the comparison covers the image data and not just which sizes are there.
    auto expected = IconImages(ReadBytes(Fixture("full.ico")));
    expected.erase({16, 4});  // the group has no 4-bit image; that one is not used
    EXPECT_EQ(InstallerIcons(installer), expected);

    EXPECT_EQ(Listing(output), std::set<std::u16string>{u"demo.exe"});  // no partial copy left beside it
    EXPECT_EQ(Listing(platform::TempFolder()), tempBefore);
}

TEST_F(BuilderTest, WithoutIconTheTemplateIconsStay)
{
    BuildWarnings warnings;
    ASSERT_EQ(Run(Record(), "full", warnings).code, BuildOk);
    const std::u16string templateFile = platform::JoinPath(FixtureFolder("full"), u"PackageInstaller.exe");
    EXPECT_EQ(InstallerIcons(installer), InstallerIcons(templateFile));
    // Two empty listings would also be equal, so the count makes sure that the template has icons
    // to keep.
    EXPECT_EQ(InstallerIcons(installer).size(), 6u);
}

// A package of zero bytes is valid input for the build. The resource must exist with no content,
// and the file name must still be stamped into the strings.
TEST_F(BuilderTest, EmptyPackageIsEmbeddedAsNoBytes)
{
    const std::u16string empty = platform::JoinPath(packages, u"nothing.qpk");
    WriteBytes(empty, {});
    GenSettings record = Record();
    record.Set(SourceFile, empty);
    BuildWarnings warnings;
    ASSERT_EQ(Run(record, "full", warnings).code, BuildOk);
    EXPECT_EQ(ResourceBytes(installer, BinType, 300, 1033), Bytes{});
    EXPECT_EQ(StringEntry(installer, 516, 2052), u"nothing.qpk");
}

// The empty variant makes the builder look in a folder without a template. The failure has to come
// before anything is copied, which is why both the temp folder and the output folder are compared
// afterwards.
TEST_F(BuilderTest, MissingTemplateTouchesNeitherTempNorTarget)
{
    const auto tempBefore = Listing(platform::TempFolder());
    BuildWarnings warnings;
    EXPECT_EQ(Run(Record(), "", warnings), (BuildResult{TemplateNotFound, platform::JoinPath(emptyFolder, u"PackageInstaller.exe")}));
    // The path is set even though the file is missing, so a caller can name it in the message.
    EXPECT_EQ(builder.templatePath, platform::JoinPath(emptyFolder, u"PackageInstaller.exe"));
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(Listing(platform::TempFolder()), tempBefore);
    EXPECT_TRUE(Listing(output).empty());
}

// Every failing or downgraded build, with the code, the warnings and what the installer holds.
TEST_F(BuilderTest, FailuresAndForceDowngrades)
{
    const std::u16string variantTemplate = u"PackageInstaller.exe";
    struct Case {
        const char* label;
        const char* variant;
        const char* icon;      // fixture name, "missing" for a path without file, "" for none
        int force;
        int displayNameDefaulted;
        int versionDefaulted;
        bool packageMissing;
        int code;
        std::vector<int> warnings;
    };
    // A made-up value changes the code, since the user never gave it: without the German block a
    // given name fails as EmbedDisplayNameFailed, a defaulted one as EmbedPackageFailed. The
    // version follows the same rule without force. With force the version's failure becomes a
    // warning under its own code, even when the version was defaulted. Display names and the
    // package itself are not downgraded.
    const Case cases[] = {
        {"no German block", "no1031", "", 0, 0, 0, false, EmbedDisplayNameFailed, {}},
        {"no German block, made-up name", "no1031", "", 0, 1, 0, false, EmbedPackageFailed, {}},
        {"no German block, force does not help", "no1031", "", 1, 0, 0, false, EmbedDisplayNameFailed, {}},
        {"no 040904b0 table", "noversiontable", "", 0, 0, 0, false, EmbedVersionFailed, {}},
        {"no 040904b0 table, made-up version", "noversiontable", "", 0, 0, 1, false, EmbedPackageFailed, {}},
        {"no 040904b0 table, force", "noversiontable", "", 1, 0, 1, false, BuildOk, {EmbedVersionFailed}},
        {"icon lacks a size", "full", "partial.ico", 0, 0, 0, false, IconSizesMissing, {}},
        {"icon lacks a size, force", "full", "partial.ico", 1, 0, 0, false, BuildOk, {IconSizesMissing}},
        {"icon file missing", "full", "missing", 0, 0, 0, false, EmbedIconFailed, {}},
        {"icon file missing, force", "full", "missing", 1, 0, 0, false, BuildOk, {EmbedIconFailed}},
        {"version and icon, force", "noversiontable", "partial.ico", 1, 0, 0, false, BuildOk,
         {EmbedVersionFailed, IconSizesMissing}},
        {"package vanished, force", "full", "", 1, 0, 0, true, EmbedPackageFailed, {}},
    };
    const Bytes oldInstaller{'o', 'l', 'd', ' ', 'o', 'n', 'e'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The old file is written again for each row, because a preceding row that ended in
        // BuildOk has replaced it with a real installer.
        WriteBytes(installer, oldInstaller);
        GenSettings record = Record();
        record.force = c.force;
        record.displayNameDefaulted = c.displayNameDefaulted;
        record.versionDefaulted = c.versionDefaulted;
        // The copy into a std::string makes the comparison below one of text. Comparing the const
        // char pointer with a literal would compare addresses.
        const std::string icon = c.icon;
        if (icon == "missing")
            record.Set(IconPath, platform::JoinPath(work, u"no-such.ico"));
        else if (!icon.empty())
            record.Set(IconPath, Fixture(icon));
        if (c.packageMissing) record.Set(SourceFile, platform::JoinPath(packages, u"gone.qpk"));
        // Taken after the row's own files are written and directly before the build, so a
        // difference afterwards comes from the build alone.
        const auto tempBefore = Listing(platform::TempFolder());

        // Each code names the template it was stamping, except an icon file that lacks a size. A file
        // that cannot be read is the cause, of a warning as of an error; a content the stamp refuses is none.
        const std::u16string templateFile = platform::JoinPath(FixtureFolder(c.variant), variantTemplate);
        // Builds the expected outcome for the final code as well as for the warnings of a row. In
        // the row "icon file missing, force" the final code gives BuildOk with an empty argument
        // and no cause, while the warning gives EmbedIconFailed with the template as argument and
        // the icon's path as cause.
        const auto named = [&](int code) {
            const std::u16string unread = code == EmbedIconFailed     ? record.Get(IconPath)
                                          : code == EmbedPackageFailed ? record.Get(SourceFile)
                                                                       : u"<no cause>";
            // The cause is filled in just for rows that point to a file that does not exist. A
            // partial icon can be read, so IconSizesMissing names the icon as its argument and has
            // no cause.
            return Outcome{code, code == BuildOk ? u"" : code == IconSizesMissing ? record.Get(IconPath) : templateFile,
                           c.packageMissing || icon == "missing" ? unread : u"<no cause>"};
        };
        std::vector<Outcome> expectedWarnings;
        for (const int warning : c.warnings) expectedWarnings.push_back(named(warning));
        BuildWarnings warnings;
        // The build has to run before the warnings are compared on the next line, since it fills
        // them.
        EXPECT_EQ(Told(Run(record, c.variant, warnings)), named(c.code));
        EXPECT_EQ(Told(warnings), expectedWarnings);
        EXPECT_EQ(Listing(platform::TempFolder()), tempBefore) << "temporary copy left behind";
        // The installer is there in both outcomes, as the old file or as the new one, so the
        // listing must be exactly this one name. An additional entry would be a leftover of the
        // copying.
        EXPECT_EQ(Listing(output), std::set<std::u16string>{u"demo.exe"});
        if (c.code != BuildOk) {
            EXPECT_EQ(ReadBytes(installer), oldInstaller);
            continue;
        }
        // A downgraded step leaves the template's resource as it was; the rest is stamped.
        EXPECT_EQ(ResourceBytes(installer, BinType, 300, 1033), packageBytes);
        EXPECT_EQ(StringEntry(installer, 516, 1041), u"demo.qpk");
        // The row with two warnings passes through both branches. The else branch serves the
        // missing icon file and the missing size alike, as either leaves the template's icons in
        // place.
        for (const int warning : c.warnings) {
            if (warning == EmbedVersionFailed) {
                EXPECT_EQ(ResourceBytes(installer, VersionType, 1, 1033), ResourceBytes(templateFile, VersionType, 1, 1033));
            } else {
                EXPECT_EQ(InstallerIcons(installer), InstallerIcons(templateFile));
            }
        }
    }
}

// The steps are called one by one instead of through Build, because Build deletes the temporary
// copy and the half-stamped state could not be read afterwards.
TEST_F(BuilderTest, DisplayNamesStopAtTheFirstLanguageWithoutBlock)
{
    ASSERT_TRUE(builder.Prepare(Record()));
    builder.appFolder = FixtureFolder("no1031");
    ASSERT_EQ(builder.CopyTemplate().code, BuildOk);
    BuildWarnings warnings;
    EXPECT_EQ(builder.EmbedResources(warnings), (BuildResult{EmbedDisplayNameFailed, builder.templatePath}));
    // The languages are written in turn and nothing is rolled back: 1033 comes before the failing
    // 1031 and already has the new name, 3082 comes after it and keeps the old one. This is why a
    // failed embedding must not reach the target.
    EXPECT_EQ(StringEntry(builder.tempCopyPath, 519, 1033), u"Demo Suite");
    EXPECT_EQ(StringEntry(builder.tempCopyPath, 519, 3082), u"old name");  // after the failing one
    EXPECT_FALSE(StringBlock(builder.tempCopyPath, 33, 1031));             // no block made up
    EXPECT_TRUE(builder.DeleteTempCopy());
    EXPECT_FALSE(platform::PathExists(builder.tempCopyPath));
}

TEST_F(BuilderTest, PackageNameIsTheTextAfterTheLastSeparator)
{
    struct Case {
        std::u16string sourceFile;
        std::u16string name;
    };
    const std::u16string sep(1, platform::PathSeparator);
    // The second path has a dot in its folder and two more in its file name. A search that started
    // from a dot instead of the last separator would return something other than "v1.0.qpk".
    const Case cases[] = {
        {package, u"demo.qpk"},
        {packages + sep + u"sub.d" + sep + u"v1.0.qpk", u"v1.0.qpk"},
    };
    // The folder has to exist before the package is written into it, and create_directory makes
    // one level, so the packages folder must be there already.
    fs::create_directory(PathOf(packages + sep + u"sub.d"));
    WriteBytes(cases[1].sourceFile, {1, 2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.sourceFile));
        GenSettings record = Record();
        record.Set(SourceFile, c.sourceFile);
        BuildWarnings warnings;
        ASSERT_EQ(Run(record, "full", warnings).code, BuildOk);
        for (const std::uint16_t language : SupportedLanguages) EXPECT_EQ(StringEntry(installer, 516, language), c.name);
    }
}

TEST_F(BuilderTest, UnwritableTargetGetsNothingAfterAFullEmbedding)
{
    // A target folder whose parent is a file cannot be written, not even by root.
    const std::u16string blocker = platform::JoinPath(work, u"blocker");
    WriteBytes(blocker, {'x'});
    GenSettings record = Record();
    record.Set(TargetPath, platform::JoinPath(blocker, u"out"));

    ASSERT_TRUE(builder.Prepare(record));
    builder.appFolder = FixtureFolder("full");
    ASSERT_EQ(builder.CopyTemplate().code, BuildOk);
    BuildWarnings warnings;
    ASSERT_EQ(builder.EmbedResources(warnings).code, BuildOk);
    // The temporary copy is complete at this point, so the failure that follows belongs to the
    // copying and not to an earlier step.
    EXPECT_EQ(ResourceBytes(builder.tempCopyPath, BinType, 300, 1033), packageBytes);
    // The cause is the copy that could not be made in the folder, not the folder's name alone.
    const BuildResult copied = builder.CopyToTarget();
    EXPECT_EQ(copied.code, TargetWriteFailed);
    EXPECT_EQ(copied.argument, platform::JoinPath(blocker, u"out"));
    ASSERT_TRUE(copied.cause);
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // path begins with the target folder. The file name behind it is left open.
    EXPECT_EQ(copied.cause->path.rfind(platform::JoinPath(blocker, u"out"), 0), 0u);
    EXPECT_EQ(builder.targetFolder, platform::JoinPath(blocker, u"out"));
    // Without this the copy would still lie in the temp folder when the listing below is taken,
    // and the comparison at the end would fail once the full build had removed it.
    EXPECT_TRUE(builder.DeleteTempCopy());

    const auto tempBefore = Listing(platform::TempFolder());
    const BuildResult built = Run(record, "full", warnings);
    // The result is rebuilt from its code and argument, so the cause stays out of this comparison
    // and is checked separately below.
    EXPECT_EQ((BuildResult{built.code, built.argument}), (BuildResult{TargetWriteFailed, platform::JoinPath(blocker, u"out")}));
    ASSERT_TRUE(built.cause);
    EXPECT_EQ(built.cause->path.rfind(platform::JoinPath(blocker, u"out"), 0), 0u);
    EXPECT_EQ(built.cause->systemReason, copied.cause->systemReason) << "the same failure, the same reason";
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(Listing(platform::TempFolder()), tempBefore);
}

TEST_F(BuilderTest, ATemplateCopyThatCannotBeWrittenNamesTheTempFolder)
{
    GenSettings record = Record();
    // The target's file name is also the name of the temporary copy. With a folder in front of it
    // the copy would have to go into a subfolder of the temp folder that does not exist, so the
    // first write fails.
    record.Set(TargetFile, platform::JoinPath(u"no-such-folder", u"demo.exe"));
    BuildWarnings warnings;
    const BuildResult built = Run(record, "full", warnings);
    EXPECT_EQ(Told(built), (Outcome{TempWriteFailed, platform::TempFolder(),
                                    platform::TempFolder() + platform::PathSeparator + record.Get(TargetFile)}));
    EXPECT_TRUE(Listing(output).empty());
}

// CopyTemplate is left out on purpose. The test needs a temp folder without a demo.exe, so tests
// that run the steps by hand have to delete their copy.
TEST_F(BuilderTest, CopyToTargetNeedsTheTempCopy)
{
    ASSERT_TRUE(builder.Prepare(Record()));
    EXPECT_EQ(builder.CopyToTarget(),
              (BuildResult{TempCopyNotFound, platform::TempFolder() + platform::PathSeparator + u"demo.exe"}));
    EXPECT_TRUE(Listing(output).empty());
}

TEST_F(BuilderTest, BuildsFromTheTemplateBesideTheProgram)
{
    // The product's own template, which the build puts beside every program, this one included.
    GenSettings record = Record();
    record.Set(Version, u"3.1.4.1");
    ASSERT_TRUE(builder.Prepare(record));
    const std::u16string templateFile = platform::JoinPath(builder.appFolder, u"PackageInstaller.exe");
    ASSERT_TRUE(platform::PathExists(templateFile));
    BuildWarnings warnings;
    // Build is called directly, with appFolder left as Prepare set it, so the template is taken
    // from the program's folder and not from a fixture.
    ASSERT_EQ(builder.Build(warnings).code, BuildOk);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(builder.templatePath, templateFile);
    for (const std::uint16_t language : SupportedLanguages) {
        SCOPED_TRACE(language);
        EXPECT_EQ(StringEntry(installer, 519, language), u"Demo Suite");
        EXPECT_EQ(StringEntry(installer, 516, language), u"demo.qpk");
    }
    EXPECT_EQ(ProductVersion(installer), u"3.1.4.1");
    EXPECT_EQ(ResourceBytes(installer, BinType, 300, 1033), packageBytes);
}

TEST_F(BuilderTest, TargetFolderThatIsTheTempFolderFails)
{
    // The installer's path is then the temporary copy, which the build deletes at its end; a
    // reported success would leave no installer at all.
    ASSERT_TRUE(builder.Prepare(Record()));
    std::u16string tempFolder = builder.tempFolder;
    tempFolder.pop_back();  // without its trailing separator, as a user would name it
    GenSettings record = Record();
    record.Set(TargetPath, tempFolder);
    BuildWarnings warnings;
    EXPECT_EQ(Run(record, "full", warnings).code, TargetWriteFailed);
    // The temporary copy is removed after this failure too, although its path is also the one the
    // installer was meant to have.
    EXPECT_FALSE(platform::PathExists(builder.tempCopyPath));
}
