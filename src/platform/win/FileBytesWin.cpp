// Whole-file reads and writes over Windows file handles.
#include "platform/FileBytes.h"

#include "platform/Utf.h"

#include <windows.h>

#include <algorithm>

namespace platform {

// Writes or reads a whole file in one call, block by block. Writing replaces the former content
// and shares the file with nobody meanwhile; reading admits other readers only.
bool WriteFileBytes(const std::u16string& path, const std::string& bytes)
{
    if (path.empty()) return false;
    const HANDLE file = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        // Blocks of at most 1 MiB fit a DWORD: 2,500,000 bytes go out as 1,048,576, 1,048,576 and
        // 402,848.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD put = 0;
        // A success that wrote nothing counts as a failure, or the loop would not end.
        if (!WriteFile(file, bytes.data() + done, chunk, &put, nullptr) || put == 0) ok = false;
        done += put;
    }
    if (!CloseHandle(file)) ok = false;
    return ok;
}

bool ReadFileBytes(const std::u16string& path, std::string& bytes)
{
    if (path.empty()) return false;
    const HANDLE file = CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Cleared only after the open, so a failed open leaves the caller's string alone, while a
    // failed read leaves the part read so far.
    bytes.clear();
    bool ok = true;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return ok;
}

} // namespace platform
