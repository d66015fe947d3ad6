// The stamper's diagnostic file in the "temp" folder of the program's state.
#include "platform/DiagnosticLog.h"

#include "text/Texts.h"
#include "platform/Platform.h"
#include "platform/Utf.h"
#include "platform/posix/OwnedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Places the log in the state folder, replaces its content and turns a failed open into an errno
// value. An empty path means there is no state folder; the other two functions accept it and
// answer false and ENOENT.
std::u16string DiagnosticLogPath()
{
    const std::u16string folder = StateFolder();
    if (folder.empty()) return {};
    return JoinPath(JoinPath(folder, LoadText(TextId::TempFolderName)), u"resmx.log");
}

bool WriteNarrowText(const std::u16string& path, const std::vector<std::u16string>& pieces)
{
    if (path.empty()) return false;
    const int fd = OpenOwnedFile(path);
    if (fd < 0) return false;
    // Emptied through the descriptor, so that a shorter text leaves no tail of an older one.
    if (ftruncate(fd, 0) != 0) {
        close(fd);
        return false;
    }
    bool ok = true;
    for (const std::u16string& piece : pieces) {
        const std::string text = PathToNative(piece);   // the pieces name a path, byte for byte
        std::size_t done = 0;
        // write may take only part of the text, so done carries on from there; after a failure the
        // remaining pieces are skipped.
        while (ok && done < text.size()) {
            const ssize_t put = write(fd, text.data() + done, text.size() - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) ok = false;
            else done += static_cast<std::size_t>(put);
        }
    }
    // close comes first in the expression, so the descriptor is released even when a write failed.
    return close(fd) == 0 && ok;
}

std::uint32_t OpenFailureCode(const std::u16string& path)
{
    struct stat info;
    if (path.empty()) return ENOENT;
    if (stat(PathToNative(path).c_str(), &info) != 0) return static_cast<std::uint32_t>(errno);
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    // Opening again finds what stat does not show, such as a missing read permission.
    const int fd = open(PathToNative(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return static_cast<std::uint32_t>(errno);
    close(fd);
    // The file opens now, so the earlier cause is unknown; EIO keeps the result nonzero.
    return EIO;
}

} // namespace platform
