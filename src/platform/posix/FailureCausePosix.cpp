// POSIX texts of errno values, and what a fresh stat says about a path.
#include "platform/FailureCause.h"
#include "platform/Utf.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

std::u16string SystemErrorText(int systemError)
{
    return FromUtf8(std::strerror(systemError));
}

MaybeCause LookupFailure(const std::u16string& path, bool folderWanted)
{
    struct stat info;
    if (path.empty()) return SystemFailure(path, ENOENT);
    if (stat(PathToNative(path).c_str(), &info) != 0) return SystemFailure(path, errno);
    if (folderWanted && !S_ISDIR(info.st_mode)) return SystemFailure(path, ENOTDIR);
    return std::nullopt;
}

} // namespace platform
