// What both run modes share: one generation, validation, code-to-message tables and the start checks.
#include "generator/InstallerGenerator.h"

#include "text/Texts.h"
#include "generator/PackageLimit.h"
#include "generator/SettingsValidator.h"
#include "platform/AbsolutePath.h"
#include "platform/OsVersion.h"
#include "platform/RunLogFile.h"
#include "settings/GenSettingsFile.h"

namespace {

constexpr int GenerateFailedMessage = 601;
constexpr int SettingsNotSavedMessage = 630;
constexpr int AlreadyRunningMessage = 617;
constexpr int UnsupportedWindowsMessage = 618;
constexpr int FileNameLimitText = 524;
constexpr int RefusedCharactersText = 525;
constexpr int DisplayNameLimitText = 540;
constexpr int PackageSizeText = 643;

std::u16string Decimal(std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

constexpr char16_t InstanceMarkerName[] = u"Global\\PIGeneratorMutex";

} // namespace

int InstallerGenerator::Generate()
{
    if (!builder.Prepare(settings)) {
        ReportError(GenerateFailedMessage);
        return -1;
    }
    BuildWarnings warnings;
    int result = 1;
    const int code = builder.Build(warnings);
    for (const int warning : warnings) {
        ReportBuildCode(warning, true);
        result = -2;
    }
    if (code != BuildOk) {
        ReportBuildCode(code, false);
        result = -1;
    }
    return result;
}

int InstallerGenerator::SaveSettings(const std::u16string& path)
{
    // Stored with absolute paths, so the next run can use them from whatever folder it starts in;
    // this run's messages keep the paths as they were typed.
    GenSettings stored = settings;
    for (const int key : {SourceFile, TargetPath, IconPath}) stored.Set(key, platform::AbsolutePath(settings.Get(key)));
    GenSettingsFile file;
    file.AssignSettings(stored);
    if (file.SaveTo(path) == 0) return 1;
    // The installer is still made and the run log stays as it is; a watching user is told.
    platform::EchoRunLogEntry(FormatMessageId(SettingsNotSavedMessage, {path, file.saveFailure}));
    return -1;
}

int InstallerGenerator::Validate()
{
    int result = 1;
    ValidationWarnings warnings;
    const int code = SettingsValidator::Check(settings, warnings);
    for (const auto& [warning, text] : warnings) {
        ReportValidationCode(warning, text, true);
        result = -2;
    }
    if (code != ValidationOk) {
        ReportValidationCode(code, std::u16string(), false);
        result = -1;
    }
    return result;
}

void InstallerGenerator::ReportValidationCode(int code, const std::u16string& argument, bool asWarning)
{
    int message = 0;
    bool takesArgument = true;
    std::u16string fallback;
    switch (code) {
    case PackageMissing:
    case PackageExtensionWrong: message = 603; takesArgument = false; break;
    case IconExtensionWrong: message = 606; takesArgument = false; break;
    case FileNameTooLong: message = 620; fallback = LoadText(FileNameLimitText); break;
    case FileNameCharacters: message = 621; fallback = LoadText(RefusedCharactersText); break;
    case VersionFormatWrong: message = 610; takesArgument = false; break;
    case PackageNotFound: message = 605; fallback = settings.Get(SourceFile); break;
    case TargetFolderNotFound: message = 609; fallback = settings.Get(TargetPath); break;
    case IconNotFound: message = 607; fallback = settings.Get(IconPath); break;
    case InstallerIsTemplate:
        message = 640;
        fallback = platform::JoinPath(settings.Get(TargetPath), settings.Get(TargetFile));
        break;
    case DisplayNameTooLong: message = 641; fallback = LoadText(DisplayNameLimitText); break;
    case PackageTooLarge: {
        message = 642;
        std::uint64_t size = 0;
        SettingsValidator::PackageSize(settings.Get(SourceFile), size);
        fallback = FormatMessageId(PackageSizeText, {settings.Get(SourceFile), Decimal(size), Decimal(LargestPackageSize)});
        break;
    }
    default: return;
    }
    if (!takesArgument) {
        if (asWarning) ReportWarning(message);
        else ReportError(message);
        return;
    }
    const std::u16string& text = argument.empty() ? fallback : argument;
    if (asWarning) ReportWarningFormatted(message, text);
    else ReportErrorFormatted(message, text);
}

void InstallerGenerator::ReportBuildCode(int code, bool asWarning)
{
    int message = 0;
    std::u16string argument;
    switch (code) {
    case TempWriteFailed: message = 608; argument = builder.tempFolder; break;
    case TargetWriteFailed: message = 608; argument = builder.targetFolder; break;
    case TemplateNotFound: message = 619; argument = builder.templatePath; break;
    case TempCopyNotFound: message = 619; argument = builder.tempCopyPath; break;
    case EmbedPackageFailed: message = 611; argument = builder.templatePath; break;
    case EmbedPackageNameFailed: message = 612; argument = builder.templatePath; break;
    case EmbedDisplayNameFailed: message = 613; argument = builder.templatePath; break;
    case EmbedVersionFailed: message = 614; argument = builder.templatePath; break;
    case EmbedIconFailed: message = 615; argument = builder.templatePath; break;
    case IconSizesMissing: message = 616; argument = settings.Get(IconPath); break;
    default: return;
    }
    if (asWarning) ReportWarningFormatted(message, argument);
    else ReportErrorFormatted(message, argument);
}

int InstallerGenerator::CheckSingleInstance()
{
    // Holding the handle until Close is what marks this instance as running.
    bool alreadyRunning = false;
    mutexHandle = platform::CreateInstanceMarker(InstanceMarkerName, alreadyRunning);
    if (alreadyRunning) {
        ReportError(AlreadyRunningMessage);
        return 0;
    }
    return 1;
}

int InstallerGenerator::CheckOs()
{
    if (IsWindowsVersionAtLeast(5, 0, 4)) return 1;
    ReportError(UnsupportedWindowsMessage);
    return 0;
}

bool InstallerGenerator::IsWindowsVersionAtLeast(int major, int minor, int servicePackMajor)
{
    return platform::IsWindowsVersionAtLeast(major, minor, servicePackMajor);
}
