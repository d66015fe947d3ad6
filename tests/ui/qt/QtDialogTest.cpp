// The Qt dialog driven as a user would: typing, Enter, Escape, the browse buttons and the boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/Texts.h"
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

class TestGenerator final : public InteractiveGenerator {
public:
    TestGenerator() : InteractiveGenerator(*PackwrightDialogUserInterface()) {}
    // The machine-wide marker would make test processes running side by side refuse each other.
    int CheckSingleInstance() override { return 1; }
};

struct SeenBox {
    QString text;
    QString title;
    QMessageBox::Icon icon;
    QWidget* parent;
};

// Answers every message box and hands file choosers to the test while a modal loop runs.
class ModalWatcher {
public:
    ModalWatcher()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { Look(); });
        timer.start();
    }
    std::vector<SeenBox> boxes;
    std::function<void(QFileDialog&)> onChooser;

private:
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back({box->text(), box->windowTitle(), box->icon(), box->parentWidget()});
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
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        ASSERT_TRUE(PackwrightDialogUserInterface()->Open());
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
        QTimer::singleShot(0, [script] {
            auto* dialogWindow = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialogWindow, nullptr);
            script(*dialogWindow);
        });
        return generator.Init(settingsPath);
    }

    static QLineEdit* Edit(QDialog& d, int id)
    {
        return d.findChild<QLineEdit*>(QStringLiteral("control%1").arg(id));
    }
    static QPushButton* Button(QDialog& d, int id)
    {
        return d.findChild<QPushButton*>(QStringLiteral("control%1").arg(id));
    }
    static void Type(QDialog& d, int id, const fs::path& text)
    {
        Edit(d, id)->clear();
        QTest::keyClicks(Edit(d, id), QString::fromStdU16String(text.u16string()));
    }

    ScratchFolder scratch;
    fs::path folder{scratch.Path()};
    fs::path package, icon;
    TestGenerator generator;
    std::unique_ptr<ModalWatcher> watcher;
};

TEST_F(QtDialogTest, ShowsTheRowsTextsAndTipsWithFocusOnThePackage)
{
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
            const std::pair<int, const char*> texts[] = {
                {PackageLabel, "QPK File:"},      {TargetLabel, "Target directory for .exe:"},
                {FileNameLabel, "File name for .exe:"}, {DisplayNameLabel, "Application display name:"},
                {VersionLabel, "Version for .exe:"},    {IconLabel, "Icon file for .exe:"},
            };
            for (const auto& [id, text] : texts)
                EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("control%1").arg(id))->text(), text) << id;
            EXPECT_EQ(Button(d, GenerateButton)->text(), "Generate");
            EXPECT_EQ(Button(d, CancelButton)->text(), "Cancel");
            for (int id : {PackageBrowse, TargetBrowse, IconBrowse}) {
                EXPECT_EQ(Button(d, id)->text(), "...");
                EXPECT_TRUE(Button(d, id)->toolTip().isEmpty()) << id;
            }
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
            QWidget* at = Edit(d, PackageEdit);
            for (std::size_t i = 1; i < std::size(TabOrder); ++i) {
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
            for (const auto& [id, text] : sample) Edit(d, id)->setText(text);
            Edit(d, PackageEdit)->setCursorPosition(0);
            const QString shots = QStringLiteral(TEST_BINARY_DIR "/screenshots");
            QDir().mkpath(shots);
            EXPECT_TRUE(d.grab().save(shots + "/dialog-linux.png"));
            QTest::keyClick(Edit(d, FileNameEdit), Qt::Key_Escape);
        },
        stored);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(watcher->boxes.empty());
}

TEST_F(QtDialogTest, EnterGeneratesAndARefusalKeepsTheDialogAsTyped)
{
    QDialog* shown = nullptr;
    const int result = RunDialog([&](QDialog& d) {
        shown = &d;
        Type(d, PackageEdit, package);
        Type(d, TargetEdit, folder / "nowhere");
        Type(d, VersionEdit, "1.0.0.0");
        QTest::keyClick(Edit(d, VersionEdit), Qt::Key_Return);
        ASSERT_EQ(watcher->boxes.size(), 1u);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Edit(d, TargetEdit)->text(), QString::fromStdString((folder / "nowhere").string()));
        EXPECT_EQ(Edit(d, PackageEdit)->text(), QString::fromStdString(package.string()));
        EXPECT_EQ(Edit(d, FileNameEdit)->text(), "");  // validation's defaults stay out of the dialog

        Type(d, TargetEdit, folder / "out");
        QTest::keyClick(Edit(d, DisplayNameEdit), Qt::Key_Enter);
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(watcher->boxes.size(), 1u);
    EXPECT_EQ(watcher->boxes[0].text, ToQString(FormatMessageId(609, {(folder / "nowhere").u16string()})));
    EXPECT_EQ(watcher->boxes[0].title, "Packwright Error");
    EXPECT_EQ(watcher->boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(watcher->boxes[0].parent, shown);  // owned by the open dialog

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
        QTimer::singleShot(0, [&, way = way] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            Type(*d, PackageEdit, package);
            way(*d);
        });
        EXPECT_EQ(caseGenerator.Init(u""), 0);
        caseGenerator.Close();
    }
    EXPECT_TRUE(watcher->boxes.empty());
}

