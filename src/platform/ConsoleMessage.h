// A message of the program's own for a watching user: its own line ends kept, what it quotes escaped.
#pragma once

#include <initializer_list>
#include <string>

#include "text/TextId.h"

namespace platform {

// The message of that id with each argument's controls escaped (ControlEscape.h); the message's
// own line ends and tabs stay as they are.
std::u16string ConsoleMessage(const std::u16string& prefix, text::TextId id,
                              std::initializer_list<std::u16string> arguments);

// That message on the console only (POSIX standard error), never in the run log.
void EchoConsoleMessage(text::TextId id, std::initializer_list<std::u16string> arguments);

// A console line held back until the run log entry it explains has been shown (FlushConsoleLines).
void QueueConsoleLine(const std::u16string& line);
// Shows the held lines in the order they came, then forgets them.
void FlushConsoleLines();

} // namespace platform
