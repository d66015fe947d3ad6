// Windows: the system's text of GetLastError, without its closing line break.
#include "platform/SystemError.h"
#include "platform/Utf.h"

#include <windows.h>

#include <string>

namespace platform {

// Turns the calling thread's last error into text, or into its number when there is none.
std::u16string LastErrorText()
{
    // Taken first, since a later API call may overwrite it.
    const DWORD code = GetLastError();
    wchar_t buffer[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                  sizeof buffer / sizeof buffer[0], nullptr);
    while (length > 0 && (buffer[length - 1] == L'\n' || buffer[length - 1] == L'\r' || buffer[length - 1] == L' '))
        --length;
    // Zero means no message was found or only blanks remained; code 1234 gives "error 1234".
    if (length == 0) return FromUtf8("error " + std::to_string(code));
    return FromWide(std::wstring(buffer, length));
}

} // namespace platform
