// Windows keeps the copy: the installer must carry the access rights of its target folder.
#include "platform/FileMove.h"

namespace platform {

bool MoveOverIfSameVolume(const std::u16string&, const std::u16string&)
{
    return false;
}

} // namespace platform
