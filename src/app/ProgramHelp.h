// The --help text the command-line programs share: usage, what the program does, the switches
// and the exit codes. Each host adds where its state lives.
#pragma once

#include <string>

namespace app {

// `program` is the name a user types; `alsoZero` ends the line of exit code 0 ("also ...").
std::string ProgramHelp(const std::string& program, const std::string& alsoZero);

} // namespace app
