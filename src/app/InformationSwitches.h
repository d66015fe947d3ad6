// The switches that only ask about the program (--help, --version), on hosts whose command
// lines have them. They are answered before the run starts: no log, no lock, no settings file.
#pragma once

#include <string>
#include <vector>

namespace app {

// True when the arguments (program name first) are one such switch alone and it was answered;
// exitCode is then the process's exit code. False leaves the run to the chosen mode.
bool AnswerInformationSwitch(const std::vector<std::u16string>& arguments, int& exitCode);

} // namespace app
