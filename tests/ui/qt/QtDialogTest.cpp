// The Qt dialog driven as a user would: typing, Enter, Escape, the browse buttons and the boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "text/Texts.h"
#include "support/ScratchFolder.h"
#include "ui/InteractiveGenerator.h"
#include "ui/DialogModule.h"
#include "ui/MainDialogLayout.h"
#include "ui/qt/QtUserInterface.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

namespace fs = std::filesystem;
using namespace dialog;
using qtui::ToQString;

// Runs on the real Qt interface. CheckOs is not replaced, so the system check of the base class
// takes part in each start.
class TestGenerator final : public InteractiveGenerator {
public:
    TestGenerator() : InteractiveGenerator(*PackwrightDialogUserInterface()) {}
    // The machine-wide marker would make test processes running side by side refuse each other.
    int CheckSingleInstance() override { return 1; }
};

// A copy of what a box showed, taken while it was open, because the box is answered at once and
// may be gone when the test looks.
struct SeenBox {
    QString text;
    QString title;
    QMessageBox::Icon icon;
    // Meant for comparison only: the tests check which window owned the box and never follow the
    // pointer.
    QWidget* parent;
};

// Answers every message box and hands file choosers to the test while a modal loop runs.
class ModalWatcher {
public:
    // Boxes and choosers run event loops of their own and block the code that opened them. A timer
    // still fires inside such a loop, so it can answer them from within. It polls every 5 ms.
    ModalWatcher()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { Look(); });
        timer.start();
    }
    // In the order shown. Scripts may read it while the dialog is still open.
    std::vector<SeenBox> boxes;
    // If a test sets no handler, choosers are cancelled, so an unexpected one does not hold up the
    // run.
    std::function<void(QFileDialog&)> onChooser;

private:
    // Looks at the topmost modal window. The main dialog matches neither cast and is left to the
    // test's script.
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Recorded before the click, which closes the box. As the box is then no longer the
            // active modal window, the next tick does not record it twice.
            boxes.push_back({box->text(), box->windowTitle(), box->icon(), box->parentWidget()});
            // Needs a box with an OK button, as button() returns null for a button the box does
            // not have.
            box->button(QMessageBox::Ok)->click();
        } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            if (onChooser)
                onChooser(*chooser);
            else
                chooser->reject();
        }
    }
    QTimer timer;
};

class QtDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before Open, because Qt reads the variable when the application is created. A
        // platform set from outside is kept, so the tests can also run on a visible screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // When this fails, SetUp stops and Google Test skips the test body, but TearDown still
        // runs.
        ASSERT_TRUE(PackwrightDialogUserInterface()->Open());
        // Made anew for each test, so its list of boxes starts empty.
        watcher = std::make_unique<ModalWatcher>();  // timers need the application
        fs::create_directories(folder / "out");
        package = folder / "Notes.qpk";
        std::ofstream(package, std::ios::binary) << "package";
        icon = folder / "app.ico";
        std::ofstream(icon, std::ios::binary) << "icon";
    }
    void TearDown() override { generator.Close(); }

    // Runs `script` once the dialog is up, then Init to its end.
    int RunDialog(std::function<void(QDialog&)> script, const std::u16string& settingsPath = u"")
    {
        // Init blocks until the dialog is closed, so the script has to be queued beforehand. A
        // zero timer fires once an event loop runs, which here is the dialog's own. The script is
        // captured by value and does not depend on the caller's object.
        QTimer::singleShot(0, [script] {
            auto* dialogWindow = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialogWindow, nullptr);
            script(*dialogWindow);
        });
        // 1 when Generate was accepted, 0 when the dialog was closed without it.
        return generator.Init(settingsPath);
    }

    // Controls are found by object name: "control" followed by the number from the layout. The
    // type is part of the search, so the number of a label or button gives null here.
    static QLineEdit* Edit(QDialog& d, int id)
    {
        return d.findChild<QLineEdit*>(QStringLiteral("control%1").arg(id));
    }
    // The same naming as in Edit, but restricted to push buttons; it serves the browse buttons as
    // well as Generate and Cancel.
    static QPushButton* Button(QDialog& d, int id)
    {
        return d.findChild<QPushButton*>(QStringLiteral("control%1").arg(id));
    }
    // Replaces the field's text: the old one is cleared and the new one sent key by key, as from a
    // keyboard. Taking a path lets callers pass both files and plain literals.
    static void Type(QDialog& d, int id, const fs::path& text)
    {
        Edit(d, id)->clear();
        QTest::keyClicks(Edit(d, id), QString::fromStdU16String(text.u16string()));
    }

    // `folder` is initialised from `scratch`. The watcher is held by pointer because it can be
    // made only after Open, and as the last member it is destroyed first, which ends its timer.
    ScratchFolder scratch;
    fs::path folder{scratch.Path()};
    fs::path package, icon;
    TestGenerator generator;
    std::unique_ptr<ModalWatcher> watcher;
};

