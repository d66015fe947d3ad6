// A rename(2) within one file system; EXDEV and every other failure leave the copy to the caller.
#include "platform/FileMove.h"

#include <cstdio>
#include <sys/stat.h>

#include "platform/FileIo.h"
#include "platform/Platform.h"
#include "platform/Utf.h"

namespace platform {

bool MoveOverIfSameVolume(const std::u16string& from, const std::u16string& to)
{
    // A file it replaces is only gone once the new bytes are on the disk, else a crash could leave
    // an empty file where the old one was. The sync waits for the rename to be possible at all.
    struct stat source, folder, existing;
    const std::u16string toFolder = RemoveFileSpec(to);
    if (stat(PathToNative(from).c_str(), &source) != 0 || stat(PathToNative(toFolder.empty() ? u"." : toFolder).c_str(), &folder) != 0 ||
        source.st_dev != folder.st_dev)
        return false;
    const bool replaces = stat(PathToNative(to).c_str(), &existing) == 0;
    return (!replaces || SyncFile(from)) && std::rename(PathToNative(from).c_str(), PathToNative(to).c_str()) == 0;
}

bool IsSameFile(const std::u16string& first, const std::u16string& second)
{
    struct stat a, b;
    return stat(PathToNative(first).c_str(), &a) == 0 && stat(PathToNative(second).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace platform
