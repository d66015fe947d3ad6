// Builds one installer: template copy, embedded resources, copy into the target folder.
#include "generator/InstallerBuilder.h"

#include "text/Texts.h"
#include "platform/BusyPointer.h"
#include "platform/FailureCause.h"
#include "platform/FileIo.h"
#include "platform/FileMove.h"
#include "platform/Platform.h"
#include "pe/ProgressSink.h"
#include "resources/ResourceStamper.h"

namespace {

// Results of the single Embed steps.
constexpr int EmbedStepOk = 0;
constexpr int EmbedStepFailed = -1;
constexpr int EmbedIconSizesMissing = -2;

// The resource names the installer is stamped with are numbers of the program's texts.
std::uint32_t ResourceId(TextId textId)
{
    return static_cast<std::uint32_t>(LoadTextNumber(textId));
}

// The text after the last separator, all of it when there is none.
std::u16string FileNameOf(const std::u16string& path)
{
    const auto separator = path.find_last_of(platform::PathSeparator);
    return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

} // namespace

InstallerBuilder::InstallerBuilder() = default;

InstallerBuilder::~InstallerBuilder()
{
    DestroyStamper(stamper);
}

bool InstallerBuilder::Prepare(const GenSettings& record)
{
    // Each step starts with no cause on record, so a failure is never blamed on an earlier one.
    platform::ClearFailure();
    const std::u16string executable = platform::ExecutablePath();
    if (executable.empty()) return false;
    appFolder = platform::RemoveFileSpec(executable);
    tempFolder = platform::TempFolder();
    if (tempFolder.empty()) return false;
    settings = record;
    // Paths of an earlier build must not name this one in messages.
    targetFolder.clear();
    templatePath.clear();
    // tempFolder already ends in a separator; the doubled one is harmless to every file function.
    tempCopyPath = tempFolder + platform::PathSeparator + settings.Get(TargetFile);
    DestroyStamper(stamper);
    // Only the finished copy must reach the disk, once, before it replaces the installer; when it
    // is to be moved over one, its bytes go to the disk while they are written. A new installer is
    // never synced, so starting its writeback early would only slow the build.
    const bool replaces = platform::PathExists(platform::JoinPath(settings.Get(TargetPath), settings.Get(TargetFile)));
    const bool staged = replaces && platform::MovesWithinVolume(tempFolder, settings.Get(TargetPath));
    CreateStamper(stamper, tempCopyPath, staged ? platform::Durability::Staged : platform::Durability::Scratch);
    return true;
}

BuildResult InstallerBuilder::Build(BuildWarnings& warnings)
{
    BuildResult result = CopyTemplate();
    if (result.code != BuildOk) return result;
    {
        const platform::BusyPointerScope busy;
        result = EmbedResources(warnings);
        if (progress) progress->Finish();
    }
    if (result.code != BuildOk) {
        DeleteTempCopy();
        return result;
    }
    result = CopyToTarget();
    DeleteTempCopy();
    return result;
}

BuildResult InstallerBuilder::CopyTemplate()
{
    platform::ClearFailure();
    templatePath = appFolder + platform::PathSeparator + LoadText(TextId::TemplateFileName);
    if (!platform::PathExists(templatePath)) return {TemplateNotFound, templatePath};
    if (!platform::CopyFileReplacing(templatePath, tempCopyPath)) return {TempWriteFailed, tempFolder};
    return {};
}

BuildResult InstallerBuilder::EmbedResources(BuildWarnings& warnings)
{
    // Every embedding failure names the template, except an icon file that lacks a size.
    const auto failed = [this](int code) { return BuildResult{code, templatePath}; };
    for (const std::uint16_t language : SupportedLanguages) {
        if (EmbedDisplayName(settings.Get(DisplayName, language), language) != EmbedStepOk)
            return failed(settings.WasDefaulted(DisplayName) ? EmbedPackageFailed : EmbedDisplayNameFailed);
    }

    if (EmbedVersion(settings.Get(Version)) != EmbedStepOk) {
        if (settings.force)
            warnings.push_back(failed(EmbedVersionFailed));
        else
            return failed(settings.WasDefaulted(Version) ? EmbedPackageFailed : EmbedVersionFailed);
    }

    const std::u16string& iconPath = settings.Get(IconPath);
    if (!iconPath.empty()) {
        const int step = EmbedIcon(iconPath);
        if (step != EmbedStepOk) {
            const BuildResult result =
                step == EmbedIconSizesMissing ? BuildResult{IconSizesMissing, iconPath} : failed(EmbedIconFailed);
            if (!settings.force) return result;
            warnings.push_back(result);
        }
    }

    const std::u16string packageName = FileNameOf(settings.Get(SourceFile));
    for (const std::uint16_t language : SupportedLanguages) {
        if (EmbedPackageName(packageName, language) != EmbedStepOk)
            return failed(settings.WasDefaulted(TargetFile) ? EmbedPackageFailed : EmbedPackageNameFailed);
    }

    if (EmbedPackage(settings.Get(SourceFile)) != EmbedStepOk) return failed(EmbedPackageFailed);
    return {};
}

BuildResult InstallerBuilder::CopyToTarget()
{
    platform::ClearFailure();
    if (!platform::PathExists(tempCopyPath)) return {TempCopyNotFound, tempCopyPath};
    targetFolder = settings.Get(TargetPath);
    const std::u16string installerPath = targetFolder + platform::PathSeparator + settings.Get(TargetFile);

    // A target folder that is the temporary folder names the temporary copy itself, which is
    // deleted after this step: report the failure a copy onto itself gives, never a success.
    if (platform::IsSameFile(tempCopyPath, installerPath)) return {TargetWriteFailed, targetFolder};

    // Where the host can rename the finished file into place, that is the copy and the deletion of
    // the temporary copy in one step, without writing the package's bytes a second time; the move
    // syncs the file before it replaces an installer.
    if (platform::MoveOverIfSameVolume(tempCopyPath, installerPath)) return {};

    // Else a copy that reaches its name only when complete, so a copy that breaks off (a full disk) or a
    // crash leaves an installer of that name as it was.
    if (!platform::CopyIntoPlace(tempCopyPath, installerPath)) return {TargetWriteFailed, targetFolder};
    return {};
}

bool InstallerBuilder::DeleteTempCopy()
{
    return platform::RemoveFile(tempFolder + platform::PathSeparator + settings.Get(TargetFile));
}

int InstallerBuilder::EmbedDisplayName(const std::u16string& text, std::uint16_t language)
{
    platform::ClearFailure();
    const std::uint32_t id = ResourceId(TextId::DisplayNameStringId);
    return StampStringEntry(stamper, text, id, language, true) == StampOk ? EmbedStepOk : EmbedStepFailed;
}

int InstallerBuilder::EmbedPackageName(const std::u16string& text, std::uint16_t language)
{
    platform::ClearFailure();
    const std::uint32_t id = ResourceId(TextId::PackageNameStringId);
    return StampStringEntry(stamper, text, id, language, true) == StampOk ? EmbedStepOk : EmbedStepFailed;
}

int InstallerBuilder::EmbedVersion(const std::u16string& versionText)
{
    platform::ClearFailure();
    return StampVersion(stamper, versionText) == StampOk ? EmbedStepOk : EmbedStepFailed;
}

int InstallerBuilder::EmbedIcon(const std::u16string& iconPath)
{
    platform::ClearFailure();
    const StampResult result = StampIcons(stamper, iconPath, ResourceId(TextId::IconGroupId));
    if (result == StampOk) return EmbedStepOk;
    return result == StampIconImagesMissing ? EmbedIconSizesMissing : EmbedStepFailed;
}

int InstallerBuilder::EmbedPackage(const std::u16string& packagePath)
{
    platform::ClearFailure();
    const ResourceType type(LoadText(TextId::PackageResourceType));
    const StampResult result =
        StampFileResource(stamper, type, packagePath, ResourceId(TextId::PackageResourceId), true, progress);
    return result == StampOk ? EmbedStepOk : EmbedStepFailed;
}
