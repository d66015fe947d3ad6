// What the run-mode operations answer: Init, Generate, Validate, SaveSettings and the start checks.
#pragma once

namespace generator {

enum RunCode : int {
    RunGoOn = 1,        // inputs accepted, installer generated, settings written, check passed
    RunStop = 0,        // stop quietly: the dialog closed without generating, or a check failed and said why
    RunFailed = -1,     // failed, already reported; any other value counts the same
    RunWarned = -2,     // as RunGoOn, with warnings reported
};

} // namespace generator
