// Standard error as a terminal (POSIX).
#include "platform/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

// Asks about standard error and writes to it by its descriptor, without stdio buffering.
bool StandardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

int StandardErrorColumns()
{
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void WriteStandardError(const std::string& bytes)
{
    std::size_t at = 0;
    // write may take only part of the bytes, so the loop resumes at the first unwritten one.
    while (at < bytes.size()) {
        const ssize_t written = write(STDERR_FILENO, bytes.data() + at, bytes.size() - at);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        at += static_cast<std::size_t>(written);
    }
}

} // namespace platform
