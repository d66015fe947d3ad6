// Opening a file of our own for writing without writing through anything planted in its place (Windows).
#pragma once

#include <string>
#include <windows.h>

namespace platform {

// Opens (creating when missing) the file at `path` for writing with that share mode, emptied.
// Refused (INVALID_HANDLE_VALUE) without emptying anything: a folder that is a link (junction or
// symbolic link), and a file that is a link, not on a disk, or has another name (a hard link).
HANDLE OpenOwnedFile(const std::u16string& path, DWORD share);

} // namespace platform
