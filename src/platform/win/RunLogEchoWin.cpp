// The run log's entries on standard error, once the console twin asks for them.
#include "platform/RunLogFile.h"
#include "platform/ControlEscape.h"
#include "platform/win/RunLogEcho.h"
#include "platform/win/StandardStream.h"

namespace platform {

namespace {

bool& EchoOn()
{
    static bool on = false;
    return on;
}

} // namespace

void EchoRunLogOnStandardError()
{
    EchoOn() = true;
}

void EchoRunLogEntry(const std::u16string& text)
{
    // Escaped, so that a path cannot forge a line of its own or steer the console.
    if (EchoOn()) WriteStandardStream(StandardStream::Error, EscapeControls(text) + u"\n");
}

} // namespace platform
