// The one place that knows which class runs each mode.
#pragma once

#include "generator/InstallerGenerator.h"

InstallerGenerator* CreateRunMode(bool withArguments);