TEST_F(QtDialogTest, BrowseButtonsOpenTheirChoosers)
{
    struct Seen {
        QStringList filters;
        QString suffix;
        QFileDialog::FileMode mode;
        QWidget* parent;
        QString directory;
    };
    std::vector<Seen> seen;
    std::vector<fs::path> answers = {package, "", icon, folder / "out"};  // "" cancels
    watcher->onChooser = [&](QFileDialog& chooser) {
        seen.push_back({chooser.nameFilters(), chooser.defaultSuffix(), chooser.fileMode(), chooser.parentWidget(),
                        chooser.directory().absolutePath()});
        const fs::path answer = answers.front();
        answers.erase(answers.begin());
        if (answer.empty()) return chooser.reject();
        chooser.selectFile(QString::fromStdString(answer.string()));
        static_cast<QDialog&>(chooser).accept();  // QFileDialog hides its override
    };
    QDialog* shown = nullptr;
    RunDialog([&](QDialog& d) {
        shown = &d;
        Type(d, PackageEdit, "typed.qpk");
        Button(d, PackageBrowse)->click();
        EXPECT_EQ(Edit(d, PackageEdit)->text(), QString::fromStdString(package.string()));
        Type(d, IconEdit, "typed.ico");
        Button(d, IconBrowse)->click();  // cancelled
        EXPECT_EQ(Edit(d, IconEdit)->text(), "typed.ico");
        Button(d, IconBrowse)->click();
        EXPECT_EQ(Edit(d, IconEdit)->text(), QString::fromStdString(icon.string()));
        Type(d, TargetEdit, folder);
        Button(d, TargetBrowse)->click();
        EXPECT_EQ(Edit(d, TargetEdit)->text(), QString::fromStdString((folder / "out").string()));
        Button(d, CancelButton)->click();
    });
    ASSERT_EQ(seen.size(), 4u);
    const QStringList qpk = {"qpk Files (*.qpk)"}, ico = {"Icon Files (*.ico)"};
    EXPECT_EQ(seen[0].filters, qpk);
    EXPECT_EQ(seen[0].suffix, "qpk");
    EXPECT_EQ(seen[0].mode, QFileDialog::ExistingFile);
    EXPECT_EQ(seen[1].filters, ico);
    EXPECT_EQ(seen[2].suffix, "ico");
    EXPECT_EQ(seen[3].mode, QFileDialog::Directory);
    // The folder chooser starts at the desktop (the home folder without one), not at the field's folder.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    EXPECT_EQ(seen[3].directory, QDir(desktop).exists() ? QDir(desktop).absolutePath() : QDir::homePath());
    for (const Seen& s : seen) EXPECT_EQ(s.parent, shown);
}

TEST_F(QtDialogTest, AcceptedInputsAreSavedAndBuiltAfterTheDialogCloses)
{
    // The run as the application object drives it: Init, SaveSettings, Generate, ReportSuccess.
    const std::string marker = "package bytes that the installer must carry";
    std::ofstream(package, std::ios::binary | std::ios::trunc) << marker;
    const std::u16string stored = scratch.Write(u"GenSettings.xml",
        "<PackageInstallerGenerator><installer sourceFile=\"" + package.string() +
        "\"><i18n><location lcid=\"1031\"><displayName>Notizen</displayName></location></i18n>"
        "</installer></PackageInstallerGenerator>");
    bool openDuringBuild = true;
    ASSERT_EQ(RunDialog(
                  [&](QDialog& d) {
                      Type(d, TargetEdit, folder / "out");
                      Type(d, FileNameEdit, "NotesSetup");
                      QTest::keyClick(Edit(d, FileNameEdit), Qt::Key_Return);
                  },
                  stored),
              1);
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
    const std::string bytes{std::istreambuf_iterator<char>(built), {}};
    EXPECT_NE(bytes.find(marker), std::string::npos);

    // The settings file holds the accepted and completed inputs, the German name kept.
    const std::string saved = ScratchFolder::Read(stored);
    for (const char* expected : {"NotesSetup.exe", "1.0.0.0", "Notizen", "lcid=\"1031\""})
        EXPECT_NE(saved.find(expected), std::string::npos) << expected << " in " << saved;
}

TEST(QtNameFilters, FollowTheBrowseFilterText)
{
    const std::pair<std::u16string, QStringList> cases[] = {
        {u"qpk Files (*.qpk)|*.qpk||", {"qpk Files (*.qpk)"}},
        {u"Icon Files (*.ico)|*.ico||", {"Icon Files (*.ico)"}},
        {u"Images|*.ico;*.png|All (*.*)|*.*||", {"Images (*.ico *.png)", "All (*.*)"}},
        {u"", {}},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(qtui::NameFilters(filter), expected);
}

} // namespace
