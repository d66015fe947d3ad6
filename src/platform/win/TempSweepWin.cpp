// Windows runs make no folder of their own in the user's temporary folder: nothing to sweep.
#include "platform/Platform.h"

namespace platform {

void SweepDeadTempFolders() {}

} // namespace platform
