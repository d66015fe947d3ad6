// The run's private folder in the user's temporary folder (Windows).
#pragma once

#include <string>

namespace platform {

// The folder, with its trailing backslash, made on first use beside a lock file that this process
// holds open, unshared, until it ends; empty when none can be made.
std::u16string PrivateTempFolder();
// Removes the folder at the end of the run; ExitProcess runs no handlers of the C library.
void RemovePrivateTempFolder();

} // namespace platform
