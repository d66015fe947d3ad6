// Validation of one generation's inputs: defaults, corrections and the downgrades of `force`.
#include "generator/SettingsValidator.h"

#include "text/AsciiText.h"
#include "text/Texts.h"
#include "generator/PackageLimit.h"
#include "platform/FailureCause.h"
#include "platform/FileMove.h"
#include "platform/Platform.h"

using text::EqualIgnoringAsciiCase;
using text::LoadText;
using text::LoadTextNumber;
using text::StrictDecimal;
using text::TextId;
using settings::DisplayName;
using settings::GenSettings;
using settings::SupportedLanguages;

namespace generator {

namespace {

// The path FileExists looks at: a bare name is taken in the current folder.
std::u16string ExistencePath(const std::u16string& path)
{
    // A path with a folder part goes through unchanged; a bare "app.pkg" becomes "./app.pkg" where
    // the separator is a slash.
    if (!platform::RemoveFileSpec(path).empty()) return path;
    return std::u16string(u".") + platform::PathSeparator + path;
}

} // namespace

int SettingsValidator::Check(GenSettings& record, ValidationWarnings& warnings, platform::MaybeCause* cause)
{
    // The temporary validator holds only a reference, so its defaults and corrections land in the
    // caller's record.
    return SettingsValidator(record).Check(warnings, cause);
}

int SettingsValidator::Check(ValidationWarnings& warnings, platform::MaybeCause* cause)
{
    // First, because the default folder, file name and display name are derived from sourceFile,
    // which this step also strips of its quotes. A nonzero code ends the run at once.
    if (const int code = CheckPackage(cause)) return code;
    ApplyDefaults();
    // Before any downgrade, so that with `force` this error comes without warnings.
    if (const int code = CheckDisplayNames()) return code;
    if (const int code = CheckExtensions(warnings)) return code;
    if (const int code = CheckFileName(warnings)) return code;
    if (const int code = CheckVersionFormat(warnings)) return code;
    if (const int code = CheckPaths(warnings, cause)) return code;
    // Last: only now are the folder and the name of the installer final.
    return CheckNotTemplate();
}

int SettingsValidator::CheckPackage(platform::MaybeCause* cause)
{
    if (settings.sourceFile.empty()) return PackageMissing;
    StripQuotes(settings.sourceFile);
    if (!HasExtension(settings.sourceFile, settings.packageExtension)) return PackageExtensionWrong;
    if (!FileExists(settings.sourceFile)) {
        // The cause is looked up on the same path that FileExists tested, so both answers concern
        // the same file.
        platform::Tell(cause, platform::LookupFailure(ExistencePath(settings.sourceFile), false));
        return PackageNotFound;
    }
    // Refused before any work: such an installer would be made and then not start.
    std::uint64_t size = 0;
    // A size that cannot be read does not stop the run, and a package of exactly
    // LargestPackageSize still passes.
    if (PackageSize(settings.sourceFile, size) && size > LargestPackageSize) return PackageTooLarge;
    return ValidationOk;
}

int SettingsValidator::CheckDisplayNames() const
{
    // Every language's name goes into a string-table block of a fixed size, beside the package's name.
    const std::size_t limit = static_cast<std::size_t>(LoadTextNumber(TextId::DisplayNameLimit));
    // An empty name has been filled from the package's stem by now, so a very long package name
    // can end here too, even with `force`.
    if (settings.displayName.size() > limit) return DisplayNameTooLong;
    for (const std::uint16_t language : SupportedLanguages)
        if (settings.Get(DisplayName, language).size() > limit) return DisplayNameTooLong;
    return ValidationOk;
}

int SettingsValidator::CheckNotTemplate() const
{
    // Compared as files, so that no spelling, link or "./" gets the template overwritten.
    const std::u16string installer = platform::JoinPath(settings.targetPath, settings.targetFile);
    return platform::IsSameFile(installer, TemplatePath()) ? InstallerIsTemplate : ValidationOk;
}

std::u16string SettingsValidator::TemplatePath() const
{
    return platform::JoinPath(settings.generatorFolder, LoadText(TextId::TemplateFileName));
}

bool SettingsValidator::PackageSize(const std::u16string& path, std::uint64_t& size)
{
    return platform::FileSize(ExistencePath(path), size);
}

// Runs after CheckPackage and before the other checks, so these defaults are tested like values
// the user gave. The target folder gets no flag to record that it was defaulted.
void SettingsValidator::ApplyDefaults()
{
    // The flags are only ever set: a later run keeps them even when the user has filled the field in since.
    if (settings.targetPath.empty()) DefaultTargetFolder();
    if (settings.targetFile.empty()) {
        settings.targetFileDefaulted = true;
        DefaultFileName();
    }
    if (settings.displayName.empty()) {
        settings.displayNameDefaulted = true;
        DefaultDisplayName();
    }
    if (settings.version.empty()) {
        settings.versionDefaulted = true;
        DefaultVersion();
    }
}

int SettingsValidator::CheckExtensions(ValidationWarnings& warnings)
{
    // Done before CheckFileName, so an extension added here counts towards the length limit.
    if (!HasExtension(settings.targetFile, settings.installerExtension)) AppendExtension();
    if (!settings.iconPath.empty() && !HasExtension(settings.iconPath, settings.iconExtension)) {
        if (!settings.force) return IconExtensionWrong;
        // The path is copied into the warning before the field is cleared. If the map already
        // holds this code, emplace keeps the older entry.
        warnings.emplace(IconExtensionWrong, ValidationWarning{settings.iconPath, {}});
        settings.iconPath.clear();
    }
    return ValidationOk;
}

int SettingsValidator::CheckFileName(ValidationWarnings& warnings)
{
    const std::size_t limit = static_cast<std::size_t>(LoadTextNumber(TextId::FileNameLimit));
    if (settings.targetFile.size() > limit) {
        if (!settings.force) return FileNameTooLong;
        warnings.emplace(FileNameTooLong, ValidationWarning{});
        DefaultFileName();
        return ValidationOk;  // the name made up here is not tested again
    }
    // Reached only when the length is within the limit, so one run adds at most one of the two
    // file name warnings. The search matches any single character of the loaded text, not the text
    // as a whole.
    if (settings.targetFile.find_first_of(LoadText(TextId::RefusedFileNameCharacters)) != std::u16string::npos) {
        if (!settings.force) return FileNameCharacters;
        warnings.emplace(FileNameCharacters, ValidationWarning{});
        DefaultFileName();
    }
    return ValidationOk;
}

int SettingsValidator::CheckVersionFormat(ValidationWarnings& warnings)
{
    // A version filled in by ApplyDefaults goes through this test; the one put in below under
    // `force` does not.
    if (IsValidVersion(settings.version)) return ValidationOk;
    if (!settings.force) return VersionFormatWrong;
    warnings.emplace(VersionFormatWrong, ValidationWarning{settings.version, {}});
    DefaultVersion();
    return ValidationOk;
}

int SettingsValidator::CheckPaths(ValidationWarnings& warnings, platform::MaybeCause* cause)
{
    // Stripped first, because the quotes would otherwise count as part of the folder's name, here
    // and when CheckNotTemplate joins the path.
    StripQuotes(settings.targetPath);
    if (!platform::IsDirectory(settings.targetPath)) {
        // Taken before DefaultTargetFolder replaces the path, so the cause belongs to the rejected
        // folder.
        platform::MaybeCause lookup = platform::LookupFailure(settings.targetPath, true);
        if (!settings.force) {
            platform::Tell(cause, lookup);
            return TargetFolderNotFound;
        }
        warnings.emplace(TargetFolderNotFound, ValidationWarning{settings.targetPath, lookup});
        DefaultTargetFolder();  // the replacement is not tested again
    }
    // Under `force`, CheckExtensions may already have cleared the path, so an icon dropped for its
    // extension gives no second warning here.
    if (!settings.iconPath.empty() && !FileExists(settings.iconPath)) {
        platform::MaybeCause lookup = platform::LookupFailure(ExistencePath(settings.iconPath), false);
        if (!settings.force) {
            platform::Tell(cause, lookup);
            return IconNotFound;
        }
        warnings.emplace(IconNotFound, ValidationWarning{settings.iconPath, lookup});
        settings.iconPath.clear();
    }
    return ValidationOk;
}

void SettingsValidator::StripQuotes(std::u16string& field)
{
    // Each end is tested by itself, so a quote without its partner goes too. A field holding a
    // single quote is empty after this line, hence the second empty test before back().
    if (!field.empty() && field.front() == u'"') field.erase(0, 1);
    if (!field.empty() && field.back() == u'"') field.pop_back();
}

bool SettingsValidator::HasExtension(const std::u16string& field, const std::u16string& extension)
{
    const std::size_t dot = field.rfind(u'.');
    // In "my.app.pkg" the last dot is at 6, so "pkg" is compared; `extension` therefore comes
    // without a dot.
    const std::u16string_view actual =
        dot == std::u16string::npos ? std::u16string_view(field) : std::u16string_view(field).substr(dot + 1);
    return EqualIgnoringAsciiCase(actual, extension);
}

bool SettingsValidator::FileExists(const std::u16string& path)
{
    return platform::PathExists(ExistencePath(path));
}

bool SettingsValidator::IsVersionNumber(const std::u16string& text)
{
    // 65535 is the largest 16-bit value, the room each part has in a Windows version resource.
    return StrictDecimal(text, 65535).has_value();
}

bool SettingsValidator::IsValidVersion(const std::u16string& text)
{
    std::size_t start = 0;
    for (int part = 0; part < 3; ++part) {
        const std::size_t dot = text.find(u'.', start);
        if (dot == std::u16string::npos || dot == start) return false;
        if (!IsVersionNumber(text.substr(start, dot - start))) return false;
        start = dot + 1;
    }
    return IsVersionNumber(text.substr(start));
}

void SettingsValidator::AppendExtension()
{
    settings.targetFile += u'.';
    settings.targetFile += settings.installerExtension;
}

std::u16string SettingsValidator::PackageStem() const
{
    // In "/in/My.App.pkg" the last separator is at 3 and the last dot at 10, so six characters
    // from 4 on give "My.App".
    const std::u16string& source = settings.sourceFile;
    const std::size_t separator = source.rfind(platform::PathSeparator);
    const std::size_t dot = source.rfind(u'.');
    if (dot == std::u16string::npos) return {};
    if (separator == std::u16string::npos) return source.substr(0, dot);
    // The dot belongs to a folder, as in "/a.b/app"; without this test the length below would wrap
    // around.
    if (dot < separator) return {};
    return source.substr(separator + 1, dot - separator - 1);
}

void SettingsValidator::DefaultTargetFolder()
{
    // A bare package name has no folder part, so the installer then goes to the generator's own
    // folder.
    settings.targetPath = platform::RemoveFileSpec(settings.sourceFile);
    if (settings.targetPath.empty()) settings.targetPath = settings.generatorFolder;
}

void SettingsValidator::DefaultFileName()
{
    settings.targetFile = PackageStem() + u"." + LoadText(TextId::InstallerExtension);
}

void SettingsValidator::DefaultDisplayName()
{
    settings.displayName = PackageStem();
}

void SettingsValidator::DefaultVersion()
{
    settings.version = LoadText(TextId::DefaultVersion);
}

} // namespace generator
