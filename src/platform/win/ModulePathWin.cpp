// Module file names from the loader.
#include "platform/ModulePath.h"

#include "platform/Utf.h"

#include <windows.h>

namespace platform {

std::u16string ModuleFileName(void* module)
{
    // Grows past MAX_PATH instead of reading a cut name.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(static_cast<HMODULE>(module), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return FromWide(buffer.substr(0, length));
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform
