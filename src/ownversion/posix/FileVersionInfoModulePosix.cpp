// The running program's version on hosts whose executables carry no version resource.
#include "ownversion/FileVersionInfo.h"

#include "platform/UserLanguage.h"
#include "formats/VersionInfoBuilder.h"
#include "ownversion/VersionInfoReading.h"

bool FileVersionInfo::ReadFromModule(ModuleHandle module)
{
    Reset();
    // Only the running program has a version record here; it is compiled in.
    if (module != nullptr) return false;
    FillFromVersionBuffer(*this, BuiltInVersionInfo(), platform::UserDefaultLanguage());
    return true;
}
