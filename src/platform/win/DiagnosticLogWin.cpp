// The stamper's diagnostic file at its fixed Windows place.
#include "platform/DiagnosticLog.h"

#include "platform/Utf.h"
#include "platform/win/OwnedFile.h"

#include <windows.h>

namespace platform {

// Writes text pieces to a file in the system's ANSI code page and reports why an open failed.
// WriteNarrowText gets its handle from OpenOwnedFile already emptied, so each successful open
// replaces the former content.
std::u16string DiagnosticLogPath()
{
    return u"c:\\temp\\resmx.log";
}

bool WriteNarrowText(const std::u16string& path, const std::vector<std::u16string>& pieces)
{
    const HANDLE file = OpenOwnedFile(path, 0);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (const std::u16string& piece : pieces) {
        const std::wstring wide = ToWide(piece);
        std::string text;
        if (!wide.empty()) {
            // The first call only measures and the second fills the string. The length is passed
            // in, so no terminating null is added.
            const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                                  nullptr, nullptr);
            text.resize(bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
            if (bytes > 0)
                WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes,
                                    nullptr, nullptr);
        }
        DWORD written = 0;
        // A failed piece spoils the result, but the pieces after it are still written.
        if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written != text.size())
            ok = false;
    }
    return CloseHandle(file) && ok;
}

std::uint32_t OpenFailureCode(const std::u16string& path)
{
    const DWORD code = GetLastError();
    if (code == 0 && path.empty()) return ERROR_FILE_NOT_FOUND;
    return code;
}

} // namespace platform
