// Whole-file reads and writes over POSIX descriptors.
#include "platform/FileBytes.h"

#include "platform/Utf.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Moves a whole file between disk and a string, repeating write and read until all bytes are
// through and retrying calls that a signal interrupted. Writing empties the target first, so a
// failure midway leaves a partial file.
bool WriteFileBytes(const std::u16string& path, const std::string& bytes)
{
    if (path.empty()) return false;
    const int file = open(ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t put = write(file, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as failure; otherwise the loop could spin forever.
        if (put <= 0) ok = false;
        else done += static_cast<std::size_t>(put);
    }
    // Some file systems report a failed write only at close.
    if (close(file) != 0) ok = false;
    return ok;
}

bool ReadFileBytes(const std::u16string& path, std::string& bytes)
{
    if (path.empty()) return false;
    const int file = open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    struct stat info;
    bool ok = fstat(file, &info) == 0 && S_ISREG(info.st_mode);
    // A failed open leaves the caller's string untouched; a later read error leaves the part read
    // so far.
    bytes.clear();
    char buffer[65536];
    while (ok) {
        const ssize_t got = read(file, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(file);
    return ok;
}

} // namespace platform
