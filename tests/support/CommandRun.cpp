// Runs a shell command line for tests.
#include "support/CommandRun.h"

#ifndef _WIN32
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include "platform/Platform.h"
#include "platform/Utf.h"
#include "support/FileHelpers.h"

using platform::ToUtf8;

namespace testrun {

// Runs a command through popen and collects its output from the pipe, while its error output goes
// to a file in a new folder. That file is read only after pclose has waited for the command to
// end.
CommandRun RunCommand(const std::string& command)
{
    const std::string errFile = ToUtf8(platform::JoinPath(testfiles::NewFolder(u"run"), u"stderr.txt"));
    CommandRun run;
    FILE* pipe = popen((command + " 2>" + ShellQuoted(errFile)).c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, got);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the text, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace testrun
#endif
