// The interactive run mode: the main dialog for the inputs, message boxes for every report.
#pragma once

#include <memory>
#include <string>

#include "generator/InstallerGenerator.h"
#include "pe/ProgressSink.h"
#include "ui/MainDialogHost.h"
#include "ui/MessageBoxReporter.h"
#include "ui/UserInterface.h"

namespace ui {

class InteractiveGenerator : public generator::InstallerGenerator {
public:
    // The toolkit the program was linked with.
    InteractiveGenerator();
    explicit InteractiveGenerator(UserInterface& userInterface);

    int Init(const std::u16string& settingsFilePath) override;
    void ReportSuccess() override;
    void Close() override;
    void ReportErrorFormatted(text::TextId messageId, const std::u16string& argument) override;
    void ReportError(text::TextId messageId) override;
    void ReportWarningFormatted(text::TextId messageId, const std::u16string& argument) override;
    void ReportWarning(text::TextId messageId) override;
    // Also notes which problem refused the inputs, so that the dialog can lead the user to it.
    void ReportValidationCode(int code, const std::u16string& argument, bool asWarning,
                              const platform::MaybeCause& cause = std::nullopt) override;

    // Called by the dialog's Generate after it has read its controls: stores the six texts and
    // validates them; 1 lets the dialog close.
    virtual int AcceptDialogInput();

    std::unique_ptr<MessageBoxReporter> reporter;
    std::unique_ptr<MainDialogHost> dialogHost;
    // Shows how far a long build has come, where the toolkit has a window for it.
    std::unique_ptr<pe::ProgressSink> progressView;
    // The validation code of the last refusal, 0 after accepted inputs.
    int refusedCode = 0;

private:
    UserInterface& userInterface;
};

} // namespace ui
