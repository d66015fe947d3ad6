// The interactive run mode.
#include "ui/InteractiveGenerator.h"

#include "text/Texts.h"
#include "settings/GenSettingsFile.h"

using text::FormatMessageId;
using text::LoadText;
using text::TextId;
using settings::DisplayName;
using settings::GenSettings;
using settings::GenSettingsFile;
using settings::IconPath;
using settings::SourceFile;
using settings::TargetFile;
using settings::TargetPath;
using settings::Version;
using generator::InstallerGenerator;
using generator::RunFailed;
using generator::RunGoOn;
using generator::RunStop;

namespace ui {

// Runs the generator with a window: Init makes the start checks, fills the dialog from a stored
// settings file and then waits in the modal dialog. While it waits, Generate calls back into
// AcceptDialogInput, which moves the dialog's texts into the settings and validates them. Reports
// become message boxes through the reporter, which exists only once Init has opened the user
// interface; until then the report methods show nothing. The user interface is held by reference
// and must outlive this object.
InteractiveGenerator::InteractiveGenerator(UserInterface& userInterface) : userInterface(userInterface) {}

int InteractiveGenerator::Init(const std::u16string& settingsFilePath)
{
    // Without a window nothing can be reported, not even the start checks.
    if (!userInterface.Open()) return RunFailed;
    // Created before the checks, since the report methods stay silent while this pointer is null.
    reporter = std::make_unique<MessageBoxReporter>(userInterface.CreateMessageBoxSink());
    reporter->LoadTitles();
    progressView = userInterface.CreateProgressView();
    // The builder gets a bare pointer and progressView keeps the ownership, so replacing the view
    // means setting this pointer again.
    builder.progress = progressView.get();

    if (!CheckOs()) return RunFailed;
    if (!CheckSingleInstance()) return RunFailed;

    dialogHost = std::make_unique<MainDialogHost>(userInterface.CreateDialogView());

    if (!settingsFilePath.empty()) {
        // A stored file that cannot be read is ignored: the dialog then starts empty.
        GenSettingsFile file;
        if (file.LoadFrom(settingsFilePath) == 0) {
            // Copies the settings out of the file object, which ends with this block. The dialog
            // shows just six of the values, and AcceptDialogInput later overwrites only those.
            settings = static_cast<const GenSettings&>(file);
            dialogHost->SetPackagePath(settings.Get(SourceFile));
            dialogHost->SetTargetFolder(settings.Get(TargetPath));
            dialogHost->SetInstallerFileName(settings.Get(TargetFile));
            dialogHost->SetDisplayName(settings.Get(DisplayName, 0));
            dialogHost->SetVersion(settings.Get(Version));
            dialogHost->SetIconPath(settings.Get(IconPath));
        }
    }
    // Blocks until the dialog ends. Cancelling gives RunStop, distinct from the RunFailed of the
    // checks above.
    return dialogHost->Run(this) ? RunGoOn : RunStop;
}

int InteractiveGenerator::AcceptDialogInput()
{
    settings.Set(SourceFile, dialogHost->GetPackagePath(), 0, 0);
    settings.Set(TargetPath, dialogHost->GetTargetFolder(), 0, 0);
    settings.Set(TargetFile, dialogHost->GetInstallerFileName(), 0, 0);
    settings.Set(DisplayName, dialogHost->GetDisplayName(), 0, 0);
    settings.Set(Version, dialogHost->GetVersion(), 0, 0);
    settings.Set(IconPath, dialogHost->GetIconPath(), 0, 0);
    // Cleared before each attempt, so that the code of an earlier refusal cannot lead the user to
    // the wrong field.
    refusedCode = 0;
    return Validate();
}

void InteractiveGenerator::ReportValidationCode(int code, const std::u16string& argument, bool asWarning,
                                                const platform::MaybeCause& cause)
{
    if (!asWarning) refusedCode = code;
    InstallerGenerator::ReportValidationCode(code, argument, asWarning, cause);
}

void InteractiveGenerator::ReportSuccess()
{
    if (!reporter) return;
    reporter->Show(FormatMessageId(TextId::GeneratedMessage, {settings.Get(TargetPath), settings.Get(TargetFile)}),
                   BoxIconInformation);
}

void InteractiveGenerator::Close()
{
    // Zeroing the handle lets Close be called again without closing the marker twice.
    if (mutexHandle) {
        platform::CloseInstanceMarker(mutexHandle);
        mutexHandle = 0;
    }
}

void InteractiveGenerator::ReportErrorFormatted(TextId messageId, const std::u16string& argument)
{
    if (reporter) reporter->ShowFormatted(messageId, argument, BoxIconError);
}

void InteractiveGenerator::ReportError(TextId messageId)
{
    if (reporter) reporter->ShowMessage(messageId, BoxIconError);
}

void InteractiveGenerator::ReportWarningFormatted(TextId messageId, const std::u16string& argument)
{
    if (!reporter) return;
    // Carries the same icon as an error; the prefix is what marks it as a warning.
    reporter->Show(LoadText(TextId::WarningPrefix) + FormatMessageId(messageId, {argument}), BoxIconError);
}

void InteractiveGenerator::ReportWarning(TextId messageId)
{
    if (reporter) reporter->Show(LoadText(TextId::WarningPrefix) + LoadText(messageId), BoxIconError);
}

} // namespace ui
