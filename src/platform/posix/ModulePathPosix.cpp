// Module file names: only the running program is known.
#include "platform/ModulePath.h"

#include "platform/Platform.h"

namespace platform {

std::u16string ModuleFileName(void* module)
{
    return module == nullptr ? ExecutablePath() : std::u16string();
}

} // namespace platform
