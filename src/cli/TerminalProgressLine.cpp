// One line on the terminal, redrawn in place by a carriage return.
#include "cli/TerminalProgressLine.h"

#include "platform/Terminal.h"
#include "platform/Utf.h"

using platform::ToUtf8;

namespace cli {

TerminalProgressLine::TerminalProgressLine() : enabled(platform::StandardErrorIsTerminal()) {}

void TerminalProgressLine::Show(const std::u16string& text, int)
{
    if (!enabled) return;
    std::u16string line = text;
    // A line that wraps could not be drawn over again; the last column stays free for the cursor.
    const int columns = platform::StandardErrorColumns();
    if (columns > 1 && line.size() >= static_cast<std::size_t>(columns)) line.resize(static_cast<std::size_t>(columns) - 1);
    // Spaces cover what a longer earlier line left, on any terminal, without control sequences.
    const std::size_t width = line.size();
    if (width < drawnWidth) line.append(drawnWidth - width, u' ');
    std::string drawn = "\r";  // appended rather than prepended: GCC 12 warns falsely on "\r" + string
    drawn += ToUtf8(line);
    platform::WriteStandardError(drawn);
    drawnWidth = width > drawnWidth ? width : drawnWidth;
}

void TerminalProgressLine::Hide()
{
    if (!enabled || drawnWidth == 0) return;
    std::string blank(drawnWidth + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    platform::WriteStandardError(blank);
    drawnWidth = 0;
}

} // namespace cli
