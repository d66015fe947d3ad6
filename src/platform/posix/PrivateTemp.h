// The run's private temporary folder, whose lock file tells other runs that the run is alive.
#pragma once

#include <string>

#include "platform/FailureCause.h"

namespace platform {

// The folder (mode 0700) under TMPDIR or /tmp, made on first use with a lock file beside it that this
// process holds until it ends; both are removed at exit. Empty, with `cause` where one is known,
// when none can be made.
const std::string& PrivateTempFolder(MaybeCause* cause = nullptr);

// On SIGINT, SIGTERM and SIGHUP: removes the private folder, its lock file and the half-written
// file noted as pending, then ends the process with exit code 1.
void RemoveRunOnStopSignals();

} // namespace platform
