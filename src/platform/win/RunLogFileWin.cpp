// Windows run log file: shared for reading only, so a second run cannot open it for writing.
#include "platform/RunLogFile.h"
#include "platform/Utf.h"
#include "platform/win/OwnedFile.h"

#include <windows.h>

namespace platform {

RunLogHandle CreateRunLogFile(const std::u16string& path)
{
    const HANDLE file = OpenOwnedFile(path, FILE_SHARE_READ);
    if (file == INVALID_HANDLE_VALUE) return 0;
    return reinterpret_cast<RunLogHandle>(file);
}

bool WriteRunLogFile(RunLogHandle handle, const std::string& bytes)
{
    if (handle == 0) return false;
    DWORD written = 0;
    return WriteFile(reinterpret_cast<HANDLE>(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) != FALSE &&
           written == bytes.size();
}

void CloseRunLogFile(RunLogHandle handle)
{
    if (handle != 0) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

} // namespace platform
