// Windows texts of GetLastError values, and what a fresh look at a path says.
#include "platform/FailureCause.h"
#include "platform/Utf.h"

#include <windows.h>

namespace platform {

// Puts failures into words. SystemErrorText asks the system for its message and falls back to the
// bare number, while LookupFailure reads a path's attributes and returns nothing when the path is
// there and of the wanted kind.
std::u16string SystemErrorText(int systemError)
{
    wchar_t* text = nullptr;
    // The system allocates the text and stores its address in the pointer, hence LocalFree below.
    // Inserts are ignored because no arguments are supplied for them.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(systemError), 0, reinterpret_cast<LPWSTR>(&text),
                                        0, nullptr);
    std::wstring message = text ? std::wstring(text, length) : std::wstring();
    if (text) LocalFree(text);
    // "Access is denied.\r\n" becomes "Access is denied".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.'))
        message.pop_back();
    if (message.empty()) message = L"error " + std::to_wstring(static_cast<DWORD>(systemError));
    return FromWide(message);
}

MaybeCause LookupFailure(const std::u16string& path, bool folderWanted)
{
    const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return SystemFailure(path, static_cast<int>(GetLastError()));
    if (folderWanted && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return SystemFailure(path, ERROR_DIRECTORY);
    return std::nullopt;
}

} // namespace platform
