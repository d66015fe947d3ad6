// Builds one installer: template copy, embedded resources, copy into the target folder.
#include "generator/InstallerBuilder.h"

#include "text/Texts.h"
#include "platform/BusyPointer.h"
#include "platform/FileIo.h"
#include "platform/FileMove.h"
#include "platform/Platform.h"
#include "pe/ProgressSink.h"
#include "resources/ResourceStamper.h"

using text::LoadText;
using text::LoadTextNumber;
using text::TextId;
using resources::CreateStamper;
using resources::DestroyStamper;
using resources::ResourceType;
using resources::StampFileResource;
using resources::StampIconImagesMissing;
using resources::StampIcons;
using resources::StampOk;
using resources::StampResult;
using resources::StampStringEntry;
using resources::StampVersion;
using settings::DisplayName;
using settings::GenSettings;
using settings::IconPath;
using settings::SourceFile;
using settings::SupportedLanguages;
using settings::TargetFile;
using settings::TargetPath;
using settings::Version;

namespace generator {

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

bool InstallerBuilder::Prepare(const GenSettings& record, platform::MaybeCause* cause)
{
    const std::u16string executable = platform::ExecutablePath();
    if (executable.empty()) return false;
    appFolder = platform::RemoveFileSpec(executable);
    tempFolder = platform::TempFolder(cause);
    if (tempFolder.empty()) return false;
    settings = record;
    // Paths of an earlier build must not name this one in messages.
    targetFolder.clear();
    templatePath.clear();
    // tempFolder already ends in a separator; the doubled one is harmless to every file function.
    tempCopyPath = tempFolder + platform::PathSeparator + settings.Get(TargetFile);
    DestroyStamper(stamper);
    // The copy is our own until it becomes the installer; the platform knows how such a copy is best
    // written for the way it will take there.
    const std::u16string installerPath = platform::JoinPath(settings.Get(TargetPath), settings.Get(TargetFile));
    CreateStamper(stamper, tempCopyPath, platform::PrivateCopyDurability(tempCopyPath, installerPath));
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
    templatePath = appFolder + platform::PathSeparator + LoadText(TextId::TemplateFileName);
    if (!platform::PathExists(templatePath)) return {TemplateNotFound, templatePath, {}};
    platform::MaybeCause cause;
    if (!platform::CopyFileReplacing(templatePath, tempCopyPath, &cause)) return {TempWriteFailed, tempFolder, cause};
    return {};
}

BuildResult InstallerBuilder::EmbedResources(BuildWarnings& warnings)
{
    // Every embedding failure names the template, except an icon file that lacks a size.
    platform::MaybeCause cause;
    const auto failed = [this, &cause](int code) { return BuildResult{code, templatePath, cause}; };
    for (const std::uint16_t language : SupportedLanguages) {
        if (EmbedDisplayName(settings.Get(DisplayName, language), language, &cause) != EmbedStepOk)
            return failed(settings.WasDefaulted(DisplayName) ? EmbedPackageFailed : EmbedDisplayNameFailed);
    }

    if (EmbedVersion(settings.Get(Version), &cause) != EmbedStepOk) {
        if (settings.force)
            warnings.push_back(failed(EmbedVersionFailed));
        else
            return failed(settings.WasDefaulted(Version) ? EmbedPackageFailed : EmbedVersionFailed);
    }

    const std::u16string& iconPath = settings.Get(IconPath);
    if (!iconPath.empty()) {
        const int step = EmbedIcon(iconPath, &cause);
        if (step != EmbedStepOk) {
            const BuildResult result =
                step == EmbedIconSizesMissing ? BuildResult{IconSizesMissing, iconPath, cause} : failed(EmbedIconFailed);
            if (!settings.force) return result;
            warnings.push_back(result);
        }
    }

    const std::u16string packageName = FileNameOf(settings.Get(SourceFile));
    for (const std::uint16_t language : SupportedLanguages) {
        if (EmbedPackageName(packageName, language, &cause) != EmbedStepOk)
            return failed(settings.WasDefaulted(TargetFile) ? EmbedPackageFailed : EmbedPackageNameFailed);
    }

    if (EmbedPackage(settings.Get(SourceFile), &cause) != EmbedStepOk) return failed(EmbedPackageFailed);
    return {};
}

BuildResult InstallerBuilder::CopyToTarget()
{
    if (!platform::PathExists(tempCopyPath)) return {TempCopyNotFound, tempCopyPath, {}};
    targetFolder = settings.Get(TargetPath);
    const std::u16string installerPath = targetFolder + platform::PathSeparator + settings.Get(TargetFile);

    // A target folder that is the temporary folder names the temporary copy itself, which is
    // deleted after this step: report the failure a copy onto itself gives, never a success.
    if (platform::IsSameFile(tempCopyPath, installerPath)) return {TargetWriteFailed, targetFolder, {}};

    // Where the host can rename the finished file into place, that is the copy and the deletion of
    // the temporary copy in one step, without writing the package's bytes a second time; the move
    // syncs the file before it replaces an installer.
    if (platform::MoveOverIfSameVolume(tempCopyPath, installerPath)) return {};

    // Else a copy that reaches its name only when complete, so a copy that breaks off (a full disk) or a
    // crash leaves an installer of that name as it was.
    platform::MaybeCause cause;
    if (!platform::CopyIntoPlace(tempCopyPath, installerPath, &cause)) return {TargetWriteFailed, targetFolder, cause};
    return {};
}

bool InstallerBuilder::DeleteTempCopy()
{
    return platform::RemoveFile(tempFolder + platform::PathSeparator + settings.Get(TargetFile));
}

int InstallerBuilder::EmbedDisplayName(const std::u16string& text, std::uint16_t language, platform::MaybeCause* cause)
{
    platform::Tell(cause, std::nullopt);   // a step that fails without one names none of an earlier step
    return StampStringEntry(stamper, text, ResourceId(TextId::DisplayNameStringId), language, true, cause) == StampOk
               ? EmbedStepOk
               : EmbedStepFailed;
}

int InstallerBuilder::EmbedPackageName(const std::u16string& text, std::uint16_t language, platform::MaybeCause* cause)
{
    platform::Tell(cause, std::nullopt);   // a step that fails without one names none of an earlier step
    return StampStringEntry(stamper, text, ResourceId(TextId::PackageNameStringId), language, true, cause) == StampOk
               ? EmbedStepOk
               : EmbedStepFailed;
}

int InstallerBuilder::EmbedVersion(const std::u16string& versionText, platform::MaybeCause* cause)
{
    platform::Tell(cause, std::nullopt);   // a step that fails without one names none of an earlier step
    return StampVersion(stamper, versionText, cause) == StampOk ? EmbedStepOk : EmbedStepFailed;
}

int InstallerBuilder::EmbedIcon(const std::u16string& iconPath, platform::MaybeCause* cause)
{
    platform::Tell(cause, std::nullopt);   // a step that fails without one names none of an earlier step
    const StampResult result = StampIcons(stamper, iconPath, ResourceId(TextId::IconGroupId), cause);
    if (result == StampOk) return EmbedStepOk;
    return result == StampIconImagesMissing ? EmbedIconSizesMissing : EmbedStepFailed;
}

int InstallerBuilder::EmbedPackage(const std::u16string& packagePath, platform::MaybeCause* cause)
{
    platform::Tell(cause, std::nullopt);   // a step that fails without one names none of an earlier step
    const StampResult result = StampFileResource(stamper, ResourceType(LoadText(TextId::PackageResourceType)), packagePath,
                                                 ResourceId(TextId::PackageResourceId), true, progress, cause);
    return result == StampOk ? EmbedStepOk : EmbedStepFailed;
}

} // namespace generator
