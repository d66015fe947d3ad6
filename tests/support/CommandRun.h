// Runs a shell command line for tests and keeps what it printed.
#pragma once

#include <string>

namespace testrun {

struct CommandRun {
    int exitCode = -1;   // -1 when the command could not be started or did not exit
    std::string out, err;
};

// POSIX only: the command runs through the shell; its stdout is read, its stderr kept in a file.
CommandRun RunCommand(const std::string& command);

// The text in single quotes for the shell.
std::string ShellQuoted(const std::string& text);

} // namespace testrun
