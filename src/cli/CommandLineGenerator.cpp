// The unattended run: parse the command line, fill the record, report into the run log.
#include "cli/CommandLineGenerator.h"

#include <utility>

#include "text/Texts.h"
#include "platform/ConsoleMessage.h"
#include "platform/FailureCause.h"
#include "settings/GenSettingsFile.h"

using text::FormatMessageId;
using text::LoadText;
using text::TextId;
using platform::ConsoleMessage;
using settings::DisplayName;
using settings::GenSettings;
using settings::GenSettingsFile;
using settings::IconPath;
using settings::SettingKey;
using settings::SettingsFileMissing;
using settings::SettingsFileNoRoot;
using settings::SettingsFileUnreadable;
using settings::SourceFile;
using settings::TargetFile;
using settings::TargetPath;
using settings::Version;
using generator::RunFailed;

namespace cli {

namespace {

// A wrong document version; the settings file never reports it, but the message exists.
constexpr int SettingsFileWrongVersion = -2;

} // namespace

// The empty folder passed on makes OpenRunLog fall back to the state folder.
CommandLineGenerator::CommandLineGenerator() : CommandLineGenerator(platform::Arguments(), {}) {}

// The builder gets a pointer to a member of this object, so the pointer holds only as long as the
// object lives.
CommandLineGenerator::CommandLineGenerator(std::vector<std::u16string> arguments, std::u16string programFolder)
    : arguments(std::move(arguments)), programFolder(std::move(programFolder))
{
    // Only a watching user is shown how far a long build has come; a log or a pipe gets nothing.
    if (progressLine.Enabled()) builder.progress = &progressLine;
}

// Log, system and single instance are settled first, then the whole command line, then the inputs.
// A command line that is refused therefore never touches the settings. Each failed step ends with
// RunFailed; otherwise the result is that of Validate.
int CommandLineGenerator::Init(const std::u16string&)
{
    OpenRunLog();  // without a log the run goes on; its messages are lost
    if (!CheckOs()) return RunFailed;
    if (!CheckSingleInstance()) return RunFailed;

    const int parsed = ParseArguments(arguments);
    // After -1 the table may hold only the switches before the bad word, so it is asked for
    // nothing but the refusal.
    if (parsed < 0) return RefuseCommandLine(switchTable.RefusalNote(), switchTable.RefusedWord());
    const std::u16string unknown =
        switchTable.FirstOutside({TextId::FileSwitch, TextId::TargetDirSwitch, TextId::InstallerSwitch,
                                  TextId::DisplaySwitch, TextId::VersionSwitch, TextId::IconSwitch,
                                  TextId::SettingsSwitch, TextId::ForceSwitch});
    // With no arguments at all, unknown is empty and the usage appears without a note on a word.
    // Otherwise unknown is the first foreign switch in sorted order, which need not be the first
    // one typed.
    if (parsed == 0 || !unknown.empty()) return RefuseCommandLine(TextId::UnknownSwitchNote, unknown);
    // A switch without a value is not refused: the console gets a note and the run goes on with an
    // empty value. The force switch is left out because its presence alone counts.
    for (const std::u16string& name : switchTable.WithoutValue())
        if (name != LoadText(TextId::ForceSwitch)) platform::EchoConsoleMessage(TextId::MissingValueNote, {name});
    if (HasSwitch(TextId::SettingsSwitch)) {
        // The file supplies all the inputs at once, so an input switch beside it would have no
        // effect; only force may go along.
        const std::u16string beside = switchTable.FirstOutside({TextId::SettingsSwitch, TextId::ForceSwitch});
        if (!beside.empty()) return RefuseCommandLine(TextId::BesideSettingsNote, beside);
        if (!LoadSettingsFile()) return RunFailed;
    } else {
        ApplySwitches();
    }
    // This must follow the loading, which replaces the settings as a whole and would wipe out a
    // flag set earlier. Without the switch, the value already in the settings stays.
    if (HasSwitch(TextId::ForceSwitch)) settings.force = true;
    return Validate();
}

// The error entry goes out first so that the notes follow it on the console. An empty word leaves
// out the first note. The result is fixed, so callers can return the call directly.
int CommandLineGenerator::RefuseCommandLine(TextId note, const std::u16string& word)
{
    ReportError(TextId::UsageMessage);
    // The log keeps the usage alone; a watching user is also told what was wrong and where to look.
    if (!word.empty()) platform::EchoConsoleMessage(note, {word});
    platform::EchoConsoleMessage(TextId::HelpPointerNote, {});
    return RunFailed;
}

bool CommandLineGenerator::OpenRunLog()
{
    return log.Open(programFolder.empty() ? platform::StateFolder() : programFolder);
}

int CommandLineGenerator::ParseArguments(const std::vector<std::u16string>& arguments)
{
    return switchTable.Parse(arguments);
}

bool CommandLineGenerator::HasOnlySwitches(std::initializer_list<TextId> switchIds) const
{
    return switchTable.HasOnly(switchIds);
}

bool CommandLineGenerator::HasSwitch(TextId switchId) const
{
    return switchTable.Has(switchId);
}

// Parse stores at most one value for a switch, so any index above 0 gives the fallback.
std::u16string CommandLineGenerator::SwitchValue(TextId switchId, std::size_t index,
                                                 const std::u16string& fallback) const
{
    return switchTable.Value(switchId, index, fallback);
}

void CommandLineGenerator::ApplySwitches()
{
    // Every field is written: an absent switch empties it and validation judges the rest.
    const std::pair<TextId, SettingKey> fields[] = {
        {TextId::FileSwitch, SourceFile},       {TextId::TargetDirSwitch, TargetPath},
        {TextId::InstallerSwitch, TargetFile},  {TextId::DisplaySwitch, DisplayName},
        {TextId::VersionSwitch, Version},       {TextId::IconSwitch, IconPath},
    };
    // An absent switch and one typed without a value both arrive here as empty text and cannot be
    // told apart afterwards.
    for (const auto& [switchId, key] : fields) settings.Set(key, SwitchValue(switchId, 0, u""), 0, false);
}

bool CommandLineGenerator::LoadSettingsFile()
{
    // Kept in the member before loading, because the error reports take the path from there.
    settingsFilePath = SwitchValue(TextId::SettingsSwitch, 0, u"");
    // Loading goes into a local object, so a failed load leaves the settings as they were.
    GenSettingsFile file;
    const int result = file.LoadFrom(settingsFilePath);
    if (result != 0) {
        ReportSettingsLoadError(result, file.loadFailure);
        return false;
    }
    settings = static_cast<const GenSettings&>(file);
    return true;
}

// A missing file has its cause looked up afresh, and the inner name hides the parameter there; an
// unreadable file or one without a root uses the cause handed in by the loader.
void CommandLineGenerator::ReportSettingsLoadError(int loadResult, const platform::MaybeCause& cause)
{
    switch (loadResult) {
    case SettingsFileMissing:
        ReportErrorFormatted(TextId::SettingsNotFoundMessage, settingsFilePath);
        // A name too long is not "missing": the system tells.
        if (const auto cause = platform::LookupFailure(settingsFilePath, false)) ReportCause(*cause);
        break;
    case SettingsFileUnreadable:
    case SettingsFileNoRoot:
        ReportErrorFormatted(TextId::SettingsSyntaxMessage, settingsFilePath);
        if (cause) ReportCause(*cause);
        break;
    case SettingsFileWrongVersion: ReportErrorFormatted(TextId::SettingsVersionMessage, settingsFilePath); break;
    default: break;
    }
}

void CommandLineGenerator::ReportSuccess()
{
    // Read now, so the entry names the folder and file that validation settled on.
    const std::u16string folder = settings.Get(TargetPath), file = settings.Get(TargetFile);
    log.Write(FormatMessageId(TextId::GeneratedMessage, {folder, file}),
              ConsoleMessage(u"", TextId::GeneratedMessage, {folder, file}));
}

// A handle of 0 means there is no marker to give back. Closing the log does nothing when none is
// open, so this also serves a run whose log could not be created.
void CommandLineGenerator::Close()
{
    if (mutexHandle != 0) platform::CloseInstanceMarker(mutexHandle);
    log.Close();
}

// The same id and argument are turned into text twice: the plain form goes into the file, the
// ConsoleMessage form onto standard error.
void CommandLineGenerator::ReportErrorFormatted(TextId messageId, const std::u16string& argument)
{
    log.Write(FormatMessageId(messageId, {argument}), ConsoleMessage(u"", messageId, {argument}));
}

void CommandLineGenerator::ReportError(TextId messageId)
{
    log.Write(LoadText(messageId), ConsoleMessage(u"", messageId, {}));
}

// The file gets the prefix joined to the text, while ConsoleMessage takes it as a separate
// argument; errors pass it empty.
void CommandLineGenerator::ReportWarningFormatted(TextId messageId, const std::u16string& argument)
{
    const std::u16string prefix = LoadText(TextId::WarningPrefix);
    log.Write(prefix + FormatMessageId(messageId, {argument}), ConsoleMessage(prefix, messageId, {argument}));
}

void CommandLineGenerator::ReportWarning(TextId messageId)
{
    const std::u16string prefix = LoadText(TextId::WarningPrefix);
    log.Write(prefix + LoadText(messageId), ConsoleMessage(prefix, messageId, {}));
}

// The cause goes to the console only and is tied to its entry by order alone, so it must be called
// right after the report it explains.
void CommandLineGenerator::ReportCause(const platform::FailureCause& cause)
{
    log.WriteCause(cause);
}

} // namespace cli
