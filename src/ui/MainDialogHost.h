// The generator's view of the main dialog: runs it and reads and writes its six texts.
#pragma once

#include <memory>
#include <string>

#include "ui/MainDialog.h"

namespace ui {

class MainDialogHost {
public:
    explicit MainDialogHost(std::unique_ptr<DialogView> view);
    virtual ~MainDialogHost() = default;

    // True only when the dialog ended with the OK result (an accepted Generate).
    virtual bool Run(InteractiveGenerator* generator);
    virtual void SetPackagePath(const std::u16string& text);
    virtual void SetTargetFolder(const std::u16string& text);
    virtual void SetInstallerFileName(const std::u16string& text);
    virtual void SetDisplayName(const std::u16string& text);
    virtual void SetVersion(const std::u16string& text);
    virtual void SetIconPath(const std::u16string& text);
    virtual std::u16string GetPackagePath() const;
    virtual std::u16string GetTargetFolder() const;
    virtual std::u16string GetInstallerFileName() const;
    virtual std::u16string GetDisplayName() const;
    virtual std::u16string GetVersion() const;
    virtual std::u16string GetIconPath() const;

    MainDialog dialog;
};

} // namespace ui
