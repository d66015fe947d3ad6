// The settings record of one generation.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace settings {

enum SettingKey : int {
    SourceFile = 0,
    TargetPath = 1,
    TargetFile = 2,
    DisplayName = 3,
    Version = 4,
    IconPath = 5,
};

// Windows language ids the installer carries names for, in the order every loop uses.
inline constexpr std::uint16_t SupportedLanguages[] = {1033, 1031, 3082, 1036, 1040, 1041, 2052};

class GenSettings {
public:
    GenSettings();
    GenSettings(const GenSettings&) = default;
    GenSettings& operator=(const GenSettings&) = default;
    virtual ~GenSettings() = default;

    const std::u16string& Get(int key, std::uint16_t language = 0) const;
    void Set(int key, const std::u16string& text, std::uint16_t language = 0, bool languageFlag = false);
    bool WasDefaulted(int key) const;

    // Validation reads and rewrites these directly.
    std::u16string generatorFolder;
    std::u16string sourceFile;
    std::u16string targetPath;
    std::u16string targetFile;
    std::u16string displayName;
    std::map<std::uint16_t, std::u16string> displayNames;
    std::map<std::uint16_t, bool> displayNameSet;
    std::u16string version;
    std::u16string iconPath;
    bool force = false;
    bool targetFileDefaulted = false;
    bool displayNameDefaulted = false;
    bool versionDefaulted = false;
    std::u16string packageExtension;
    std::u16string installerExtension;
    std::u16string iconExtension;
    std::u16string emptyValue;
};

} // namespace settings
