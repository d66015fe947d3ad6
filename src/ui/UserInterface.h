// The dialog toolkit of the program: Win32, Qt (loaded from its module on Linux), or none.
#pragma once

#include <memory>

#include "pe/ProgressSink.h"
#include "ui/DialogView.h"
#include "ui/MessageBoxSink.h"

namespace ui {

class UserInterface {
public:
    // Readies the toolkit; false, after one line on standard error, when no window can be shown.
    virtual bool Open() = 0;
    virtual std::unique_ptr<DialogView> CreateDialogView() = 0;
    virtual std::unique_ptr<MessageBoxSink> CreateMessageBoxSink() = 0;
    // A window that shows how far a long build has come; none where the toolkit keeps to the busy pointer.
    virtual std::unique_ptr<pe::ProgressSink> CreateProgressView() { return nullptr; }

protected:
    ~UserInterface() = default;
};

// Defined once by the toolkit that the build picked (src/ui/win, the loader of the Qt module in
// src/ui/module, or the headless fallback).
UserInterface& LinkedUserInterface();

} // namespace ui