TEST_F(QtDialogTest, ShowsTheRowsTextsAndTipsWithFocusOnThePackage)
{
    // Target folder and icon are present but empty, so the target row is expected to stay blank
    // while the others are filled.
    const std::u16string stored = scratch.Write(u"GenSettings.xml",
        "<PackageInstallerGenerator><installer sourceFile=\"" + package.string() +
        "\" targetPath=\"\" targetFile=\"NotesSetup.exe\"><displayName>Notes</displayName>"
        "<version>1.2.0.0</version><iconPath/></installer></PackageInstallerGenerator>");
    const int result = RunDialog(
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Package Installer Configuration");
            // The application icon with its sizes, as on Windows the big and the small icon.
            const QList<QSize> sizes = d.windowIcon().availableSizes();
            for (int side : {16, 32, 48}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
            // The texts with their access keys.
            const std::pair<int, const char*> texts[] = {
                {PackageLabel, "&QPK File:"},      {TargetLabel, "&Target directory for .exe:"},
                {FileNameLabel, "File &name for .exe:"}, {DisplayNameLabel, "Application &display name:"},
                {VersionLabel, "&Version for .exe:"},    {IconLabel, "&Icon file for .exe:"},
            };
            // Label texts are compared with their "&", the mark Qt turns into the underlined
            // access key.
            for (const auto& [id, text] : texts)
                EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("control%1").arg(id))->text(), text) << id;
            EXPECT_EQ(Button(d, GenerateButton)->text(), "&Generate");
            EXPECT_EQ(Button(d, CancelButton)->text(), "&Cancel");
            const std::pair<int, const char*> browseTips[] = {
                {PackageBrowse, "Choose the QPK file."},
                {TargetBrowse, "Choose the directory in which the .exe will be generated."},
                {IconBrowse, "Choose the icon file."},
            };
            for (const auto& [id, tip] : browseTips) {
                EXPECT_EQ(Button(d, id)->text(), "...");
                EXPECT_EQ(Button(d, id)->toolTip(), tip) << id;
            }
            // The tips of the fields are taken from the layout's table and the loaded texts, while
            // the browse tips above are spelled out in full.
            for (const ControlText& tip : ToolTips)
                EXPECT_EQ(Edit(d, tip.control)->toolTip(), ToQString(LoadText(tip.text))) << tip.control;

            // The stored default-language fields, each in its row.
            EXPECT_EQ(Edit(d, PackageEdit)->text(), QString::fromStdString(package.string()));
            EXPECT_EQ(Edit(d, TargetEdit)->text(), "");
            EXPECT_EQ(Edit(d, FileNameEdit)->text(), "NotesSetup.exe");
            EXPECT_EQ(Edit(d, DisplayNameEdit)->text(), "Notes");
            EXPECT_EQ(Edit(d, VersionEdit)->text(), "1.2.0.0");

            // Rows top to bottom in the designed order, tab order as the template's.
            for (std::size_t i = 1; i < std::size(Rows); ++i)
                EXPECT_LT(Edit(d, Rows[i - 1].edit)->y(), Edit(d, Rows[i].edit)->y()) << Rows[i].edit;
            EXPECT_EQ(d.focusWidget(), Edit(d, PackageEdit));
            // Walks Qt's focus chain from the package field, so the loop starts at index 1 and
            // takes the first entry of TabOrder to be that field.
            QWidget* at = Edit(d, PackageEdit);
            for (std::size_t i = 1; i < std::size(TabOrder); ++i) {
                // The chain also contains widgets that Tab passes over, such as labels. The loop
                // below skips them until one accepts focus by Tab.
                at = at->nextInFocusChain();
                while (at && !(at->focusPolicy() & Qt::TabFocus)) at = at->nextInFocusChain();
                EXPECT_EQ(at ? at->objectName() : QString(), QStringLiteral("control%1").arg(TabOrder[i]));
            }

            // The picture for the documentation, with entries a user might make.
            const std::pair<int, const char*> sample[] = {
                {PackageEdit, "/home/ada/packages/Notes.qpk"}, {TargetEdit, "/home/ada/installers"},
                {FileNameEdit, "NotesSetup.exe"}, {DisplayNameEdit, "Notes"}, {VersionEdit, "1.2.0.0"},
                {IconEdit, "/home/ada/packages/notes.ico"},
            };
            // Set directly, since these paths need not exist: the dialog is left by Escape and
            // nothing is validated.
            for (const auto& [id, text] : sample) Edit(d, id)->setText(text);
            // Puts the beginning of the path in view instead of its end.
            Edit(d, PackageEdit)->setCursorPosition(0);
            const QString shots = QStringLiteral(TEST_BINARY_DIR "/screenshots");
            // Creates missing parent folders and succeeds when the folder is already there.
            QDir().mkpath(shots);
            EXPECT_TRUE(d.grab().save(shots + "/dialog-linux.png"));
            // Ends the dialog, which makes Init return 0.
            QTest::keyClick(Edit(d, FileNameEdit), Qt::Key_Escape);
        },
        stored);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(watcher->boxes.empty());
}

