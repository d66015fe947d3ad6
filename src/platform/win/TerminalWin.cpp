// Standard error as a terminal (Windows): the program is a window program without a console, whose
// only output in unattended runs is the run log.
#include "platform/Terminal.h"

namespace platform {

bool StandardErrorIsTerminal() { return false; }
int StandardErrorColumns() { return 0; }
void WriteStandardError(const std::string&) {}

} // namespace platform
