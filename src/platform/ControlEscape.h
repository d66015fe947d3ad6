// Texts shown on a terminal: control characters made visible instead of acted on.
#pragma once

#include <string>

namespace platform {

// Line feed and carriage return as \n and \r; every other C0 control, DEL and the C1 controls
// (which some terminals take as the start of an escape sequence) as \xHH or \uHHHH. Tab stays, as
// it can neither end a line nor move the cursor back.
std::u16string EscapeControls(const std::u16string& text);

} // namespace platform
