// Texts shown on a terminal: control characters made visible instead of acted on.
#pragma once

#include <string>

namespace platform {

// Line feed and carriage return as \n and \r; every other C0 control, DEL and the C1 controls
// (which some terminals take as the start of an escape sequence) as \xHH or \uHHHH, and so a byte
// 0x80 to 0x9F of a path that is not UTF-8 (held as U+DC80 to U+DC9F). Tab stays, as it can neither
// end a line nor move the cursor back.
std::u16string EscapeControls(const std::u16string& text);

} // namespace platform
