// A rename(2) within one file system; EXDEV and every other failure leave the copy to the caller.
#include "platform/FileMove.h"

#include <cstdio>
#include <sys/stat.h>

#include "platform/Utf.h"

namespace platform {

bool MoveOverIfSameVolume(const std::u16string& from, const std::u16string& to)
{
    return std::rename(ToUtf8(from).c_str(), ToUtf8(to).c_str()) == 0;
}

bool IsSameFile(const std::u16string& first, const std::u16string& second)
{
    struct stat a, b;
    return stat(ToUtf8(first).c_str(), &a) == 0 && stat(ToUtf8(second).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace platform
