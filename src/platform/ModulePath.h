// The file a loaded module was loaded from.
#pragma once

#include <string>

namespace platform {

// Null stands for the running program. Empty when the name cannot be had (POSIX: for any other module).
std::u16string ModuleFileName(void* module);

} // namespace platform
