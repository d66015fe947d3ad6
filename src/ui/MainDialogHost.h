// The generator's view of the main dialog: runs it and reads and writes its six texts.
#pragma once

#include <memory>
#include <string>

#include "ui/MainDialog.h"

class MainDialogHost {
public:
    explicit MainDialogHost(std::unique_ptr<DialogView> view);
    virtual ~MainDialogHost() = default;

    // True only when the dialog ended with the OK result (an accepted Generate).
    virtual bool Run(InteractiveGenerator* generator);                   // slot 0
    virtual void SetPackagePath(const std::u16string& text);             // slot 1
    virtual void SetTargetFolder(const std::u16string& text);            // slot 2
    virtual void SetInstallerFileName(const std::u16string& text);       // slot 3
    virtual void SetDisplayName(const std::u16string& text);             // slot 4
    virtual void SetVersion(const std::u16string& text);                 // slot 5
    virtual void SetIconPath(const std::u16string& text);                // slot 6
    virtual std::u16string GetPackagePath() const;                       // slot 7
    virtual std::u16string GetTargetFolder() const;                      // slot 8
    virtual std::u16string GetInstallerFileName() const;                 // slot 9
    virtual std::u16string GetDisplayName() const;                       // slot 10
    virtual std::u16string GetVersion() const;                           // slot 11
    virtual std::u16string GetIconPath() const;                          // slot 12

    MainDialog dialog;
};
