// Host of the main dialog; the accessors work on the exchanged texts, not on the controls.
#include "ui/MainDialogHost.h"

#include "ui/MainDialogLayout.h"

namespace ui {

// Stands between the generator and the dialog, which it owns together with its view. The setters
// belong before Run, because the controls are filled from these texts when the window opens; a
// text set later is not shown, and the next Generate overwrites it. The getters return what was
// exchanged last, which is current inside AcceptDialogInput since the dialog has just read its
// controls.
MainDialogHost::MainDialogHost(std::unique_ptr<DialogView> view) : dialog(std::move(view)) {}

bool MainDialogHost::Run(InteractiveGenerator* generator)
{
    // Must precede DoModal, as Generate cannot hand over the inputs without it.
    dialog.generator = generator;
    return dialog.DoModal() == ui::ResultOk;
}

void MainDialogHost::SetPackagePath(const std::u16string& text) { dialog.packagePath = text; }
void MainDialogHost::SetTargetFolder(const std::u16string& text) { dialog.targetFolder = text; }
void MainDialogHost::SetInstallerFileName(const std::u16string& text) { dialog.installerFileName = text; }
void MainDialogHost::SetDisplayName(const std::u16string& text) { dialog.displayName = text; }
void MainDialogHost::SetVersion(const std::u16string& text) { dialog.version = text; }
void MainDialogHost::SetIconPath(const std::u16string& text) { dialog.iconPath = text; }

std::u16string MainDialogHost::GetPackagePath() const { return dialog.packagePath; }
std::u16string MainDialogHost::GetTargetFolder() const { return dialog.targetFolder; }
std::u16string MainDialogHost::GetInstallerFileName() const { return dialog.installerFileName; }
std::u16string MainDialogHost::GetDisplayName() const { return dialog.displayName; }
std::u16string MainDialogHost::GetVersion() const { return dialog.version; }
std::u16string MainDialogHost::GetIconPath() const { return dialog.iconPath; }

} // namespace ui
