// The interactive mode against a scripted dialog and recorded message boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeUserInterface.h"
#include "support/ScratchFolder.h"
#include "text/Texts.h"
#include "platform/Utf.h"
#include "settings/GenSettingsFile.h"
#include "ui/InteractiveGenerator.h"

namespace {

namespace fs = std::filesystem;
using namespace dialog;

// The mode with the start checks under the test's control; the real single-instance marker is
// machine-wide and would make tests running side by side refuse each other.
class TestGenerator final : public InteractiveGenerator {
public:
    explicit TestGenerator(UserInterface& ui) : InteractiveGenerator(ui) {}
    // Counts the call, then answers 1 to let the start go on, or shows a box through ReportError
    // and answers 0 to stop it. FailedStartChecksShowOneBoxAndNoDialog expects Init to turn that 0
    // into -1.
    int CheckOs() override
    {
        // Counted before the answer, so a check that refuses is counted as well.
        ++osChecks;
        if (osSupported) return 1;
        ReportError(TextId::UnsupportedWindowsMessage);
        return 0;
    }
    // Follows the same contract as CheckOs: 1 goes on, 0 stops after one box.
    int CheckSingleInstance() override
    {
        ++instanceChecks;
        if (!otherInstance) return 1;
        ReportError(TextId::AlreadyRunningMessage);
        return 0;
    }
    // Both defaults let the start succeed, so a test that leaves the flags alone gets as far as
    // the dialog.
    bool osSupported = true;
    bool otherInstance = false;
    int osChecks = 0;
    int instanceChecks = 0;
};

// The record, the dialog and the message texts are all compared as UTF-16, so paths are converted
// here before they are typed or expected.
std::u16string U(const fs::path& path) { return path.u16string(); }

// Each test gets a scratch folder with a package, an icon and an existing folder "out". The
// package and the icon hold a few plain words, so the tests that expect Init to return 1 also
// expect validation to accept them without looking at their contents.
class InteractiveGeneratorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Also creates `folder` itself if needed. Names such as "nowhere" and "gone.qpk" are never
        // created, so the tests can use them for missing paths.
        fs::create_directories(folder / "out");
        package = folder / "Notes.qpk";
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a test reads it.
        std::ofstream(package, std::ios::binary) << "package bytes";
        icon = folder / "app.ico";
        std::ofstream(icon, std::ios::binary) << "icon bytes";
    }
    // Runs before the members are destroyed, so the generator is closed while its user interface
    // still exists.
    void TearDown() override { generator.Close(); }

    // Writes to the scratch folder and replaces a file of the same name, which lets the case loops
    // use one name again and again. Binary mode keeps the bytes as given.
    fs::path WriteFile(const std::string& name, const std::string& content)
    {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // A settings file as a user might have left it: every field plus a German name.
    fs::path WriteGoodSettings()
    {
        // Language 1031 has a name of its own while 1036 has an empty one. The pair lets a test
        // tell a stored name from one that falls back to the default language.
        return WriteFile("GenSettings.xml",
                         "<PackageInstallerGenerator version=\"1, 0, 0, 1\"><installer sourceFile=\"" +
                             package.string() + "\" targetPath=\"" + (folder / "out").string() +
                             "\" targetFile=\"NotesSetup.exe\"><displayName>Notes</displayName>"
                             "<version>1.2.0.0</version><iconPath>" + icon.string() + "</iconPath><i18n>"
                             "<location lcid=\"1031\"><displayName>Notizen</displayName></location>"
                             "<location lcid=\"1036\"><displayName></displayName></location>"
                             "</i18n></installer></PackageInstallerGenerator>");
    }

    // The six texts have the same type, so a swap would compile unnoticed: the order is package,
    // target folder, file name, display name, version, icon. An empty argument is typed too.
    void TypeAll(FakeDialog& d, const std::u16string& source, const std::u16string& target,
                 const std::u16string& file, const std::u16string& name, const std::u16string& version,
                 const std::u16string& iconPath)
    {
        d.Type(PackageEdit, source);
        d.Type(TargetEdit, target);
        d.Type(FileNameEdit, file);
        d.Type(DisplayNameEdit, name);
        d.Type(VersionEdit, version);
        d.Type(IconEdit, iconPath);
    }

    // The declaration order matters: `folder` is initialised from `scratch`, and `generator` is
    // given `ui`. Destruction runs the other way round, so the generator goes before the interface
    // it was given.
    ScratchFolder scratch;
    fs::path folder{scratch.Path()};
    fs::path package, icon;
    FakeUserInterface ui;
    TestGenerator generator{ui};
};

