// Windows: renames are made with MOVEFILE_WRITE_THROUGH, so there is nothing left to flush.
#include "platform/FileIo.h"

namespace platform {

bool SyncFolder(const std::u16string&) { return true; }

} // namespace platform