TEST_F(QtDialogTest, EnterGeneratesAndARefusalKeepsTheDialogAsTyped)
{
    // Keeps the dialog's address for the owner check after Init; it is compared and not followed.
    QDialog* shown = nullptr;
    const int result = RunDialog([&](QDialog& d) {
        shown = &d;
        Type(d, PackageEdit, package);
        Type(d, TargetEdit, folder / "nowhere");
        Type(d, VersionEdit, "1.0.0.0");
        // The refusal box opens and is answered inside this call: Return triggers Generate, the
        // box runs its own loop, and the watcher clicks OK. The box is therefore already recorded
        // on the next line.
        QTest::keyClick(Edit(d, VersionEdit), Qt::Key_Return);
        ASSERT_EQ(watcher->boxes.size(), 1u);
        EXPECT_TRUE(d.isVisible());
        // A refusal leaves even the wrong entry in place for the user to correct.
        EXPECT_EQ(Edit(d, TargetEdit)->text(), QString::fromStdString((folder / "nowhere").string()));
        EXPECT_EQ(Edit(d, PackageEdit)->text(), QString::fromStdString(package.string()));
        EXPECT_EQ(Edit(d, FileNameEdit)->text(), "");  // validation's defaults stay out of the dialog

        Type(d, TargetEdit, folder / "out");
        // Key_Enter is the key of the number pad and Key_Return the main one used above; both have
        // to generate, and from different fields.
        QTest::keyClick(Edit(d, DisplayNameEdit), Qt::Key_Enter);
    });
    EXPECT_EQ(result, 1);
    // Still one box, so the accepted press showed none.
    ASSERT_EQ(watcher->boxes.size(), 1u);
    EXPECT_EQ(watcher->boxes[0].text,
              ToQString(FormatMessageId(TextId::TargetFolderNotFoundMessage, {(folder / "nowhere").u16string()})));
    EXPECT_EQ(watcher->boxes[0].title, "Packwright Error");
    EXPECT_EQ(watcher->boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(watcher->boxes[0].parent, shown);  // owned by the open dialog

    // Called after Init has returned. The watcher answers this box too, and it has no owner
    // because the dialog is closed.
    generator.ReportSuccess();
    ASSERT_EQ(watcher->boxes.size(), 2u);
    EXPECT_EQ(watcher->boxes[1].title, "Packwright");
    EXPECT_EQ(watcher->boxes[1].icon, QMessageBox::Information);
    EXPECT_EQ(watcher->boxes[1].parent, nullptr);
    EXPECT_EQ(watcher->boxes[1].text,
              ToQString(u"Successfully generated \"" + (folder / "out").u16string() + u"/Notes.exe\"."));
}

TEST_F(QtDialogTest, EscapeCancelAndTheCloseBoxEndWithoutGenerating)
{
    // All four ways must end alike. In the last one the focused Cancel button has to win over the
    // default button Generate when Return is pressed.
    const std::pair<const char*, std::function<void(QDialog&)>> ways[] = {
        {"Escape", [](QDialog& d) { QTest::keyClick(Edit(d, PackageEdit), Qt::Key_Escape); }},
        {"Cancel", [](QDialog& d) { Button(d, CancelButton)->click(); }},
        {"close box", [](QDialog& d) { d.close(); }},
        {"Enter on Cancel", [](QDialog& d) {
             Button(d, CancelButton)->setFocus();
             QTest::keyClick(Button(d, CancelButton), Qt::Key_Return);
         }},
    };
    for (const auto& [label, way] : ways) {
        SCOPED_TRACE(label);
        TestGenerator caseGenerator;
        // `way` is copied by an explicit capture because C++17 does not let a lambda capture a
        // structured binding directly.
        QTimer::singleShot(0, [&, way = way] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // With a package entered, a way that generated by mistake would show up as a result of
            // 1 or as a box, and both are checked.
            Type(*d, PackageEdit, package);
            way(*d);
        });
        EXPECT_EQ(caseGenerator.Init(u""), 0);
        // Closes this case's generator before the next one starts.
        caseGenerator.Close();
    }
    EXPECT_TRUE(watcher->boxes.empty());
}

