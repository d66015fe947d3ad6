// The settings record: construction defaults and the per-language name rules.
#include "settings/GenSettings.h"

#include "text/Texts.h"
#include "platform/Platform.h"

GenSettings::GenSettings()
{
    const std::u16string executable = platform::ExecutablePath();
    if (!executable.empty()) generatorFolder = platform::RemoveFileSpec(executable);
    packageExtension = LoadText(TextId::PackageExtension);
    installerExtension = LoadText(TextId::InstallerExtension);
    iconExtension = LoadText(TextId::IconExtension);
    // Each supported language starts with an entry that marks it as having no name of its own.
    for (std::uint16_t language : SupportedLanguages) displayNameSet[language] = false;
}

// The reference points into this record, so a later Set of the same field changes what the caller
// sees.
const std::u16string& GenSettings::Get(int key, std::uint16_t language) const
{
    switch (key) {
    case SourceFile: return sourceFile;
    case TargetPath: return targetPath;
    case TargetFile: return targetFile;
    case Version: return version;
    case IconPath: return iconPath;
    case DisplayName: {
        if (language == 0) return displayName;
        const auto it = displayNames.find(language);
        // A language without an entry falls back to the plain name: with only "Editor" stored for
        // language 0, 1031 yields "Editor" too. An entry holding an empty string is returned as it
        // is.
        return it != displayNames.end() ? it->second : displayName;
    }
    default: return emptyValue;
    }
}

void GenSettings::Set(int key, const std::u16string& text, std::uint16_t language, bool languageFlag)
{
    switch (key) {
    case SourceFile: sourceFile = text; break;
    case TargetPath: targetPath = text; break;
    case TargetFile: targetFile = text; break;
    case Version: version = text; break;
    case IconPath: iconPath = text; break;
    case DisplayName:
        if (language == 0) {
            displayName = text;
        } else {
            displayNames[language] = text;
            // With the default flag of false the name is stored and Get returns it, but
            // GenSettingsFile does not write it out.
            displayNameSet[language] = languageFlag;
        }
        break;
    default: break;
    }
}

bool GenSettings::WasDefaulted(int key) const
{
    switch (key) {
    case TargetFile: return targetFileDefaulted;
    case DisplayName: return displayNameDefaulted;
    case Version: return versionDefaulted;
    default: return false;
    }
}
