// The one place that knows which class runs each mode.
#pragma once

#include "generator/InstallerGenerator.h"

namespace app {

generator::InstallerGenerator* CreateRunMode(bool withArguments);

} // namespace app
