// The main dialog's behaviour: the six exchanged texts, Generate, Cancel and the browse buttons.
#pragma once

#include <memory>
#include <string>

#include "text/TextId.h"
#include "ui/DialogView.h"

class InteractiveGenerator;

class MainDialog : public DialogCommands {
public:
    explicit MainDialog(std::unique_ptr<DialogView> view);
    virtual ~MainDialog() = default;
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    // Runs the dialog modally; dialog::ResultOk only after an accepted Generate.
    int DoModal();

    void OnInitDialog() override;
    void OnCommand(int controlId) override;

    // Copies the six texts into their edit controls, or (saving) the controls into the texts.
    void DoDataExchange(bool saving);

    InteractiveGenerator* generator = nullptr;

    std::u16string packagePath;
    std::u16string targetFolder;
    std::u16string installerFileName;
    std::u16string displayName;
    std::u16string iconPath;
    std::u16string version;

private:
    void OnOk();
    void BrowseForFile(int editId, TextId descriptionText, TextId extensionText);
    void BrowseForFolder();

    std::unique_ptr<DialogView> view;
};

// The file-chooser filter for a description and an extension text: "qpk Files (*.qpk)|*.qpk||".
std::u16string BuildFileFilter(TextId descriptionText, TextId extensionText);
// The edit control of the field a validation code refuses; 0 when the code names none.
int RefusedControl(int validationCode);