TEST_F(QtDialogTest, BrowseButtonsOpenTheirChoosers)
{
    // Copied from the chooser while it is open, as it may not outlive the click that opened it.
    struct Seen {
        QStringList filters;
        QString suffix;
        QFileDialog::FileMode mode;
        QWidget* parent;
        QString directory;
    };
    std::vector<Seen> seen;
    // Consumed in the order of the clicks below: package, icon cancelled, icon, target folder.
    std::vector<fs::path> answers = {package, "", icon, folder / "out"};  // "" cancels
    watcher->onChooser = [&](QFileDialog& chooser) {
        seen.push_back({chooser.nameFilters(), chooser.defaultSuffix(), chooser.fileMode(), chooser.parentWidget(),
                        chooser.directory().absolutePath()});
        // Needs one answer for each chooser that opens: four clicks, four answers.
        const fs::path answer = answers.front();
        // Removed before the chooser closes, so the next one finds its own answer at the front.
        answers.erase(answers.begin());
        if (answer.empty()) return chooser.reject();
        chooser.selectFile(QString::fromStdString(answer.string()));
        // The call is still virtual, so QFileDialog's own accept runs.
        static_cast<QDialog&>(chooser).accept();  // QFileDialog hides its override
    };
    QDialog* shown = nullptr;
    RunDialog([&](QDialog& d) {
        shown = &d;
        // A bare name, so the chooser is expected to start in the working folder.
        Type(d, PackageEdit, "typed.qpk");
        Button(d, PackageBrowse)->click();
        EXPECT_EQ(Edit(d, PackageEdit)->text(), QString::fromStdString(package.string()));
        Type(d, IconEdit, "typed.ico");
        Button(d, IconBrowse)->click();  // cancelled
        EXPECT_EQ(Edit(d, IconEdit)->text(), "typed.ico");
        Button(d, IconBrowse)->click();
        EXPECT_EQ(Edit(d, IconEdit)->text(), QString::fromStdString(icon.string()));
        // The target field names a folder, so its chooser starts in that folder and not in the one
        // above it.
        Type(d, TargetEdit, folder);
        Button(d, TargetBrowse)->click();
        EXPECT_EQ(Edit(d, TargetEdit)->text(), QString::fromStdString((folder / "out").string()));
        Button(d, CancelButton)->click();
    });
    // The cancelled chooser counts too, which makes seen[1] and seen[2] the two icon choosers.
    ASSERT_EQ(seen.size(), 4u);
    // The filter without its "|" parts, in the form Qt uses for name filters.
    const QStringList qpk = {"qpk Files (*.qpk)"}, ico = {"Icon Files (*.ico)"};
    EXPECT_EQ(seen[0].filters, qpk);
    EXPECT_EQ(seen[0].suffix, "qpk");
    EXPECT_EQ(seen[0].mode, QFileDialog::ExistingFile);
    EXPECT_EQ(seen[1].filters, ico);
    EXPECT_EQ(seen[2].suffix, "ico");
    EXPECT_EQ(seen[3].mode, QFileDialog::Directory);
    // Each chooser starts at the folder of what its field held: typed bare names are in the working
    // folder, the target field names its folder itself.
    EXPECT_EQ(seen[0].directory, QDir::currentPath());
    EXPECT_EQ(seen[1].directory, QDir::currentPath());
    EXPECT_EQ(seen[3].directory, QString::fromStdString(folder.string()));
    for (const Seen& s : seen) EXPECT_EQ(s.parent, shown);
}

