// Entry point of the console twin, Packwright.com: the window program's unattended run in a
// console program, which cmd, PowerShell and CI jobs wait for and take the exit code of, with
// every run-log entry also on standard error. cmd and PowerShell find it before Packwright.exe.
#include "app/GeneratorApp.h"
#include "app/RunModeFactory.h"
#include "app/win/ConsoleTwin.h"
#include "platform/Platform.h"
#include "platform/win/RunLogEcho.h"

namespace {

// Constructed with the other global objects: its start-up check runs before main.
app::GeneratorApp theApp(app::CreateRunMode);

} // namespace

int main()
{
    int exitCode = 0;
    if (app::AnswerConsoleCommandLine(platform::Arguments(), exitCode)) return exitCode;
    platform::EchoRunLogOnStandardError();
    platform::SweepDeadTempFolders();
    theApp.InitInstance();
    return theApp.ExitInstance();
}
