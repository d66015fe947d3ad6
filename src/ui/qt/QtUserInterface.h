// The Qt Widgets front end of the main dialog and its message boxes.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <map>

#include "ui/UserInterface.h"

class QIcon;
class QWidget;

namespace ui {

inline QString ToQString(const std::u16string& text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }
inline std::u16string FromQString(const QString& text) { return text.toStdU16String(); }

// "qpk Files (*.qpk)|*.qpk||" as Qt writes it: one "description (patterns)" entry per pair.
QStringList NameFilters(const std::u16string& filter);

// True when QApplication can find a display to open.
bool DisplayConfigured();

// Every image of the program's icon, for the window system to pick its sizes from.
QIcon ApplicationIcon();

// A label or button text with its access key: `key` marked at its first place in the text
// (either case), other ampersands kept as they are; the text alone when it lacks the letter.
QString WithAccessKey(const QString& text, QChar key);

// Where a chooser for the field's value starts: the nearest folder that exists on the way up from
// it (a file field's value counts from its own folder); empty when the field is empty.
QString StartFolder(const std::u16string& fieldValue, bool valueIsFolder);

// The dialog window; its controls are named "control<id>" so that tests can find them.
class DialogWindow final : public QDialog {
public:
    explicit DialogWindow(DialogCommands& commands);
    QWidget* Control(int controlId) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    DialogCommands& commands;
    std::map<int, QWidget*> controls;
};

class QtDialogView final : public DialogView {
public:
    int RunModal(DialogCommands& commands) override;
    void EndDialog(int result) override;
    std::u16string GetControlText(int controlId) override;
    void SetControlText(int controlId, const std::u16string& text) override;
    std::u16string BrowseForFile(const std::u16string& filter, const std::u16string& defaultExtension,
                                 const std::u16string& current) override;
    std::u16string BrowseForFolder(const std::u16string& current) override;
    void FocusControl(int controlId) override;

private:
    DialogWindow* window = nullptr;
};

class QtMessageBoxSink final : public MessageBoxSink {
public:
    int ShowBox(const std::u16string& text, const std::u16string& caption, unsigned style) override;
};

} // namespace ui
