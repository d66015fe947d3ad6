// The settings record stored in and restored from an XML settings file.
#pragma once

#include "settings/GenSettings.h"
#include "settings/XmlParser.h"

#include <string>

namespace settings {

enum SettingsFileResult : int {
    SettingsFileOk = 0,
    SettingsFileUnreadable = -1,   // no XML engine, not well-formed, no document element; or the save failed
    SettingsFileNoRoot = -3,       // no PackageInstallerGenerator element anywhere
    SettingsFileNotWritable = -4,  // nothing can be created beside the target
    SettingsFileMissing = -5,      // nothing exists at the path
};

class GenSettingsFile : public GenSettings {
public:
    GenSettingsFile();
    GenSettingsFile(const GenSettingsFile&) = delete;
    GenSettingsFile& operator=(const GenSettingsFile&) = delete;

    // Copies the record in; the parser and the program version stay. Returns 0.
    int AssignSettings(const GenSettings& settings);
    // 0, or a SettingsFileResult: -5, -1, -3.
    int LoadFrom(const std::u16string& path);
    // 0, or -4 (nothing written) or -1 (the old file is left as it was). The whole document goes
    // into a sibling file, which is synced before it is renamed over the path.
    int SaveTo(const std::u16string& path);

    XmlParser parser;
    std::u16string programVersion;  // ProductVersion of the running program, as its version resource has it
    std::u16string saveFailure;     // why the last SaveTo failed; empty after a success
    platform::MaybeCause loadFailure;   // why the last LoadFrom could not read the file, where known

private:
    int ReadRecord();
    void ReadField(int key, const XmlNode& installer);
    void ReadLocalizedNames(const XmlNode& installer);
    int Failed(int code, std::u16string reason);
    void WriteRecord();
};

} // namespace settings
