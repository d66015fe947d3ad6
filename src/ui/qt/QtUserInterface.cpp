// The main dialog and its message boxes in Qt Widgets.
#include "ui/qt/QtUserInterface.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/Texts.h"
#include "generator/SettingsValidator.h"
#include "platform/Platform.h"
#include "platform/Utf.h"
#include "ui/DialogModule.h"
#include "ui/MainDialogLayout.h"
#include "ui/qt/QtProgressWindow.h"

namespace qtui {

namespace {

using namespace dialog;

QString Text(TextId id) { return ToQString(LoadText(id)); }

QString InitialText(int control)
{
    for (const ControlText& entry : InitialTexts)
        if (entry.control == control) return Text(entry.text);
    return {};
}

QString ControlName(int controlId) { return QStringLiteral("control%1").arg(controlId); }

// Access keys of the labels and command buttons, letters of their texts; the Windows template has none.
constexpr std::pair<int, char16_t> AccessKeys[] = {
    {PackageLabel, u'Q'}, {TargetLabel, u'T'}, {FileNameLabel, u'n'}, {DisplayNameLabel, u'd'},
    {VersionLabel, u'V'}, {IconLabel, u'I'},   {GenerateButton, u'G'}, {CancelButton, u'C'},
};

// Tips of the browse buttons, which the Windows dialog shows without.
constexpr ControlText BrowseToolTips[] = {{PackageBrowse, TextId::PackageBrowseTip},
                                          {TargetBrowse, TextId::TargetBrowseTip},
                                          {IconBrowse, TextId::IconBrowseTip}};

QString LabelText(int control)
{
    for (const auto& [id, key] : AccessKeys)
        if (id == control) return WithAccessKey(InitialText(control), QChar(key));
    return InitialText(control);
}

QString TipText(int control)
{
    for (const ControlText& tip : ToolTips)
        if (tip.control == control) return Text(tip.text);
    for (const ControlText& tip : BrowseToolTips)
        if (tip.control == control) return Text(tip.text);
    return {};
}

} // namespace

QString WithAccessKey(const QString& text, QChar key)
{
    QString marked;
    bool placed = false;
    for (const QChar c : text) {
        if (c == u'&') {
            marked += QStringLiteral("&&");  // a literal ampersand, not a key
            continue;
        }
        if (!placed && c.toCaseFolded() == key.toCaseFolded()) {
            marked += u'&';
            placed = true;
        }
        marked += c;
    }
    return marked;
}

QString StartFolder(const std::u16string& fieldValue, bool valueIsFolder)
{
    std::u16string value = fieldValue;
    SettingsValidator::StripQuotes(value);  // as validation reads the field
    if (value.empty()) return {};
    // Relative to the working folder, as validation takes it.
    const QFileInfo info(ToQString(value));
    QString folder = valueIsFolder ? info.absoluteFilePath() : info.absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) return {};
        folder = parent;
    }
    return QDir::cleanPath(folder);
}