TEST_F(QtDialogTest, AcceptedInputsAreSavedAndBuiltAfterTheDialogCloses)
{
    // The run as the application object drives it: Init, SaveSettings, Generate, ReportSuccess.
    const std::string marker = "package bytes that the installer must carry";
    // Replaces the fixture's contents with a text distinctive enough to be searched for in the
    // finished installer.
    std::ofstream(package, std::ios::binary | std::ios::trunc) << marker;
    // Stores just the package and a German name, so everything else comes from typing or from
    // validation.
    const std::u16string stored = scratch.Write(u"GenSettings.xml",
        "<PackageInstallerGenerator><installer sourceFile=\"" + package.string() +
        "\"><i18n><location lcid=\"1031\"><displayName>Notizen</displayName></location></i18n>"
        "</installer></PackageInstallerGenerator>");
    bool openDuringBuild = true;
    ASSERT_EQ(RunDialog(
                  [&](QDialog& d) {
                      Type(d, TargetEdit, folder / "out");
                      // Typed without an extension; the accepted name is expected to be
                      // NotesSetup.exe.
                      Type(d, FileNameEdit, "NotesSetup");
                      QTest::keyClick(Edit(d, FileNameEdit), Qt::Key_Return);
                  },
                  stored),
              1);
    // Read after Init has returned and before the build starts: no modal window may be left at
    // this point.
    openDuringBuild = QApplication::activeModalWidget() != nullptr;
    EXPECT_EQ(generator.SaveSettings(stored), 1);
    ASSERT_EQ(generator.Generate(), 1);
    generator.ReportSuccess();
    EXPECT_FALSE(openDuringBuild);

    ASSERT_EQ(watcher->boxes.size(), 1u);
    EXPECT_EQ(watcher->boxes[0].title, "Packwright");
    EXPECT_EQ(watcher->boxes[0].text,
              ToQString(u"Successfully generated \"" + (folder / "out").u16string() + u"/NotesSetup.exe\"."));
    std::ifstream built(folder / "out" / "NotesSetup.exe", std::ios::binary);
    // The empty braces are the end-of-stream iterator, so the whole file is read.
    const std::string bytes{std::istreambuf_iterator<char>(built), {}};
    // The package must be in the installer byte for byte, or the search would fail.
    EXPECT_NE(bytes.find(marker), std::string::npos);

    // The settings file holds the accepted and completed inputs, the German name kept.
    const std::string saved = ScratchFolder::Read(stored);
    for (const char* expected : {"NotesSetup.exe", "1.0.0.0", "Notizen", "lcid=\"1031\""})
        EXPECT_NE(saved.find(expected), std::string::npos) << expected << " in " << saved;
}

TEST_F(QtDialogTest, WidensWithTheWindowAndOnlyThePathFieldsStretch)
{
    RunDialog([&](QDialog& d) {
        // The size at opening, which the checks below use both as the starting point and as the
        // lower limit.
        const QSize natural = d.size();
        // Positions are relative to the parent widget, so moving the window would not change them.
        // Searching for QWidget covers labels, fields and buttons alike.
        auto geometry = [&](int id) { return d.findChild<QWidget*>(QStringLiteral("control%1").arg(id))->geometry(); };
        std::map<int, QRect> before;
        for (const Row& r : Rows)
            for (int id : {r.label, r.edit, r.browse})
                if (id) before[id] = geometry(id);

        d.resize(natural.width() + 200, natural.height() + 150);
        // Lets the layout react to the new size before it is measured.
        QApplication::processEvents();
        EXPECT_EQ(d.width(), natural.width() + 200);
        EXPECT_EQ(d.height(), natural.height());  // the rows have no use for more height
        for (const Row& r : Rows) {
            SCOPED_TRACE(r.edit);
            // Each row's field takes the full 200 pixels. Labels keep their place and size, and a
            // browse button keeps its width but moves 200 to the right.
            EXPECT_EQ(geometry(r.edit).width(), before[r.edit].width() + 200);
            EXPECT_EQ(geometry(r.label), before[r.label]);
            if (r.browse) {
                EXPECT_EQ(geometry(r.browse).width(), before[r.browse].width());
                EXPECT_EQ(geometry(r.browse).x(), before[r.browse].x() + 200);
            }
        }
        // Never narrower than its contents.
        d.resize(natural.width() - 100, natural.height());
        QApplication::processEvents();
        // Asked for 100 pixels less than its natural width, the dialog goes back to exactly that
        // width.
        EXPECT_EQ(d.size(), natural);
        Button(d, CancelButton)->click();
    });
}

