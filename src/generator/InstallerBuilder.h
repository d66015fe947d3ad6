// Builds one installer: template copy, embedded resources, copy into the target folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/FailureCause.h"
#include "resources/StamperHandle.h"
#include "settings/GenSettings.h"

namespace generator {

enum BuildCode : int {
    BuildOk = 0,
    TempWriteFailed = -1,
    TargetWriteFailed = -2,
    TemplateNotFound = -3,
    TempCopyNotFound = -4,
    EmbedPackageFailed = -5,
    EmbedPackageNameFailed = -6,
    EmbedDisplayNameFailed = -7,
    EmbedVersionFailed = -8,
    EmbedIconFailed = -9,
    IconSizesMissing = -10,
};

// The outcome of a build or of one of its steps: the build code, the text its message names and,
// for a failure, why the file operation behind it failed where that is known.
struct BuildResult {
    BuildResult(int code = BuildOk, std::u16string argument = {}, platform::MaybeCause cause = std::nullopt)
        : code(code), argument(std::move(argument)), cause(std::move(cause)) {}
    int code;
    std::u16string argument;
    platform::MaybeCause cause;
    bool operator==(const BuildResult&) const = default;
};

// The failures that the force setting downgraded, in build order.
using BuildWarnings = std::vector<BuildResult>;

class InstallerBuilder {
public:
    // Both out of line: a defaulted constructor here would need the stamper's complete type in
    // every file that constructs a generator.
    InstallerBuilder();
    ~InstallerBuilder();
    InstallerBuilder(const InstallerBuilder&) = delete;
    InstallerBuilder& operator=(const InstallerBuilder&) = delete;

    // False, with `cause` (when given) set where it is known, when there is no place to build in.
    bool Prepare(const settings::GenSettings& record, platform::MaybeCause* cause = nullptr);
    BuildResult Build(BuildWarnings& warnings);

    BuildResult CopyTemplate();
    BuildResult EmbedResources(BuildWarnings& warnings);
    BuildResult CopyToTarget();
    bool DeleteTempCopy();

    // Each sets `cause` (when given) to why a failed step failed, where that is known.
    int EmbedDisplayName(const std::u16string& text, std::uint16_t language, platform::MaybeCause* cause = nullptr);
    int EmbedPackageName(const std::u16string& text, std::uint16_t language, platform::MaybeCause* cause = nullptr);
    int EmbedVersion(const std::u16string& versionText, platform::MaybeCause* cause = nullptr);
    int EmbedIcon(const std::u16string& iconPath, platform::MaybeCause* cause = nullptr);
    int EmbedPackage(const std::u16string& packagePath, platform::MaybeCause* cause = nullptr);

    resources::StamperHandle stamper;
    settings::GenSettings settings;
    std::u16string appFolder;
    std::u16string tempFolder;
    std::u16string targetFolder;
    std::u16string templatePath;
    std::u16string tempCopyPath;
    // Hears how far the package is written, when the run mode shows that; none by default.
    pe::ProgressSink* progress = nullptr;
};

} // namespace generator
