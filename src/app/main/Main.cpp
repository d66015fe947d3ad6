// Entry point of the generator program.
#include "app/GeneratorApp.h"
#include "app/InformationSwitches.h"
#include "app/RunModeFactory.h"
#include "platform/Platform.h"

namespace {

// Constructed with the other global objects: its start-up check runs before main.
app::GeneratorApp theApp(app::CreateRunMode);

} // namespace

int main(int argc, char** argv)
{
    platform::SetArguments(argc, argv);
    int exitCode = 0;
    if (app::AnswerInformationSwitch(platform::Arguments(), exitCode)) return exitCode;
    platform::SweepDeadTempFolders();
    theApp.InitInstance();
    return theApp.ExitInstance();
}