QIcon ApplicationIcon()
{
    QImageReader reader(QStringLiteral(":/packwright.ico"), "ico");
    QIcon icon;
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QStringList NameFilters(const std::u16string& filter)
{
    QStringList parts = ToQString(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;  // the "||" that ends the list
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // Qt reads the patterns from the parentheses; the texts already carry them.
        filters << (parts[i].contains(u'(') ? parts[i] : parts[i] + QStringLiteral(" (") + patterns + u')');
    }
    return filters;
}

bool DisplayConfigured()
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

DialogWindow::DialogWindow(DialogCommands& commands) : commands(commands)
{
    setWindowTitle(Text(TextId::DialogCaption));
    setWindowIcon(ApplicationIcon());  // empty when the image plugin for icons is missing
    setObjectName(QStringLiteral("dialog%1").arg(TemplateId));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto named = [this](QWidget* widget, int id) {
        widget->setObjectName(ControlName(id));
        controls[id] = widget;
        return widget;
    };
    auto command = [this](QPushButton* button, int id) {
        connect(button, &QPushButton::clicked, this, [this, id] { this->commands.OnCommand(id); });
    };
    auto* grid = new QGridLayout;
    int row = 0;
    for (const Row& r : Rows) {
        auto* label = new QLabel(LabelText(r.label));
        named(label, r.label);
        auto* edit = new QLineEdit;
        named(edit, r.edit);
        edit->setToolTip(TipText(r.edit));
        label->setBuddy(edit);  // the label's access key leads to its field
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (r.browse) {
            auto* browse = new QPushButton(QStringLiteral("..."));
            named(browse, r.browse);
            browse->setToolTip(TipText(r.browse));
            browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
            command(browse, r.browse);
            grid->addWidget(browse, row, 2);
        }
        ++row;
    }
    // The fields take what the window gains in width; labels and buttons keep theirs.
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 260);

    // The platform's own order and placement of the two command buttons.
    auto* buttons = new QDialogButtonBox;
    buttons->setObjectName(QStringLiteral("buttonBox"));
    for (const auto& [id, role] : {std::pair{GenerateButton, QDialogButtonBox::AcceptRole},
                                  std::pair{CancelButton, QDialogButtonBox::RejectRole}}) {
        auto* button = new QPushButton(LabelText(id));
        named(button, id);
        command(button, id);
        buttons->addButton(button, role);
    }
    grid->addWidget(buttons, row, 0, 1, 3);
    setLayout(grid);
    // Shown as the default, since Enter in any field is Generate; only a button inside the dialog can be.
    static_cast<QPushButton*>(controls[GenerateButton])->setDefault(true);
    // Wider at will, never narrower than its contents; the rows have no use for more height.
    const QSize natural = sizeHint();
    setMinimumSize(natural);
    setMaximumHeight(natural.height());
    resize(natural);
    // Tab order as in the Windows template: the six rows, then Generate and Cancel.
    QWidget* previous = nullptr;
    for (int id : TabOrder) {
        if (previous) setTabOrder(previous, controls[id]);
        previous = controls[id];
    }
    controls[PackageEdit]->setFocus();
}

QWidget* DialogWindow::Control(int controlId) const
{
    const auto found = controls.find(controlId);
    return found == controls.end() ? nullptr : found->second;
}

void DialogWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in any field is Generate; a focused button is pressed by itself before this.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            commands.OnCommand(GenerateButton);
        return;
    case Qt::Key_Escape: commands.OnCommand(CancelButton); return;
    default: QDialog::keyPressEvent(event);
    }
}

void DialogWindow::closeEvent(QCloseEvent* event)
{
    // The close box is Cancel; the dialog ends only through EndDialog.
    event->ignore();
    if (isVisible()) commands.OnCommand(CancelButton);
}

void DialogWindow::reject()
{
    commands.OnCommand(CancelButton);
}

int QtDialogView::RunModal(DialogCommands& commands)
{
    DialogWindow dialogWindow(commands);
    window = &dialogWindow;
    commands.OnInitDialog();
    const int result = dialogWindow.exec();
    window = nullptr;
    return result;
}

void QtDialogView::EndDialog(int result)
{
    if (window) window->done(result);
}

std::u16string QtDialogView::GetControlText(int controlId)
{
    auto* edit = window ? qobject_cast<QLineEdit*>(window->Control(controlId)) : nullptr;
    return edit ? FromQString(edit->text()) : std::u16string();
}

void QtDialogView::SetControlText(int controlId, const std::u16string& text)
{
    if (!window) return;
    if (auto* edit = qobject_cast<QLineEdit*>(window->Control(controlId)))
        edit->setText(ToQString(text));
    else if (auto* label = qobject_cast<QLabel*>(window->Control(controlId)))
        label->setText(ToQString(text));
    else if (auto* button = qobject_cast<QPushButton*>(window->Control(controlId)))
        button->setText(ToQString(text));
}

