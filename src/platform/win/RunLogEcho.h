// Whether the run log's entries also go to standard error. Only the console twin, which a
// console waits for, turns this on; the window program has no console to write to.
#pragma once

namespace platform {

// From now on EchoRunLogEntry writes each entry, escaped, as a line on standard error.
void EchoRunLogOnStandardError();

} // namespace platform