TEST_F(QtDialogTest, AccessKeysLeadToTheirFieldsAndButtons)
{
    const int result = RunDialog([&](QDialog& d) {
        // Access keys work in the active window.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // Version comes before the package on purpose: the package field has the focus at the
        // start, so a key that did nothing would go unnoticed if it were tried first.
        const std::pair<Qt::Key, int> keys[] = {
            {Qt::Key_V, VersionEdit},      {Qt::Key_Q, PackageEdit}, {Qt::Key_T, TargetEdit},
            {Qt::Key_N, FileNameEdit},     {Qt::Key_D, DisplayNameEdit}, {Qt::Key_I, IconEdit},
        };
        for (const auto& [key, edit] : keys) {
            // Sent to the dialog and not to a field, so the access key of the label has to find
            // the field.
            QTest::keyClick(&d, key, Qt::AltModifier);
            EXPECT_EQ(d.focusWidget(), Edit(d, edit)) << edit;
        }
        // Alt+G is Generate: refused here, as the package is missing. A button's key presses it
        // visibly, so the click comes a moment later.
        QTest::keyClick(&d, Qt::Key_G, Qt::AltModifier);
        // Waits up to three seconds while events are processed, which the delayed click and the
        // watcher's timer both need.
        EXPECT_TRUE(QTest::qWaitFor([&] { return watcher->boxes.size() == 1; }, 3000));
        EXPECT_TRUE(d.isVisible());
        d.activateWindow();  // back from the box
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(&d, Qt::Key_C, Qt::AltModifier);  // Cancel
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 3000));
        // If the access key failed, the test has already recorded it; this click merely ends the
        // dialog so that Init can return.
        if (d.isVisible()) Button(d, CancelButton)->click();
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(watcher->boxes.size(), 1u);
    // An empty package field gets the same message as a file of the wrong kind.
    EXPECT_EQ(watcher->boxes[0].text, ToQString(LoadText(TextId::PackageInvalidMessage)));
}

TEST_F(QtDialogTest, ButtonsSitInAStandardButtonBox)
{
    RunDialog([&](QDialog& d) {
        // Found by type alone, as the button box is not one of the numbered controls.
        auto* box = d.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->buttons().size(), 2);
        // Qt arranges the buttons by role to suit the platform, so the roles are checked and not
        // their positions.
        EXPECT_EQ(box->buttonRole(Button(d, GenerateButton)), QDialogButtonBox::AcceptRole);
        EXPECT_EQ(box->buttonRole(Button(d, CancelButton)), QDialogButtonBox::RejectRole);
        // The default button is what Return in a field triggers, which the Enter tests depend on.
        EXPECT_TRUE(Button(d, GenerateButton)->isDefault());
        // Below every row, across the whole width.
        EXPECT_GT(box->y(), Edit(d, IconEdit)->geometry().bottom());
        EXPECT_LE(box->x(), d.findChild<QLabel*>(QStringLiteral("control%1").arg(PackageLabel))->x());
        Button(d, CancelButton)->click();
    });
}

TEST_F(QtDialogTest, AfterARefusalTheFocusIsOnTheRefusedField)
{
    struct Case {
        const char* label;
        // Fields not listed stay empty.
        std::map<int, fs::path> typed;
        int pressedIn;  // Enter in this control; 0: a click on Generate
        int refused;
    };
    // Where Enter is used, it is pressed in a field other than the refused one, so the focus
    // cannot be explained by where the key went. Notes.zip has the wrong extension and "a:b" a
    // character that file names may not have.
    const Case cases[] = {
        {"bad version", {{PackageEdit, package}, {VersionEdit, "1.2"}}, PackageEdit, VersionEdit},
        {"missing target folder", {{PackageEdit, package}, {TargetEdit, folder / "nowhere"}}, 0, TargetEdit},
        {"package of another kind", {{PackageEdit, folder / "Notes.zip"}}, VersionEdit, PackageEdit},
        {"file name characters", {{PackageEdit, package}, {FileNameEdit, "a:b"}}, IconEdit, FileNameEdit},
        {"missing icon", {{PackageEdit, package}, {IconEdit, folder / "gone.ico"}}, 0, IconEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestGenerator caseGenerator;
        QWidget* focused = nullptr;
        // The watcher is shared by all cases, so each one is measured by how much the list grows.
        const std::size_t boxesBefore = watcher->boxes.size();
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            for (const auto& [id, text] : c.typed) Type(*d, id, text);
            if (c.pressedIn)
                QTest::keyClick(Edit(*d, c.pressedIn), Qt::Key_Return);
            else
                Button(*d, GenerateButton)->click();
            // Handles events still waiting after the refusal before the focus is read.
            QApplication::processEvents();
            // The dialog's own idea of its focused child, which does not depend on the window
            // being active.
            focused = d->focusWidget();
            EXPECT_EQ(focused, Edit(*d, c.refused));
            Button(*d, CancelButton)->click();
        });
        EXPECT_EQ(caseGenerator.Init(u""), 0);
        caseGenerator.Close();
        EXPECT_EQ(watcher->boxes.size(), boxesBefore + 1);
        // Still null if the script never got as far as reading the focus.
        EXPECT_NE(focused, nullptr);
    }
}

