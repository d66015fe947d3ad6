// The application object.
#include "app/GeneratorApp.h"

#include "app/StartupCheck.h"
#include "text/Texts.h"
#include "platform/Platform.h"

GeneratorApp::GeneratorApp(RunModeFactory factory) : createMode(factory)
{
    // Runs while the global object is constructed, so nothing here may depend on main having
    // started. The factory is only stored; the mode object is made later, in Run.
    RunHostStartupCheck();
}

bool GeneratorApp::InitInstance()
{
    InitHostControls();
    const RunOutcome outcome = Run(platform::Arguments().size(), GetSettingsFilePath());
    // Ending here skips ExitInstance, so codes 1 and 2 reach the system only this way. Returning
    // false leads main to ExitInstance and its 0.
    if (outcome.endAtOnce) platform::EndProcess(outcome.exitCode);
    return false;
}

int GeneratorApp::ExitInstance()
{
    return 0;
}

std::u16string GeneratorApp::GetSettingsFilePath()
{
    const std::u16string folder = platform::StateFolder();
    if (folder.empty()) return {};
    return platform::JoinPath(folder, LoadText(TextId::SettingsFileName));
}

RunOutcome GeneratorApp::Run(std::size_t argumentCount, const std::u16string& settingsPath)
{
    // The unattended mode reads the argument vector itself; the dialog starts from the last settings.
    const bool withArguments = argumentCount >= 2;
    const std::u16string initArgument =
        (!withArguments && platform::PathExists(settingsPath)) ? settingsPath : std::u16string();
    generator = createMode ? createMode(withArguments) : nullptr;
    if (!generator) return {1, true};

    bool warned = false;
    // RunStop ends with 0 although nothing is generated, while an unlisted value counts as
    // failure. From here on, each way out closes the generator first.
    switch (generator->Init(initArgument)) {
    case RunGoOn: break;
    case RunWarned: warned = true; break;
    case RunStop: generator->Close(); return {0, true};
    default: generator->Close(); return {1, true};
    }

    generator->SaveSettings(settingsPath);  // written before every build; a failure is not reported

    const int generated = generator->Generate();
    if (generated == RunFailed) {
        generator->Close();
        return {1, true};
    }
    generator->ReportSuccess();
    generator->Close();
    // A warning from Init still gives 2 when Generate itself reports none.
    if (generated == RunWarned || warned) return {2, true};
    return {0, false};
}