TEST_F(InteractiveGeneratorTest, StartWithoutUsableSettingsOpensEmptyDialogSilently)
{
    struct Case {
        const char* label;
        std::string content;  // empty: no file at all
        bool folder;          // a folder of that name instead of a file
    };
    const Case cases[] = {
        {"no file", "", false},
        {"a folder", "", true},
        {"not xml", "this is not <xml", false},
        {"other document", "<Something><installer sourceFile=\"x.qpk\"/></Something>", false},
        {"empty root", "<PackageInstallerGenerator/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh pair for each case starts the counts at zero and leaves the fixture's own pair
        // unused for the check after the loop.
        FakeUserInterface caseUi;
        TestGenerator caseGenerator(caseUi);
        // Empty content means that nothing is written, so "missing.xml" does not exist when Init
        // gets its path.
        fs::path path = c.content.empty() ? folder / "missing.xml" : WriteFile("settings.xml", c.content);
        // The assignment inside the call changes `path` first, so the folder created here is also
        // what Init is given.
        if (c.folder) fs::create_directories(path = folder / "GenSettings.xml");
        EXPECT_EQ(caseGenerator.Init(U(path)), 0);  // closed without generating
        caseGenerator.Close();
        EXPECT_EQ(caseUi.dialogsShown, 1);
        EXPECT_TRUE(caseUi.boxes.empty());
        // Goes by the layout's own table, so a row added there is checked here without a change to
        // the test.
        for (const Row& row : Rows) EXPECT_EQ(caseUi.textsAtOpen[row.edit], u"") << row.edit;
        // The record must be empty as well as the dialog. The "other document" case has an
        // installer element with a source file, but under a foreign root, and "x.qpk" must not be
        // taken from it.
        EXPECT_EQ(caseGenerator.settings.Get(SourceFile), u"");
    }
    // Start-up passes the empty text when GenSettings.xml is absent.
    EXPECT_EQ(generator.Init(u""), 0);
    EXPECT_EQ(ui.dialogsShown, 1);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(InteractiveGeneratorTest, StoredSettingsFillTheDialogAndKeepTheirLanguages)
{
    const fs::path stored = WriteGoodSettings();
    ui.script = [&](FakeDialog& d) {
        d.Type(VersionEdit, u"2.0.0.0");
        d.Press(GenerateButton);
    };
    ASSERT_EQ(generator.Init(U(stored)), 1);
    EXPECT_EQ(ui.textsAtOpen[PackageEdit], U(package));
    EXPECT_EQ(ui.textsAtOpen[TargetEdit], U(folder / "out"));
    EXPECT_EQ(ui.textsAtOpen[FileNameEdit], u"NotesSetup.exe");
    EXPECT_EQ(ui.textsAtOpen[DisplayNameEdit], u"Notes");
    EXPECT_EQ(ui.textsAtOpen[VersionEdit], u"1.2.0.0");
    EXPECT_EQ(ui.textsAtOpen[IconEdit], U(icon));
    EXPECT_TRUE(ui.boxes.empty());

    // The dialog edits the default language only; the German name stays in the record.
    EXPECT_EQ(generator.settings.Get(Version), u"2.0.0.0");
    EXPECT_EQ(generator.settings.Get(DisplayName, 1031), u"Notizen");
    EXPECT_TRUE(generator.settings.displayNameSet.at(1031));
    // The stored name for 1036 is empty, so asking for it yields the default language's "Notes".
    EXPECT_EQ(generator.settings.Get(DisplayName, 1036), u"Notes");

    // ...and goes back into the file the start-up code writes next.
    const fs::path saved = folder / "saved.xml";
    EXPECT_EQ(generator.SaveSettings(U(saved)), 1);
    // A separate object reads the file back, so the checks below rest on what was written and not
    // on what the generator still holds in memory.
    GenSettingsFile reread;
    // The two calls report success differently: LoadFrom with 0, SaveSettings above with 1.
    ASSERT_EQ(reread.LoadFrom(U(saved)), 0);
    EXPECT_EQ(reread.Get(Version), u"2.0.0.0");
    EXPECT_EQ(reread.Get(SourceFile), U(package));
    EXPECT_EQ(reread.Get(DisplayName, 1031), u"Notizen");
    EXPECT_TRUE(reread.displayNameSet.at(1031));
}

TEST_F(InteractiveGeneratorTest, RefusedGenerateShowsTheFirstProblemAndKeepsTheEntries)
{
    // The two missing paths are named once because they occur both in the entries and in the
    // expected messages.
    const std::u16string pkg = U(package), out = U(folder / "out"), ico = U(icon);
    const std::u16string missingPackage = U(folder / "gone.qpk");
    const std::u16string missingFolder = U(folder / "nowhere");
    struct Case {
        const char* label;
        // In the order of TypeAll's parameters.
        std::u16string source, target, file, name, version, iconPath;
        std::u16string message;
        int refusedField;  // where the dialog is asked to put the focus
    };
    // The cases also fix which check wins. Notes.zip and app.png do not exist, yet the expected
    // message is about the kind of file, so the extension is judged before existence. The quoted
    // package in "target folder" must pass, or its box would name the package instead of the
    // folder. The version "1.2" has two parts where the accepted values have four, and the long
    // display name is one character over the limit read from the texts.
    const Case cases[] = {
        {"no package", u"", out, u"a.exe", u"A", u"1.0.0.0", u"", LoadText(TextId::PackageInvalidMessage),
         PackageEdit},
        {"wrong package extension", U(folder / "Notes.zip"), out, u"", u"", u"", u"",
         LoadText(TextId::PackageInvalidMessage), PackageEdit},
        {"package missing", missingPackage, out, u"", u"", u"", u"",
         FormatMessageId(TextId::PackageNotFoundMessage, {missingPackage}), PackageEdit},
        {"icon extension", pkg, out, u"a.exe", u"A", u"1.0.0.0", U(folder / "app.png"),
         LoadText(TextId::IconInvalidMessage), IconEdit},
        {"file name characters", pkg, out, u"a:b.exe", u"A", u"1.0.0.0", u"",
         FormatMessageId(TextId::FileNameCharactersMessage, {LoadText(TextId::RefusedFileNameCharacters)}),
         FileNameEdit},
        {"version", pkg, out, u"a.exe", u"A", u"1.2", ico, LoadText(TextId::VersionFormatMessage), VersionEdit},
        // Version and folder are both wrong: only the first problem is shown.
        {"first problem only", pkg, missingFolder, u"a.exe", u"A", u"1.2", u"", LoadText(TextId::VersionFormatMessage),
         VersionEdit},
        {"target folder", u"\"" + pkg + u"\"", missingFolder, u"", u"", u"", u"",
         FormatMessageId(TextId::TargetFolderNotFoundMessage, {missingFolder}), TargetEdit},
        {"icon missing", pkg, out, u"a.exe", u"A", u"1.0.0.0", U(folder / "gone.ico"),
         FormatMessageId(TextId::IconNotFoundMessage, {U(folder / "gone.ico")}), IconEdit},
        {"display name too long", pkg, out, u"a.exe",
         std::u16string(LoadTextNumber(TextId::DisplayNameLimit) + 1, u'n'), u"1.0.0.0", u"",
         FormatMessageId(TextId::DisplayNameTooLongMessage, {LoadText(TextId::DisplayNameLimit)}), DisplayNameEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeUserInterface caseUi;
        TestGenerator caseGenerator(caseUi);
        std::map<int, std::u16string> afterRefusal;
        // Starts as false and is set inside the script, so a script that never ran fails the check
        // after Init.
        bool stayedOpen = false;
        caseUi.script = [&](FakeDialog& d) {
            TypeAll(d, c.source, c.target, c.file, c.name, c.version, c.iconPath);
            // A copy of all controls, taken before the press. Comparing the whole map afterwards
            // catches a default that validation might put into a field left empty, as well as a
            // lost entry.
            const auto typed = d.controls;
            d.Press(GenerateButton);
            stayedOpen = d.IsOpen();
            afterRefusal = d.controls;
            EXPECT_EQ(afterRefusal, typed);
            // Compares the whole list, so the focus must have been requested exactly once and for
            // this field.
            EXPECT_EQ(d.focused, std::vector<int>{c.refusedField});
            // The refused dialog is still open; Cancel ends it, which makes Init return 0.
            d.Press(CancelButton);
        };
        EXPECT_EQ(caseGenerator.Init(u""), 0);
        caseGenerator.Close();
        EXPECT_TRUE(stayedOpen);
        // A fatal check, because boxes[0] is read next.
        ASSERT_EQ(caseUi.boxes.size(), 1u);
        EXPECT_EQ(caseUi.boxes[0].text, c.message);
        EXPECT_EQ(caseUi.boxes[0].caption, u"Packwright Error");
        EXPECT_EQ(caseUi.boxes[0].style, BoxIconError);
        // The refusal has to appear over the open dialog, unlike the success box in the next test.
        EXPECT_TRUE(caseUi.boxes[0].dialogOpen);
    }
}

TEST_F(InteractiveGeneratorTest, CorrectedEntriesAreAcceptedOnTheNextGenerate)
{
    ui.script = [&](FakeDialog& d) {
        // The target folder is the one wrong entry. File name, display name and version are left
        // empty for validation to fill in.
        TypeAll(d, U(package), U(folder / "nowhere"), u"", u"", u"", u"");
        d.Press(GenerateButton);
        // Inside a lambda a failed ASSERT leaves just the script, and the test body carries on
        // with what Init returns.
        ASSERT_TRUE(d.IsOpen());
        d.Type(TargetEdit, U(folder / "out"));
        d.Press(GenerateButton);
        EXPECT_FALSE(d.IsOpen());
    };
    ASSERT_EQ(generator.Init(u""), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);  // the refusal; the accepted press shows nothing

    // Validation completed the record: these are what the build and GenSettings.xml get.
    EXPECT_EQ(generator.settings.Get(TargetPath), U(folder / "out"));
    // Derived from the package: Notes.qpk gives the file name Notes.exe and the display name
    // Notes. The version falls back to 1.0.0.0.
    EXPECT_EQ(generator.settings.Get(TargetFile), u"Notes.exe");
    EXPECT_EQ(generator.settings.Get(DisplayName), u"Notes");
    EXPECT_EQ(generator.settings.Get(Version), u"1.0.0.0");
    EXPECT_FALSE(generator.settings.force);

    // The success box comes after the dialog has closed, with the plain title.
    generator.ReportSuccess();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, u"Successfully generated \"" + U(folder / "out") + platform::PathSeparator + u"Notes.exe\".");
    EXPECT_EQ(ui.boxes[1].caption, u"Packwright");
    EXPECT_EQ(ui.boxes[1].style, BoxIconInformation);
    EXPECT_FALSE(ui.boxes[1].dialogOpen);
}

TEST_F(InteractiveGeneratorTest, CancelEndsWithoutTouchingTheRecord)
{
    const fs::path stored = WriteGoodSettings();
    // Opens the file anew on each call, so the text before and after the run can be compared byte
    // for byte.
    const auto read = [&] {
        std::ifstream in(stored, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = read();
    ui.script = [&](FakeDialog& d) {
        d.Type(PackageEdit, u"typed but cancelled.qpk");
        d.Press(CancelButton);
    };
    EXPECT_EQ(generator.Init(U(stored)), 0);
    // Still the stored package and not the typed text: entries reach the record through Generate,
    // and Cancel drops them.
    EXPECT_EQ(generator.settings.Get(SourceFile), U(package));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(read(), before);
}

TEST_F(InteractiveGeneratorTest, FailedStartChecksShowOneBoxAndNoDialog)
{
    struct Case {
        const char* label;
        // What the start meets; the members after these are what it should lead to.
        bool canOpen, osSupported, otherInstance;
        std::vector<std::u16string> boxes;
        int osChecks, instanceChecks;
    };
    // The cases show the order of the start: window, system, instance. Without a window neither
    // check runs and there is no box. In "old system" both flags speak against the start, but the
    // instance count stays 0, so the first refusal ends it.
    const Case cases[] = {
        {"no window", false, true, false, {}, 0, 0},
        {"old system", true, false, true, {LoadText(TextId::UnsupportedWindowsMessage)}, 1, 0},
        {"second instance", true, true, true, {LoadText(TextId::AlreadyRunningMessage)}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeUserInterface caseUi;
        caseUi.canOpen = c.canOpen;
        TestGenerator caseGenerator(caseUi);
        // The flags have to be set before Init, which is what runs the checks.
        caseGenerator.osSupported = c.osSupported;
        caseGenerator.otherInstance = c.otherInstance;
        // A failed start gives -1, which keeps it apart from the 0 of a dialog closed without
        // generating. The settings are usable, so they are no reason for the dialog to stay away.
        EXPECT_EQ(caseGenerator.Init(U(WriteGoodSettings())), -1);
        caseGenerator.Close();
        EXPECT_EQ(caseUi.dialogsShown, 0);
        EXPECT_EQ(caseGenerator.osChecks, c.osChecks);
        EXPECT_EQ(caseGenerator.instanceChecks, c.instanceChecks);
        // The sizes must agree before the loop uses one index for both lists.
        ASSERT_EQ(caseUi.boxes.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(caseUi.boxes[i].text, c.boxes[i]);
            EXPECT_EQ(caseUi.boxes[i].caption, u"Packwright Error");
            EXPECT_EQ(caseUi.boxes[i].style, BoxIconError);
        }
    }
}

TEST_F(InteractiveGeneratorTest, ReportOperationsShowTheirBoxes)
{
    // Goes through a normal start first. No script is set, so nothing presses Generate and Init
    // returns 0 without a box, which makes the first report below boxes[0].
    ASSERT_EQ(generator.Init(u""), 0);
    generator.ReportError(TextId::GenerateFailedMessage);
    generator.ReportErrorFormatted(TextId::FileNotFoundMessage, u"C:\\t\\PackageInstaller.exe");
    generator.ReportWarning(TextId::VersionFormatMessage);
    generator.ReportWarningFormatted(TextId::TargetFolderNotFoundMessage, u"C:\\gone");
    // In the order of the four calls above. The Formatted variants put their argument between the
    // quotes of the message.
    const std::u16string expected[] = {
        u"Failed to generate the .exe.",
        u"Could not find file \"C:\\t\\PackageInstaller.exe\".",
        u"Warning: " + LoadText(TextId::VersionFormatMessage),
        u"Warning: Target directory \"C:\\gone\" does not exist.",
    };
    ASSERT_EQ(ui.boxes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(ui.boxes[i].text, expected[i]) << i;
        // Warnings look like errors apart from their prefix.
        EXPECT_EQ(ui.boxes[i].caption, u"Packwright Error") << i;
        EXPECT_EQ(ui.boxes[i].style, BoxIconError) << i;
    }
}

TEST_F(InteractiveGeneratorTest, BrowseButtonsReplaceTheirFieldOnlyWhenConfirmed)
{
    // Points at the fake dialog and is used after Init has returned, so the dialog has to live
    // until the generator is closed in TearDown.
    FakeDialog* seen = nullptr;
    ui.script = [&](FakeDialog& d) {
        seen = &d;
        TypeAll(d, u"typed.qpk", u"typed folder", u"", u"", u"", u"typed.ico");
        // One answer for each press, in order: every button first gets a choice and then an empty
        // text, which stands for a cancelled chooser.
        d.choices = {U(package), u"", U(folder / "out"), u"", U(icon), u""};
        d.Press(PackageBrowse);  // chosen: replaces the typed text
        EXPECT_EQ(d.Text(PackageEdit), U(package));
        d.Press(PackageBrowse);  // cancelled: unchanged
        EXPECT_EQ(d.Text(PackageEdit), U(package));
        d.Press(TargetBrowse);
        EXPECT_EQ(d.Text(TargetEdit), U(folder / "out"));
        d.Press(TargetBrowse);
        EXPECT_EQ(d.Text(TargetEdit), U(folder / "out"));
        d.Press(IconBrowse);
        EXPECT_EQ(d.Text(IconEdit), U(icon));
        d.Press(IconBrowse);
        EXPECT_EQ(d.Text(IconEdit), U(icon));
        EXPECT_EQ(d.Text(FileNameEdit), u"");  // browsing touches no other field
        d.Press(CancelButton);
    };
    EXPECT_EQ(generator.Init(u""), 0);
    ASSERT_NE(seen, nullptr);
    const std::vector<std::u16string> filters = {u"qpk Files (*.qpk)|*.qpk||", u"qpk Files (*.qpk)|*.qpk||",
                                                 u"Icon Files (*.ico)|*.ico||", u"Icon Files (*.ico)|*.ico||"};
    // Four entries for six presses, because choosing a folder involves no filter. Cancelled
    // choosers are recorded too.
    EXPECT_EQ(seen->fileFilters, filters);
    const std::vector<std::u16string> extensions = {u"qpk", u"qpk", u"ico", u"ico"};
    EXPECT_EQ(seen->defaultExtensions, extensions);
    EXPECT_EQ(seen->folderBrowses, 2);
    // Each chooser is told what its field held, for toolkits that start there.
    const std::vector<std::u16string> starts = {u"typed.qpk",    U(package), u"typed folder",
                                                U(folder / "out"), u"typed.ico", U(icon)};
    // The second press of a button starts from what the first one put in the field: "typed.qpk"
    // first, then the chosen package.
    EXPECT_EQ(seen->browseStarts, starts);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(InteractiveGeneratorTest, RelativeEntriesAreStoredForADialogStartedElsewhere)
{
    // The working folder is the process's; it is put back whatever happens.
    struct WorkingFolder {
        // `previous` is initialised before the body changes the folder, so it holds the old one
        // for the destructor.
        explicit WorkingFolder(const fs::path& to) : previous(fs::current_path()) { fs::current_path(to); }
        ~WorkingFolder() { fs::current_path(previous); }
        fs::path previous;
    };
    const fs::path stored = folder / "GenSettings.xml";
    {
        // Covers both the dialog and the saving, since the bare names typed below exist only
        // relative to this folder.
        WorkingFolder here(folder);
        ui.script = [&](FakeDialog& d) {
            TypeAll(d, u"Notes.qpk", u"out", u"", u"", u"", u"app.ico");
            d.Press(GenerateButton);
        };
        ASSERT_EQ(generator.Init(u""), 1);
        // The file is expected to get absolute paths, while the record keeps "Notes.qpk" as typed.
        ASSERT_EQ(generator.SaveSettings(U(stored)), 1);
        EXPECT_EQ(generator.settings.Get(SourceFile), u"Notes.qpk");  // this run's messages keep what was typed
    }

    // Declared before `there`, so the working folder is put back before this scratch folder is
    // destroyed.
    ScratchFolder elsewhere;
    WorkingFolder there(fs::path(elsewhere.Path()));
    FakeUserInterface laterUi;
    TestGenerator later(laterUi);
    // Changes nothing, so the stored paths alone must pass validation from a different working
    // folder.
    laterUi.script = [&](FakeDialog& d) { d.Press(GenerateButton); };
    EXPECT_EQ(later.Init(U(stored)), 1);
    later.Close();
    EXPECT_TRUE(laterUi.boxes.empty()) << (laterUi.boxes.empty() ? "" : ToUtf8(laterUi.boxes[0].text));
    // Compared as paths and not as texts, so the spelling of separators makes no difference.
    EXPECT_EQ(fs::path(laterUi.textsAtOpen[PackageEdit]), fs::absolute(package));
    EXPECT_EQ(fs::path(laterUi.textsAtOpen[TargetEdit]), fs::absolute(folder / "out"));
    EXPECT_EQ(fs::path(laterUi.textsAtOpen[IconEdit]), fs::absolute(icon));
}

} // namespace