TEST_F(QtDialogTest, ALongBuildShowsItsProgressInAWindowOfItsOwn)
{
    // One sample of the progress window, taken while the build runs.
    struct Seen {
        QString title, label;
        int value;
        bool cancelButton;
    };
    struct Case {
        const char* label;
        // 24u << 20 is 25,165,824 bytes, exactly 24 MiB, which is why the label is expected to say
        // "of 24.0 MiB".
        std::size_t packageSize;
        bool windowExpected;
    };
    // Every pass of the event loop is slowed down, as a slow disk would make the build.
    const Case cases[] = {{"large package", 24u << 20, true}, {"small package, written at once", 300000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string bytes(c.packageSize, '\0');
        // Fills the package with varied bytes, since a run of zeros could turn up anywhere in the
        // installer. For i = 1 the sum is 7919 >> 3 = 989, stored as its low byte 221. The pattern
        // repeats every 2048 bytes.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 >> 3);
        std::ofstream(package, std::ios::binary | std::ios::trunc) << bytes;
        TestGenerator caseGenerator;
        // Written out instead of using RunDialog, which always runs the fixture's generator.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            Type(*d, PackageEdit, package);
            Type(*d, TargetEdit, folder / "out");
            QTest::keyClick(Edit(*d, TargetEdit), Qt::Key_Return);
        });
        ASSERT_EQ(caseGenerator.Init(u""), 1);

        std::vector<Seen> seen;
        bool dialogSeen = false;
        QTimer slowDisk;
        // An interval of 0 fires on each pass of the event loop, so samples are taken whenever the
        // build lets events through.
        slowDisk.setInterval(0);
        QObject::connect(&slowDisk, &QTimer::timeout, [&] {
            QThread::msleep(120);
            for (QWidget* top : QApplication::topLevelWidgets()) {
                // The main dialog must not be visible at any sample during the build.
                if (top->objectName() == "dialog300" && top->isVisible()) dialogSeen = true;
                auto* progress = qobject_cast<QProgressDialog*>(top);
                // Only a visible progress window counts, so one that exists but is never shown
                // leaves `seen` empty, as the small package requires.
                if (progress && progress->isVisible())
                    seen.push_back({progress->windowTitle(), progress->labelText(), progress->value(),
                                    progress->findChild<QPushButton*>() != nullptr});
            }
        });
        slowDisk.start();
        ASSERT_EQ(caseGenerator.Generate(), 1);
        // Stopped before the success box, whose own event loop would otherwise be slowed and
        // sampled too.
        slowDisk.stop();
        caseGenerator.ReportSuccess();
        caseGenerator.Close();
        EXPECT_FALSE(dialogSeen);

        if (c.windowExpected) {
            // Two samples are the least that allow a comparison from one to the next.
            ASSERT_GE(seen.size(), 2u);
            // The second group is the percentage, which must equal the value of the bar. The first
            // is just the unit, as the amount embedded so far may be in bytes, KiB or MiB.
            const QRegularExpression figures(
                QStringLiteral("^Embedding the package: [0-9.]+ (bytes|KiB|MiB) of 24.0 MiB \\(([0-9]+)%\\)$"));
            for (std::size_t i = 0; i < seen.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(seen[i].title, "Packwright");
                const auto match = figures.match(seen[i].label);
                ASSERT_TRUE(match.hasMatch()) << seen[i].label.toStdString();
                EXPECT_EQ(match.captured(2).toInt(), seen[i].value);
                EXPECT_FALSE(seen[i].cancelButton);  // the build cannot be broken off
                // The value may stand still between samples but must not go back.
                if (i > 0) {
                    EXPECT_GE(seen[i].value, seen[i - 1].value);
                }
            }
            // The window has to appear while there is still work to do.
            EXPECT_LT(seen.front().value, 100);
        } else {
            EXPECT_TRUE(seen.empty());
        }
        // Gone before the final box, which has no owner.
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QProgressDialog*>(top) && top->isVisible());
        // One list serves both cases, so the latest box is the one that belongs to this build.
        ASSERT_FALSE(watcher->boxes.empty());
        EXPECT_EQ(watcher->boxes.back().title, "Packwright");
        EXPECT_EQ(watcher->boxes.back().parent, nullptr);
        std::ifstream built(folder / "out" / "Notes.exe", std::ios::binary);
        const std::string installer{std::istreambuf_iterator<char>(built), {}};
        // Looks for 4096 bytes from the middle of the package, two full repeats of the pattern.
        // For the small package these start at byte 150,000.
        EXPECT_NE(installer.find(bytes.substr(bytes.size() / 2, 4096)), std::string::npos);
    }
}

