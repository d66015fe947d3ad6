// Windows: the program's own folder stands in for the folder of a bare name.
#include "platform/BareNameFolder.h"

namespace platform {

std::u16string BareNameFolder(const std::u16string& programFolder)
{
    return programFolder;
}

} // namespace platform
