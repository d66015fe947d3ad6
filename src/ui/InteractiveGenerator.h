// The interactive run mode: the main dialog for the inputs, message boxes for every report.
#pragma once

#include <memory>
#include <string>

#include "generator/InstallerGenerator.h"
#include "ui/MainDialogHost.h"
#include "ui/MessageBoxReporter.h"
#include "ui/UserInterface.h"

class InteractiveGenerator : public InstallerGenerator {
public:
    // The toolkit the program was linked with.
    InteractiveGenerator();
    explicit InteractiveGenerator(UserInterface& userInterface);

    int Init(const std::u16string& settingsFilePath) override;
    void ReportSuccess() override;
    void Close() override;
    void ReportErrorFormatted(int messageId, const std::u16string& argument) override;
    void ReportError(int messageId) override;
    void ReportWarningFormatted(int messageId, const std::u16string& argument) override;
    void ReportWarning(int messageId) override;

    // Called by the dialog's Generate after it has read its controls: stores the six texts and
    // validates them; 1 lets the dialog close.
    virtual int AcceptDialogInput();

    std::unique_ptr<MessageBoxReporter> reporter;
    std::unique_ptr<MainDialogHost> dialogHost;

private:
    UserInterface& userInterface;
};
