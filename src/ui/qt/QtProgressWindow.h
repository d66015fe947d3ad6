// A small window with the progress of a long build, in place of a blank screen between the
// dialog and the final box.
#pragma once

#include <memory>

#include "generator/ProgressDisplay.h"

class QProgressDialog;

namespace ui {

class QtProgressWindow final : public generator::ProgressDisplay {
public:
    QtProgressWindow();
    ~QtProgressWindow() override;

protected:
    void Show(const std::u16string& text, int percent) override;
    void Hide() override;
    void Step() override;

private:
    std::unique_ptr<QProgressDialog> window;
};

} // namespace ui
