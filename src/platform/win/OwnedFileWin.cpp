// Files of our own, in a folder that is not a link, with no other name.
#include "platform/win/OwnedFile.h"

#include "platform/Platform.h"
#include "platform/Utf.h"

namespace platform {

HANDLE OpenOwnedFile(const std::u16string& path, DWORD share)
{
    const DWORD folder = GetFileAttributesW(ToWide(RemoveFileSpec(path)).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY) ||
        (folder & FILE_ATTRIBUTE_REPARSE_POINT))
        return INVALID_HANDLE_VALUE;
    // Opened without emptying: a file that is not ours must keep its bytes.
    const HANDLE file = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) || info.nNumberOfLinks != 1 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) || !SetEndOfFile(file)) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

} // namespace platform
