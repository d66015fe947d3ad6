// POSIX run log file: no share modes here, so an exclusive lock stands in for them.
#include "platform/RunLogFile.h"
#include "platform/Utf.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

RunLogHandle CreateRunLogFile(const std::u16string& path)
{
    // No O_TRUNC: a second run must not empty the log of a first run that still holds it.
    // O_NONBLOCK keeps a planted FIFO from hanging the run; O_NOFOLLOW refuses a planted link.
    const int fd = open(PathToNative(path).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ftruncate(fd, 0) != 0) {
        close(fd);
        return 0;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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
    const std::string line = PathToNative(text) + "\n";   // a path in the text comes back byte for byte
    ssize_t written;
    do {
        written = write(STDERR_FILENO, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
}

} // namespace platform
