// No system-wide pointer to change on POSIX desktops.
#include "platform/BusyPointer.h"

namespace platform {

void ShowBusyPointer() {}

void RestoreNormalPointer() {}

} // namespace platform
