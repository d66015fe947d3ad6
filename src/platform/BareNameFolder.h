// Where a file given by name alone, with no folder, lies.
#pragma once

#include <string>

namespace platform {

// POSIX: the working folder, absolute, as a shell user means it (`programFolder` only when the
// working folder cannot be had). Windows: `programFolder`, where the program has always put them.
std::u16string BareNameFolder(const std::u16string& programFolder);

} // namespace platform
