// The unattended run: parse the command line, fill the record, report into the run log.
#include "cli/CommandLineGenerator.h"

#include <utility>

#include "text/Texts.h"
#include "settings/GenSettingsFile.h"

namespace {

enum SwitchId : int {
    FileSwitch = 801,
    TargetDirSwitch = 802,
    InstallerSwitch = 803,
    DisplaySwitch = 804,
    VersionSwitch = 805,
    IconSwitch = 806,
    SettingsSwitch = 807,
    ForceSwitch = 811,
};

constexpr int UsageMessage = 800;
constexpr int SettingsMissingMessage = 808;
constexpr int SettingsSyntaxMessage = 809;
constexpr int SettingsVersionMessage = 810;
constexpr int SuccessMessage = 602;
constexpr int WarningPrefix = 622;

// A wrong document version; the settings file never reports it, but the message exists.
constexpr int SettingsFileWrongVersion = -2;

} // namespace

CommandLineGenerator::CommandLineGenerator() : CommandLineGenerator(platform::Arguments(), {}) {}

CommandLineGenerator::CommandLineGenerator(std::vector<std::u16string> arguments, std::u16string programFolder)
    : arguments(std::move(arguments)), programFolder(std::move(programFolder))
{
    // Only a watching user is shown how far a long build has come; a log or a pipe gets nothing.
    if (progressLine.Enabled()) builder.progress = &progressLine;
}

int CommandLineGenerator::Init(const std::u16string&)
{
    OpenRunLog();  // without a log the run goes on; its messages are lost
    if (!CheckOs()) return RunFailed;
    if (!CheckSingleInstance()) return RunFailed;

    if (ParseArguments(arguments) <= 0 ||
        !HasOnlySwitches({FileSwitch, TargetDirSwitch, InstallerSwitch, DisplaySwitch, VersionSwitch, IconSwitch,
                          SettingsSwitch, ForceSwitch})) {
        ReportError(UsageMessage);
        return RunFailed;
    }
    if (HasSwitch(SettingsSwitch)) {
        if (!HasOnlySwitches({SettingsSwitch, ForceSwitch})) {
            ReportError(UsageMessage);
            return RunFailed;
        }
        if (!LoadSettingsFile()) return RunFailed;
    } else {
        ApplySwitches();
    }
    if (HasSwitch(ForceSwitch)) settings.force = true;
    return Validate();
}

bool CommandLineGenerator::OpenRunLog()
{
    return log.Open(programFolder.empty() ? platform::StateFolder() : programFolder);
}

int CommandLineGenerator::ParseArguments(const std::vector<std::u16string>& arguments)
{
    return switchTable.Parse(arguments);
}

bool CommandLineGenerator::HasOnlySwitches(std::initializer_list<int> switchIds) const
{
    return switchTable.HasOnly(switchIds);
}

bool CommandLineGenerator::HasSwitch(int switchId) const
{
    return switchTable.Has(switchId);
}

std::u16string CommandLineGenerator::SwitchValue(int switchId, std::size_t index,
                                                 const std::u16string& fallback) const
{
    return switchTable.Value(switchId, index, fallback);
}

void CommandLineGenerator::ApplySwitches()
{
    // Every field is written: an absent switch empties it and validation judges the rest.
    const std::pair<int, SettingKey> fields[] = {
        {FileSwitch, SourceFile},       {TargetDirSwitch, TargetPath}, {InstallerSwitch, TargetFile},
        {DisplaySwitch, DisplayName},   {VersionSwitch, Version},      {IconSwitch, IconPath},
    };
    for (const auto& [switchId, key] : fields) settings.Set(key, SwitchValue(switchId, 0, u""), 0, false);
}

bool CommandLineGenerator::LoadSettingsFile()
{
    settingsFilePath = SwitchValue(SettingsSwitch, 0, u"");
    GenSettingsFile file;
    const int result = file.LoadFrom(settingsFilePath);
    if (result != 0) {
        ReportSettingsLoadError(result, file.loadFailure);
        return false;
    }
    settings = static_cast<const GenSettings&>(file);
    return true;
}

void CommandLineGenerator::ReportSettingsLoadError(int loadResult, const platform::MaybeCause& cause)
{
    switch (loadResult) {
    case SettingsFileMissing:
        ReportErrorFormatted(SettingsMissingMessage, settingsFilePath);
        // A name too long is not "missing": the system tells.
        if (const auto cause = platform::LookupFailure(settingsFilePath, false)) ReportCause(*cause);
        break;
    case SettingsFileUnreadable:
    case SettingsFileNoRoot:
        ReportErrorFormatted(SettingsSyntaxMessage, settingsFilePath);
        if (cause) ReportCause(*cause);
        break;
    case SettingsFileWrongVersion: ReportErrorFormatted(SettingsVersionMessage, settingsFilePath); break;
    default: break;
    }
}

void CommandLineGenerator::ReportSuccess()
{
    // Read now, so the entry names the folder and file that validation settled on.
    log.Write(FormatMessageId(SuccessMessage, {settings.Get(TargetPath), settings.Get(TargetFile)}));
}

void CommandLineGenerator::Close()
{
    if (mutexHandle != 0) platform::CloseInstanceMarker(mutexHandle);
    log.Close();
}

void CommandLineGenerator::ReportErrorFormatted(int messageId, const std::u16string& argument)
{
    log.Write(FormatMessageId(messageId, {argument}));
}

void CommandLineGenerator::ReportError(int messageId)
{
    log.Write(LoadText(messageId));
}

void CommandLineGenerator::ReportWarningFormatted(int messageId, const std::u16string& argument)
{
    log.Write(LoadText(WarningPrefix) + FormatMessageId(messageId, {argument}));
}

void CommandLineGenerator::ReportWarning(int messageId)
{
    log.Write(LoadText(WarningPrefix) + LoadText(messageId));
}

void CommandLineGenerator::ReportCause(const platform::FailureCause& cause)
{
    log.WriteCause(cause);
}
