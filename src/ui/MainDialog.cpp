// The main dialog's behaviour, independent of the toolkit that draws it.
#include "ui/MainDialog.h"

#include "text/Texts.h"
#include "generator/SettingsValidator.h"
#include "ui/InteractiveGenerator.h"
#include "ui/MainDialogLayout.h"

// Carries the six texts between the dialog's fields and its edit controls and turns button presses
// into actions. The view calls OnInitDialog once the controls exist, which fills them from the
// fields, and then OnCommand for the buttons. Generate copies the controls back, has the generator
// judge them and ends the dialog only when they are accepted. Cancel copies nothing, and the
// browse buttons write to a control alone, so a chosen path reaches its field with the next
// Generate.
std::u16string BuildFileFilter(TextId descriptionText, TextId extensionText)
{
    const std::u16string extension = LoadText(extensionText);
    return FormatMessageId(TextId::FileFilterFormat, {LoadText(descriptionText), extension, extension});
}

MainDialog::MainDialog(std::unique_ptr<DialogView> view) : view(std::move(view)) {}

int MainDialog::DoModal()
{
    // Without a view there is nothing to show, and the caller gets the same answer as from a
    // cancelled dialog.
    return view ? view->RunModal(*this) : dialog::ResultCancel;
}

void MainDialog::OnInitDialog()
{
    DoDataExchange(false);
}

void MainDialog::DoDataExchange(bool saving)
{
    // Plain text both ways: no trimming, length limit or check; Validate judges the values.
    struct Binding {
        int control;
        // Refers to the dialog's own field, so that one table serves both directions and a further
        // text needs only one more row.
        std::u16string& text;
    };
    const Binding bindings[] = {
        {dialog::PackageEdit, packagePath},   {dialog::TargetEdit, targetFolder},
        {dialog::FileNameEdit, installerFileName}, {dialog::DisplayNameEdit, displayName},
        {dialog::IconEdit, iconPath},         {dialog::VersionEdit, version},
    };
    for (const Binding& binding : bindings) {
        if (saving)
            binding.text = view->GetControlText(binding.control);
        else
            view->SetControlText(binding.control, binding.text);
    }
}

void MainDialog::OnCommand(int controlId)
{
    switch (controlId) {
    case dialog::GenerateButton: OnOk(); break;
    case dialog::CancelButton: view->EndDialog(dialog::ResultCancel); break;
    case dialog::PackageBrowse:
        BrowseForFile(dialog::PackageEdit, TextId::PackageFilesName, TextId::PackageExtension);
        break;
    case dialog::TargetBrowse: BrowseForFolder(); break;
    case dialog::IconBrowse:
        BrowseForFile(dialog::IconEdit, TextId::IconFilesName, TextId::IconExtension);
        break;
    default: break;
    }
}

void MainDialog::OnOk()
{
    DoDataExchange(true);
    // With no generator set, the fields are filled but the dialog stays open.
    if (!generator) return;
    // The generator has shown the reason in a box when it refuses; the entries stay as typed.
    if (generator->AcceptDialogInput() == RunGoOn) {
        view->EndDialog(dialog::ResultOk);
        return;
    }
    // The code is read only after AcceptDialogInput has reset it and noted any refusal. A code
    // tied to no field gives 0, and the focus stays where it is.
    if (const int control = RefusedControl(generator->refusedCode)) view->FocusControl(control);
}

void MainDialog::BrowseForFile(int editId, TextId descriptionText, TextId extensionText)
{
    const std::u16string chosen = view->BrowseForFile(BuildFileFilter(descriptionText, extensionText),
                                                      LoadText(extensionText), view->GetControlText(editId));
    if (!chosen.empty()) view->SetControlText(editId, chosen);
}

void MainDialog::BrowseForFolder()
{
    const std::u16string chosen = view->BrowseForFolder(view->GetControlText(dialog::TargetEdit));
    if (!chosen.empty()) view->SetControlText(dialog::TargetEdit, chosen);
}

int RefusedControl(int validationCode)
{
    // IconNotFound, for instance, gives dialog::IconEdit, which OnOk then focuses. A code without
    // a case here moves no focus.
    switch (validationCode) {
    case PackageMissing:
    case PackageExtensionWrong:
    case PackageNotFound:
    case PackageTooLarge: return dialog::PackageEdit;
    case TargetFolderNotFound: return dialog::TargetEdit;
    case FileNameTooLong:
    case FileNameCharacters:
    case InstallerIsTemplate: return dialog::FileNameEdit;
    case DisplayNameTooLong: return dialog::DisplayNameEdit;
    case VersionFormatWrong: return dialog::VersionEdit;
    case IconExtensionWrong:
    case IconNotFound: return dialog::IconEdit;
    default: return 0;
    }
}
