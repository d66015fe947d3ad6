// Why the last system call of this thread failed, in the host's words.
#pragma once

#include <string>

namespace platform {

// The text of errno (POSIX) or GetLastError (Windows); call it right after the failed call,
// before anything else can change the code.
std::u16string LastErrorText();

} // namespace platform
