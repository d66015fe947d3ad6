// POSIX: a rename is on the disk only once the folder that holds the new entry is flushed.
#include "platform/FileIo.h"
#include "platform/Utf.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool SyncFolder(const std::u16string& path)
{
    const int fd = open(path.empty() ? "." : PathToNative(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}

} // namespace platform
