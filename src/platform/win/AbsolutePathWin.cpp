// Windows: the system's own resolution of a relative path (drive-relative forms included).
#include "platform/AbsolutePath.h"
#include "platform/Utf.h"

#include <windows.h>

#include <vector>

namespace platform {

std::u16string AbsolutePath(const std::u16string& path)
{
    if (path.empty()) return path;
    const std::wstring wide = ToWide(path);
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::vector<wchar_t> buffer(needed + 1);
    const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size()) return path;
    return FromWide(std::wstring(buffer.data(), length));
}

} // namespace platform
