// Files of our own, opened relative to a folder that is not a link.
#include "platform/posix/OwnedFile.h"

#include "platform/Platform.h"
#include "platform/Utf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Opens the folder first and then the name through that descriptor, so swapping the folder in
// between cannot redirect the open; the caller closes the result.
int OpenOwnedFile(const std::u16string& path)
{
    const std::u16string folder = RemoveFileSpec(path);
    if (path.empty() || path.back() == u'/') return -1;
    // "/a/b.log" gives folder "/a" and name "b.log"; a bare "b.log" is opened under ".".
    const std::u16string name = folder.empty() ? path : path.substr(path.find_last_of(u'/') + 1);
    const int directory =
        open(folder.empty() ? "." : PathToNative(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return -1;
    const int fd = openat(directory, PathToNative(name).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          0666);
    close(directory);
    if (fd < 0) return -1;
    struct stat info;
    // Asked of the descriptor, not the path, so the answer concerns the very file opened.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
        close(fd);
        return -1;
    }
    // Non-blocking mode was needed only for the open.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace platform
