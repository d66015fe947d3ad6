// Which class runs each mode. Each mode has its own function below, so the two can change apart.
#include "app/RunModeFactory.h"

#include "cli/CommandLineGenerator.h"
#include "ui/InteractiveGenerator.h"

using generator::InstallerGenerator;
using cli::CommandLineGenerator;
using ui::InteractiveGenerator;

namespace app {

namespace {

// Unattended runs: switches or a settings file, a run log, exit codes.
InstallerGenerator* CreateCommandLineMode()
{
    return new CommandLineGenerator();
}

// Dialog runs: message boxes and the configuration dialog.
InstallerGenerator* CreateInteractiveMode()
{
    return new InteractiveGenerator();
}

} // namespace

InstallerGenerator* CreateRunMode(bool withArguments)
{
    return withArguments ? CreateCommandLineMode() : CreateInteractiveMode();
}

} // namespace app
