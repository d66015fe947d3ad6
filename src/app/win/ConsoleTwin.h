// What the console twin (Packwright.com) answers itself before a run: a console waits for it,
// so it hands a start without arguments over to the window program and answers --help and
// --version on standard output. Every other command line is the window program's run.
#pragma once

#include <string>
#include <vector>

namespace app {

// True when the arguments (program name first) were answered here; exitCode is then the process's
// exit code: 0, or 1 when the window program could not be started or the output not written.
bool AnswerConsoleCommandLine(const std::vector<std::u16string>& arguments, int& exitCode);

} // namespace app
