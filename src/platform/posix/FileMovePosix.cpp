// A rename(2) within one file system; EXDEV and every other failure leave the copy to the caller.
#include "platform/FileMove.h"

#include <cstdio>

#include "platform/Utf.h"

namespace platform {

bool MoveOverIfSameVolume(const std::u16string& from, const std::u16string& to)
{
    return std::rename(ToUtf8(from).c_str(), ToUtf8(to).c_str()) == 0;
}

} // namespace platform
