// The small text file that names a source file the stamper could not open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Windows: "c:\temp\resmx.log". POSIX: resmx.log in the folder "temp" beside the executable, since a
// fixed name in a folder every user can write to could be redirected by another user.
std::u16string DiagnosticLogPath();

// Creates or truncates the file and writes the pieces as 8-bit text (the ANSI code page on Windows,
// UTF-8 elsewhere), each handed to the system at once, unbuffered; false when the file cannot be created.
bool WriteNarrowText(const std::u16string& path, const std::vector<std::u16string>& pieces);

// The host's code for why opening `path` for reading just failed (Windows: GetLastError, so call it
// before anything else; POSIX: errno of a fresh look at the path). 2 is "not found" on both.
std::uint32_t OpenFailureCode(const std::u16string& path);

} // namespace platform
