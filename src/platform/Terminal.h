// Standard error as a terminal a user watches, for output that only makes sense there.
#pragma once

#include <string>

namespace platform {

// True when standard error is a terminal. Windows: false; the program has no console there.
bool StandardErrorIsTerminal();
// The terminal's width in columns, 0 when unknown.
int StandardErrorColumns();
// The bytes as they are, in one go as far as the host allows; failures are ignored.
void WriteStandardError(const std::string& bytes);

} // namespace platform