TEST(QtStartFolder, IsTheNearestFolderOfTheFieldThatExists)
{
    ScratchFolder scratch;
    const fs::path root = scratch.Path();
    // Creates "packages" as well, so both levels exist; "gone", "new" and "typo.qpk" are never
    // made.
    fs::create_directories(root / "packages" / "old");
    std::ofstream(root / "packages" / "Notes.qpk") << "x";
    const QString packages = QString::fromStdString((root / "packages").string());
    // A file value loses its last part first, and then parts are dropped until a folder exists:
    // "gone/deeper/x.qpk" ends at "packages". A folder value is tried as it stands, so "old" is
    // kept while "new" falls back to "packages". Surrounding quotes are ignored, a bare name means
    // the working folder, and an empty field gives an empty text.
    const struct {
        fs::path value;
        bool isFolder;
        QString expected;
    } cases[] = {
        {root / "packages" / "Notes.qpk", false, packages},
        {root / "packages" / "typo.qpk", false, packages},
        {root / "packages" / "gone" / "deeper" / "x.qpk", false, packages},
        {"\"" + (root / "packages" / "Notes.qpk").string() + "\"", false, packages},
        {root / "packages" / "old", true, packages + "/old"},
        {root / "packages" / "old" / "", true, packages + "/old"},
        {root / "packages" / "new", true, packages},
        {root / "packages" / "Notes.qpk", true, packages},   // a file where a folder was meant
        {"relative.qpk", false, QDir::currentPath()},
        {"", false, QString()},
        {"", true, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtui::StartFolder(c.value.u16string(), c.isFolder), c.expected) << c.value;
}

TEST(QtAccessKeys, MarkTheFirstPlaceOfTheKey)
{
    // The match ignores case, so 'q' marks the "Q" of "QPK". An "&" already in the text is
    // doubled, because Qt shows "&&" as a single one, and the mark is added to the letter after
    // it. A key that does not occur leaves the text unchanged.
    const struct {
        const char* text;
        char key;
        const char* expected;
    } cases[] = {
        {"File name for .exe:", 'n', "File &name for .exe:"},
        {"QPK File:", 'q', "&QPK File:"},
        {"Save & close", 'c', "Save && &close"},
        {"Cancel", 'x', "Cancel"},
        {"", 'a', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtui::WithAccessKey(QString::fromUtf8(c.text), QChar(c.key)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(QtNameFilters, FollowTheBrowseFilterText)
{
    // The filter text alternates between a name and its patterns, separated by "|", and ends with
    // "||". Qt wants "name (patterns)" with spaces between patterns, so "*.ico;*.png" becomes
    // "(*.ico *.png)". A name that already shows its pattern in brackets must not get a second
    // pair.
    const std::pair<std::u16string, QStringList> cases[] = {
        {u"qpk Files (*.qpk)|*.qpk||", {"qpk Files (*.qpk)"}},
        {u"Icon Files (*.ico)|*.ico||", {"Icon Files (*.ico)"}},
        {u"Images|*.ico;*.png|All (*.*)|*.*||", {"Images (*.ico *.png)", "All (*.*)"}},
        {u"", {}},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(qtui::NameFilters(filter), expected);
}

} // namespace
