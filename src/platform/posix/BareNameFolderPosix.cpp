// POSIX: a bare name is relative to the working folder.
#include "platform/BareNameFolder.h"
#include "platform/AbsolutePath.h"

namespace platform {

std::u16string BareNameFolder(const std::u16string& programFolder)
{
    const std::u16string folder = AbsolutePath(u".");
    return folder == u"." ? programFolder : folder;
}

} // namespace platform
