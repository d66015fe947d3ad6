// Text on the standard streams of a console program (the console twin): what a console shows
// whatever its code page, or UTF-8 bytes where the stream is a file or a pipe.
#pragma once

#include <string>

namespace platform {

enum class StandardStream { Output, Error };

// A console gets the UTF-16 text itself (WriteConsoleW); anything else UTF-8 with each line end as
// CR LF, an unpaired surrogate as U+FFFD. False when the stream is missing or a write fell short.
bool WriteStandardStream(StandardStream stream, const std::u16string& text);

} // namespace platform