void QtDialogView::FocusControl(int controlId)
{
    if (QWidget* control = window ? window->Control(controlId) : nullptr) control->setFocus(Qt::OtherFocusReason);
}

std::u16string QtDialogView::BrowseForFile(const std::u16string& filter, const std::u16string& defaultExtension,
                                           const std::u16string& current)
{
    QFileDialog chooser(window);
    chooser.setObjectName(QStringLiteral("fileChooser"));
    // Else Qt's own start, the working folder.
    const QString start = StartFolder(current, false);
    if (!start.isEmpty()) chooser.setDirectory(start);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilters(NameFilters(filter));
    chooser.setDefaultSuffix(ToQString(defaultExtension));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
    return FromQString(QDir::toNativeSeparators(chooser.selectedFiles().first()));
}

std::u16string QtDialogView::BrowseForFolder(const std::u16string& current)
{
    QFileDialog chooser(window);
    chooser.setObjectName(QStringLiteral("folderChooser"));
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    // At the field's folder; with an empty field at the desktop, else the home folder.
    QString start = StartFolder(current, true);
    if (start.isEmpty()) start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QDir(start).exists()) start = QDir::homePath();
    chooser.setDirectory(start);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
    return FromQString(QDir::toNativeSeparators(chooser.selectedFiles().first()));
}

int QtMessageBoxSink::ShowBox(const std::u16string& text, const std::u16string& caption, unsigned style)
{
    const QMessageBox::Icon icon = (style & BoxIconInformation) ? QMessageBox::Information
                                   : (style & BoxIconError)     ? QMessageBox::Critical
                                                                : QMessageBox::NoIcon;
    // Owned by the dialog while it is open, by nothing once it has closed.
    QMessageBox box(icon, ToQString(caption), ToQString(text), QMessageBox::Ok, QApplication::activeModalWidget());
    box.exec();
    return BoxResultOk;
}

namespace {

// Qt reports a display it cannot open as a fatal message and then aborts, after several lines of
// its own. While the application object is made, messages are held back; a fatal one becomes the
// program's one line and exit code 1, and on success the held ones go out as usual.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage> heldMessages;

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fputs("packwright: cannot open a display for the dialog; start it with switches to run without a "
                   "window\n", stderr);
        std::fflush(stderr);
        std::_Exit(1);  // nothing is held yet: the start checks come after the toolkit
    }
    heldMessages.push_back({type, QByteArray(context.category ? context.category : ""), text});
}

class QtUserInterface final : public UserInterface {
public:
    bool Open() override
    {
        if (QApplication::instance()) return true;
        if (!DisplayConfigured()) {
            // Checked first, so that the line can name what is missing.
            std::fputs("packwright: no display for the dialog (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are "
                       "unset); start it with switches to run without a window\n", stderr);
            return false;
        }
        static std::string programName = PathToNative(platform::ExecutablePath());
        if (programName.empty()) programName = "packwright";
        static char* argv[] = {programName.data(), nullptr};
        static int argc = 1;
        const QtMessageHandler previous = qInstallMessageHandler(HoldStartupMessage);
        // Never destroyed: at process exit Qt's own globals may already be gone.
        new QApplication(argc, argv);
        qInstallMessageHandler(previous);
        for (const HeldMessage& held : heldMessages)
            qt_message_output(held.type, QMessageLogContext(nullptr, 0, nullptr, held.category.constData()),
                              held.text);
        heldMessages.clear();
        return true;
    }
    std::unique_ptr<DialogView> CreateDialogView() override { return std::make_unique<QtDialogView>(); }
    std::unique_ptr<MessageBoxSink> CreateMessageBoxSink() override { return std::make_unique<QtMessageBoxSink>(); }
    std::unique_ptr<ProgressSink> CreateProgressView() override { return std::make_unique<QtProgressWindow>(); }
};

} // namespace

} // namespace qtui

UserInterface* PackwrightDialogUserInterface()
{
    static qtui::QtUserInterface userInterface;
    return &userInterface;
}
