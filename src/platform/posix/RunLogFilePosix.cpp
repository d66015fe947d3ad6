// POSIX run log file: no share modes here, so an exclusive lock stands in for them.
#include "platform/RunLogFile.h"
#include "platform/ControlEscape.h"
#include "platform/Utf.h"
#include "platform/posix/OwnedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

RunLogHandle CreateRunLogFile(const std::u16string& path)
{
    // No O_TRUNC: a second run must not empty the log of a first run that still holds it.
    const int fd = OpenOwnedFile(path);
    if (fd < 0) return 0;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0) {
        close(fd);
        return 0;
    }
    return fd + 1;  // 0 stays "no file" even for descriptor 0
}

bool WriteRunLogFile(RunLogHandle handle, const std::string& bytes)
{
    if (handle <= 0) return false;
    ssize_t written;
    do {
        written = write(static_cast<int>(handle - 1), bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(bytes.size());
}

void CloseRunLogFile(RunLogHandle handle)
{
    if (handle > 0) close(static_cast<int>(handle - 1));
}

void EchoRunLogEntry(const std::u16string& text)
{
    // Escaped, so that a path cannot forge a line of its own or steer the terminal.
    EchoConsoleText(EscapeControls(text));
}

void EchoConsoleText(const std::u16string& text)
{
    // A byte of a path that is not UTF-8 comes back as it was.
    // Once nobody reads standard error, the copies stop; the run and its log go on.
    static bool readerGone = false;
    if (readerGone) return;
    const std::string line = PathToNative(text) + "\n";
    ssize_t written;
    do {
        written = write(STDERR_FILENO, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0 && errno == EPIPE) readerGone = true;
}

} // namespace platform
