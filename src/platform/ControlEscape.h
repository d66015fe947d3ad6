// Texts shown on a terminal: control characters made visible instead of acted on.
#pragma once

#include <string>

namespace platform {

// Line feed and carriage return as \n and \r; every other C0 control, DEL and the C1 controls
// (which some terminals take as the start of an escape sequence) as \xHH or \uHHHH, and so a byte
// 0x80 to 0x9F of a path that is not UTF-8 (held as U+DC80 to U+DC9F). Tab stays, as it can neither
// end a line nor move the cursor back. The bidirectional controls (U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069) and U+2028, U+2029 come out as \uHHHH as well.
std::u16string EscapeControls(const std::u16string& text);

} // namespace platform
