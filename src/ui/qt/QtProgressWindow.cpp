// The progress window of a long build in Qt Widgets.
#include "ui/qt/QtProgressWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QProgressDialog>

#include "text/Texts.h"
#include "ui/qt/QtUserInterface.h"

namespace qtui {

namespace {

// The build cannot be broken off: no Cancel, and the close box does nothing.
class BuildProgressDialog final : public QProgressDialog {
public:
    BuildProgressDialog()
        : QProgressDialog(QString(), QString(), 0, 100, nullptr,
                          Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("progressWindow"));
        setWindowTitle(ToQString(LoadText(TextId::ProgramCaption)));
        setWindowIcon(ApplicationIcon());
        setCancelButton(nullptr);
        setAutoClose(false);
        setAutoReset(false);
        setMinimumDuration(0);
        // Room for the longest figures, so the window does not jump as they grow.
        const std::uint64_t widest = 1000ull << 20;
        setMinimumWidth(fontMetrics().horizontalAdvance(ToQString(ProgressText(widest - 1, widest))) + 48);
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
    void keyPressEvent(QKeyEvent*) override {}
};

} // namespace

QtProgressWindow::QtProgressWindow() = default;
QtProgressWindow::~QtProgressWindow() = default;

void QtProgressWindow::Show(const std::u16string& text, int percent)
{
    if (!window) {
        window = std::make_unique<BuildProgressDialog>();
        window->show();
    }
    window->setLabelText(ToQString(text));
    window->setValue(percent);
}

void QtProgressWindow::Hide()
{
    window.reset();
}

void QtProgressWindow::Step()
{
    // One thread does the build: this is where the window gets painted and the system hears that
    // the program is alive. Input waits; there is nothing to do with it until the build is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace qtui
