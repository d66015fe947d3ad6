// No Windows version on this host, so the early check always passes.
#include "app/StartupCheck.h"

void RunHostStartupCheck() {}

void InitHostControls() {}
