// What both run modes share: one generation, validation, code-to-message tables and the start checks.
#include "generator/InstallerGenerator.h"

#include "text/Texts.h"
#include "generator/PackageLimit.h"
#include "generator/SettingsValidator.h"
#include "platform/AbsolutePath.h"
#include "platform/OsVersion.h"
#include "platform/RunLogFile.h"
#include "settings/GenSettingsFile.h"

using text::FormatMessageId;
using text::LoadText;
using text::TextId;
using settings::GenSettings;
using settings::GenSettingsFile;
using settings::IconPath;
using settings::SourceFile;
using settings::TargetFile;
using settings::TargetPath;

namespace generator {

namespace {

std::u16string Decimal(std::uint64_t value)
{
    // Decimal digits are plain ASCII, so widening each char by itself gives the right UTF-16 text.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

constexpr char16_t InstanceMarkerName[] = u"Global\\PIGeneratorMutex";

} // namespace

// Runs the builder on the current settings and turns its outcome into reports and one run code:
// RunFailed when no installer was made, RunWarned when it was made with downgraded failures, else
// RunGoOn. Prepare must succeed before Build, because it sets the folders and the stamper that
// Build works with.
int InstallerGenerator::Generate()
{
    platform::MaybeCause cause;
    if (!builder.Prepare(settings, &cause)) {
        // A cause comes only from the run's own folder, which could not be made in the temporary folder:
        // that folder is the one that cannot be written.
        if (cause) ReportBuildCode({TempWriteFailed, platform::RemoveFileSpec(cause->path), cause}, false);
        else ReportError(TextId::GenerateFailedMessage);
        return RunFailed;
    }
    BuildWarnings warnings;
    int result = RunGoOn;
    const BuildResult built = builder.Build(warnings);
    // Warnings are reported even when the build failed later on, and before that failure, so the
    // entries keep build order.
    for (const BuildResult& warning : warnings) {
        ReportBuildCode(warning, true);
        result = RunWarned;
    }
    // Checked after the warnings so that a failure overrides RunWarned: two warnings and a failed
    // package step give RunFailed.
    if (built.code != BuildOk) {
        ReportBuildCode(built, false);
        result = RunFailed;
    }
    return result;
}

// Writes a copy of the settings to the given path; the settings member is left untouched. An empty
// path means there is no usable place for the file.
int InstallerGenerator::SaveSettings(const std::u16string& path)
{
    // Stored with absolute paths, so the next run can use them from whatever folder it starts in;
    // this run's messages keep the paths as they were typed.
    GenSettings stored = settings;
    for (const int key : {SourceFile, TargetPath, IconPath}) stored.Set(key, platform::AbsolutePath(settings.Get(key)));
    GenSettingsFile file;
    file.AssignSettings(stored);
    // No path: the state folder cannot be used; the file it would hold and the folder's reason are told.
    const platform::MaybeCause unusable = path.empty() ? platform::StateFolderCause() : platform::MaybeCause();
    // With a path given, this is always empty and the save is tried. With an empty path and no
    // known cause, the save is tried as well, and its own failure is what gets told.
    if (unusable) {
        // The reason is either one of the program's own texts, loaded by its id, or the words the
        // system gave.
        const std::u16string reason = unusable->reasonText ? LoadText(*unusable->reasonText) : unusable->systemReason;
        platform::EchoRunLogEntry(FormatMessageId(
            TextId::SettingsNotSavedMessage, {platform::JoinPath(unusable->path, LoadText(TextId::SettingsFileName)), reason}));
        return RunFailed;
    }
    // SaveTo returns 0 for success; otherwise saveFailure supplies the reason for the message
    // below.
    if (file.SaveTo(path) == 0) return RunGoOn;
    // The installer is still made and the run log stays as it is; a watching user is told.
    platform::EchoRunLogEntry(FormatMessageId(TextId::SettingsNotSavedMessage, {path, file.saveFailure}));
    return RunFailed;
}

// Reports the downgraded findings first and the stopping one last, so RunFailed replaces RunWarned
// when both occur.
int InstallerGenerator::Validate()
{
    int result = RunGoOn;
    ValidationWarnings warnings;
    platform::MaybeCause cause;
    const int code = SettingsValidator::Check(settings, warnings, &cause);
    for (const auto& [warning, found] : warnings) {
        ReportValidationCode(warning, found.value, true, found.cause);
        result = RunWarned;
    }
    if (code != ValidationOk) {
        // The empty argument makes ReportValidationCode take the offending value from the settings
        // or limits itself; warnings bring their own value along.
        ReportValidationCode(code, std::u16string(), false, cause);
        result = RunFailed;
    }
    return result;
}

void InstallerGenerator::ReportCause(const platform::FailureCause&) {}

// Maps a validation code to a message and sends it out as warning or error. Messages with a
// placeholder get the argument, or the fallback chosen in the switch when the argument is empty.
void InstallerGenerator::ReportValidationCode(int code, const std::u16string& argument, bool asWarning,
                                              const platform::MaybeCause& cause)
{
    TextId message{};
    bool takesArgument = true;
    std::u16string fallback;
    switch (code) {
    case PackageMissing:
    case PackageExtensionWrong: message = TextId::PackageInvalidMessage; takesArgument = false; break;
    case IconExtensionWrong: message = TextId::IconInvalidMessage; takesArgument = false; break;
    case FileNameTooLong: message = TextId::FileNameTooLongMessage; fallback = LoadText(TextId::FileNameLimit); break;
    case FileNameCharacters:
        message = TextId::FileNameCharactersMessage;
        fallback = LoadText(TextId::RefusedFileNameCharacters);
        break;
    case VersionFormatWrong: message = TextId::VersionFormatMessage; takesArgument = false; break;
    case PackageNotFound: message = TextId::PackageNotFoundMessage; fallback = settings.Get(SourceFile); break;
    case TargetFolderNotFound:
        message = TextId::TargetFolderNotFoundMessage;
        fallback = settings.Get(TargetPath);
        break;
    case IconNotFound: message = TextId::IconNotFoundMessage; fallback = settings.Get(IconPath); break;
    case InstallerIsTemplate:
        message = TextId::InstallerIsTemplateMessage;
        fallback = platform::JoinPath(settings.Get(TargetPath), settings.Get(TargetFile));
        break;
    case DisplayNameTooLong:
        message = TextId::DisplayNameTooLongMessage;
        fallback = LoadText(TextId::DisplayNameLimit);
        break;
    // The size is measured again here because the code alone does not carry it; the detail text
    // takes path, size and limit, the last being 2130706432 bytes.
    case PackageTooLarge: {
        message = TextId::PackageTooLargeMessage;
        std::uint64_t size = 0;
        SettingsValidator::PackageSize(settings.Get(SourceFile), size);
        fallback = FormatMessageId(TextId::PackageSizeDetail,
                                   {settings.Get(SourceFile), Decimal(size), Decimal(LargestPackageSize)});
        break;
    }
    // A code without a message, ValidationOk included, is dropped silently, so a new code needs a
    // case here to be seen.
    default: return;
    }
    if (!takesArgument) {
        if (asWarning) ReportWarning(message);
        else ReportError(message);
    } else {
        const std::u16string& text = argument.empty() ? fallback : argument;
        if (asWarning) ReportWarningFormatted(message, text);
        else ReportErrorFormatted(message, text);
    }
    // Must come after the report above, since a cause is shown as belonging to the entry just
    // reported.
    if (cause) ReportCause(*cause);
}

// Unlike validation codes, each build result carries the text its message names, so no fallback is
// needed. Codes without a case, BuildOk among them, report nothing.
void InstallerGenerator::ReportBuildCode(const BuildResult& result, bool asWarning)
{
    TextId message{};
    switch (result.code) {
    // Both write failures share one message; the argument tells them apart by naming the temporary
    // or the target folder.
    case TempWriteFailed:
    case TargetWriteFailed: message = TextId::WriteFailedMessage; break;
    case TemplateNotFound:
    case TempCopyNotFound: message = TextId::FileNotFoundMessage; break;
    case EmbedPackageFailed: message = TextId::EmbedPackageFailedMessage; break;
    case EmbedPackageNameFailed: message = TextId::EmbedPackageNameFailedMessage; break;
    case EmbedDisplayNameFailed: message = TextId::EmbedDisplayNameFailedMessage; break;
    case EmbedVersionFailed: message = TextId::EmbedVersionFailedMessage; break;
    case EmbedIconFailed: message = TextId::EmbedIconFailedMessage; break;
    case IconSizesMissing: message = TextId::IconSizesMissingMessage; break;
    default: return;
    }
    if (asWarning) ReportWarningFormatted(message, result.argument);
    else ReportErrorFormatted(message, result.argument);
    if (result.cause) ReportCause(*result.cause);
}

int InstallerGenerator::CheckSingleInstance()
{
    // Holding the handle until Close is what marks this instance as running.
    bool alreadyRunning = false;
    // The handle is kept even when another instance is found, so Close has it to deal with on both
    // paths.
    mutexHandle = platform::CreateInstanceMarker(InstanceMarkerName, alreadyRunning);
    if (alreadyRunning) {
        ReportError(TextId::AlreadyRunningMessage);
        return RunStop;
    }
    return RunGoOn;
}

int InstallerGenerator::CheckOs()
{
    // Version 5.0 with service pack 4 is Windows 2000 SP4. The call goes through the virtual
    // method, so a derived mode can replace the version test without touching this check.
    if (IsWindowsVersionAtLeast(5, 0, 4)) return RunGoOn;
    ReportError(TextId::UnsupportedWindowsMessage);
    return RunStop;
}

bool InstallerGenerator::IsWindowsVersionAtLeast(int major, int minor, int servicePackMajor)
{
    return platform::IsWindowsVersionAtLeast(major, minor, servicePackMajor);
}

} // namespace generator
