// The version of a loaded module, read from the module's file.
#include "ownversion/FileVersionInfo.h"

#include "platform/ModulePath.h"

namespace ownversion {

bool FileVersionInfo::ReadFromModule(ModuleHandle module)
{
    const std::u16string path = platform::ModuleFileName(module);
    if (path.empty()) {
        Reset();
        return false;
    }
    return ReadFromFile(path);
}

} // namespace ownversion
