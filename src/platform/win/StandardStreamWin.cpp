// Standard output and error of the console twin.
#include "platform/win/StandardStream.h"
#include "platform/Utf.h"

#include <windows.h>

#include <algorithm>

namespace platform {

namespace {

bool WriteConsoleText(HANDLE console, const std::u16string& text)
{
    // In pieces: older consoles refuse a single write much beyond 64 KiB.
    constexpr std::size_t Piece = 8192;
    for (std::size_t at = 0; at < text.size(); at += Piece) {
        const DWORD length = static_cast<DWORD>(std::min(Piece, text.size() - at));
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data() + at, length, &written, nullptr) || written != length) return false;
    }
    return true;
}

bool WriteBytes(HANDLE file, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &written, nullptr) ||
            written == 0)
            return false;
        at += written;
    }
    return true;
}

} // namespace

bool WriteStandardStream(StandardStream stream, const std::u16string& text)
{
    const HANDLE handle = GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    // A console starts the next line at its left edge by itself.
    if (GetConsoleMode(handle, &mode)) return WriteConsoleText(handle, text);
    std::u16string lines;
    lines.reserve(text.size() + text.size() / 32);
    for (const char16_t unit : text) {
        if (unit == u'\n') lines.push_back(u'\r');
        lines.push_back(unit);
    }
    return WriteBytes(handle, ToUtf8(lines));
}

} // namespace platform
