// The progress of a long unattended build as one line on a terminal, redrawn in place and erased
// at the end. Never part of the run log.
#pragma once

#include <cstddef>
#include <string>

#include "generator/ProgressDisplay.h"

namespace cli {

class TerminalProgressLine final : public generator::ProgressDisplay {
public:
    // Whether standard error is a terminal is settled here, once: only then is anything drawn.
    TerminalProgressLine();
    bool Enabled() const { return enabled; }

protected:
    void Show(const std::u16string& text, int percent) override;
    void Hide() override;

private:
    bool enabled = false;
    std::size_t drawnWidth = 0;
};

} // namespace cli
