// The application object: start-up check, choice of run mode, the fixed run and the exit code.
#pragma once

#include <cstddef>
#include <string>

#include "generator/InstallerGenerator.h"

namespace app {

// Makes the run-mode object: the unattended mode with arguments, else the dialog mode.
using RunModeFactory = generator::InstallerGenerator* (*)(bool withArguments);

// How a run ends: at once with exitCode, or (endAtOnce false) through the normal exit step.
struct RunOutcome {
    int exitCode;
    bool endAtOnce;
    bool operator==(const RunOutcome&) const = default;
};

class GeneratorApp {
public:
    // Runs the start-up check, which may end the process.
    explicit GeneratorApp(RunModeFactory createMode);
    GeneratorApp(const GeneratorApp&) = delete;
    GeneratorApp& operator=(const GeneratorApp&) = delete;

    // The whole run. Returns false when the run ends normally; every other end is at once.
    bool InitInstance();
    int ExitInstance();

    // GenSettings.xml in the executable's folder; empty when the executable's path cannot be had.
    static std::u16string GetSettingsFilePath();

    // The run for that argument count (program name included) and settings path.
    RunOutcome Run(std::size_t argumentCount, const std::u16string& settingsPath);

    // Owned and never destroyed: the process ends right after the object is closed.
    generator::InstallerGenerator* generator = nullptr;

private:
    RunModeFactory createMode;
};

} // namespace app
