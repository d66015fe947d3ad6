// Messages for the console, formatted with their arguments made harmless.
#include "platform/ConsoleMessage.h"

#include <mutex>
#include <vector>

#include "text/Texts.h"
#include "platform/ControlEscape.h"
#include "platform/RunLogFile.h"

namespace platform {

std::u16string ConsoleMessage(const std::u16string& prefix, text::TextId id,
                              std::initializer_list<std::u16string> arguments)
{
    // FormatText takes a list; at most three arguments are ever given to a message.
    std::vector<std::u16string> escaped;
    for (const std::u16string& argument : arguments) escaped.push_back(EscapeControls(argument));
    escaped.resize(3);
    return prefix + text::FormatMessageId(id, {escaped[0], escaped[1], escaped[2]});
}

void EchoConsoleMessage(text::TextId id, std::initializer_list<std::u16string> arguments)
{
    EchoConsoleText(ConsoleMessage(u"", id, arguments));
}

namespace {

std::mutex heldMutex;
std::vector<std::u16string> held;

} // namespace

void QueueConsoleLine(const std::u16string& line)
{
    const std::lock_guard<std::mutex> lock(heldMutex);
    held.push_back(line);
}

void FlushConsoleLines()
{
    std::vector<std::u16string> lines;
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        lines.swap(held);
    }
    for (const std::u16string& line : lines) EchoConsoleText(line);
}

} // namespace platform
