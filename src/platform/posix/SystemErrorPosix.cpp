// POSIX: the C library's text of errno.
#include "platform/SystemError.h"
#include "platform/Utf.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::u16string LastErrorText()
{
    const int code = errno;
    return FromUtf8(std::strerror(code));
}

} // namespace platform
