// No Windows version on this host, so the early check always passes.
#include "app/StartupCheck.h"

namespace app {

void RunHostStartupCheck() {}

void InitHostControls() {}

} // namespace app
