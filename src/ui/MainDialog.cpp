// The main dialog's behaviour, independent of the toolkit that draws it.
#include "ui/MainDialog.h"

#include "text/Texts.h"
#include "generator/SettingsValidator.h"
#include "ui/InteractiveGenerator.h"
#include "ui/MainDialogLayout.h"

using text::FormatMessageId;
using text::LoadText;
using text::TextId;
using generator::DisplayNameTooLong;
using generator::FileNameCharacters;
using generator::FileNameTooLong;
using generator::IconExtensionWrong;
using generator::IconNotFound;
using generator::InstallerIsTemplate;
using generator::PackageExtensionWrong;
using generator::PackageMissing;
using generator::PackageNotFound;
using generator::PackageTooLarge;
using generator::RunGoOn;
using generator::TargetFolderNotFound;
using generator::VersionFormatWrong;

namespace ui {

std::u16string BuildFileFilter(TextId descriptionText, TextId extensionText)
{
    const std::u16string extension = LoadText(extensionText);
    return FormatMessageId(TextId::FileFilterFormat, {LoadText(descriptionText), extension, extension});
}

MainDialog::MainDialog(std::unique_ptr<DialogView> view) : view(std::move(view)) {}

int MainDialog::DoModal()
{
    return view ? view->RunModal(*this) : ui::ResultCancel;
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
        std::u16string& text;
    };
    const Binding bindings[] = {
        {ui::PackageEdit, packagePath},   {ui::TargetEdit, targetFolder},
        {ui::FileNameEdit, installerFileName}, {ui::DisplayNameEdit, displayName},
        {ui::IconEdit, iconPath},         {ui::VersionEdit, version},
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
    case ui::GenerateButton: OnOk(); break;
    case ui::CancelButton: view->EndDialog(ui::ResultCancel); break;
    case ui::PackageBrowse:
        BrowseForFile(ui::PackageEdit, TextId::PackageFilesName, TextId::PackageExtension);
        break;
    case ui::TargetBrowse: BrowseForFolder(); break;
    case ui::IconBrowse:
        BrowseForFile(ui::IconEdit, TextId::IconFilesName, TextId::IconExtension);
        break;
    default: break;
    }
}

void MainDialog::OnOk()
{
    DoDataExchange(true);
    if (!generator) return;
    // The generator has shown the reason in a box when it refuses; the entries stay as typed.
    if (generator->AcceptDialogInput() == RunGoOn) {
        view->EndDialog(ui::ResultOk);
        return;
    }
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
    const std::u16string chosen = view->BrowseForFolder(view->GetControlText(ui::TargetEdit));
    if (!chosen.empty()) view->SetControlText(ui::TargetEdit, chosen);
}

int RefusedControl(int validationCode)
{
    switch (validationCode) {
    case PackageMissing:
    case PackageExtensionWrong:
    case PackageNotFound:
    case PackageTooLarge: return ui::PackageEdit;
    case TargetFolderNotFound: return ui::TargetEdit;
    case FileNameTooLong:
    case FileNameCharacters:
    case InstallerIsTemplate: return ui::FileNameEdit;
    case DisplayNameTooLong: return ui::DisplayNameEdit;
    case VersionFormatWrong: return ui::VersionEdit;
    case IconExtensionWrong:
    case IconNotFound: return ui::IconEdit;
    default: return 0;
    }
}

} // namespace ui
