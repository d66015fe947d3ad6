// Checks a settings record before a build, fills in defaults and corrects it in place.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/FailureCause.h"
#include "settings/GenSettings.h"

namespace generator {

enum ValidationCode : int {
    ValidationOk = 0,
    PackageMissing = 1,
    PackageExtensionWrong = 5,
    IconExtensionWrong = 6,
    FileNameTooLong = 7,
    FileNameCharacters = 8,
    VersionFormatWrong = 9,
    PackageNotFound = 10,
    TargetFolderNotFound = 11,
    IconNotFound = 12,
    // Refused whether or not `force` is set: no default repairs them.
    InstallerIsTemplate = 13,
    DisplayNameTooLong = 14,
    PackageTooLarge = 15,
};

// A problem that `force` turned into a warning.
struct ValidationWarning {
    std::u16string value;        // the rejected value, or empty
    platform::MaybeCause cause;  // why the file or folder it names cannot be used, where a lookup tells
};

// The warnings by code, ordered by code.
using ValidationWarnings = std::map<int, ValidationWarning>;

class SettingsValidator {
public:
    explicit SettingsValidator(settings::GenSettings& record) : settings(record) {}

    // 0 or the code of the first problem that stops the run, with `cause` (when given) set to why a
    // file or folder it needs cannot be found; the record keeps every change made before that problem
    // was found.
    static int Check(settings::GenSettings& record, ValidationWarnings& warnings, platform::MaybeCause* cause = nullptr);
    int Check(ValidationWarnings& warnings, platform::MaybeCause* cause = nullptr);

    // Drops one double quote from the front, then one from the end.
    static void StripQuotes(std::u16string& field);
    // The text after the last dot (all of it without a dot) equals `extension`, ignoring A-Z case.
    static bool HasExtension(const std::u16string& field, const std::u16string& extension);
    // A file or folder exists there; a bare name is looked up in the current folder.
    static bool FileExists(const std::u16string& path);
    // Decimal digits only, value 0 to 65535.
    static bool IsVersionNumber(const std::u16string& text);
    // Exactly four dot-separated version numbers.
    static bool IsValidVersion(const std::u16string& text);
    // The size of the package file; false when it cannot be looked at.
    static bool PackageSize(const std::u16string& path, std::uint64_t& size);
    // The template the program copies, beside it.
    std::u16string TemplatePath() const;

    // targetFile gets "." and the installer extension at its end.
    void AppendExtension();
    // The package's file name between its last separator and its last dot.
    std::u16string PackageStem() const;
    void DefaultTargetFolder();
    void DefaultFileName();
    void DefaultDisplayName();
    void DefaultVersion();

private:
    int CheckPackage(platform::MaybeCause* cause);
    void ApplyDefaults();
    int CheckDisplayNames() const;
    int CheckExtensions(ValidationWarnings& warnings);
    int CheckFileName(ValidationWarnings& warnings);
    int CheckVersionFormat(ValidationWarnings& warnings);
    int CheckPaths(ValidationWarnings& warnings, platform::MaybeCause* cause);
    int CheckNotTemplate() const;

    settings::GenSettings& settings;
};

} // namespace generator
