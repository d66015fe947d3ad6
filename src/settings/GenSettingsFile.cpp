// Reading and writing the settings file: which element and attribute holds which field.
#include "settings/GenSettingsFile.h"

#include "text/AsciiText.h"
#include "text/Texts.h"
#include "platform/FileIo.h"
#include "platform/Platform.h"
#include "platform/FailureCause.h"
#include "platform/Utf.h"
#include "ownversion/FileVersionInfo.h"

#include <cstdint>

namespace {

// String-table numbers of the file's element and attribute names.
constexpr int RootName = 501;
constexpr int RootVersionName = 502;
constexpr int InstallerName = 503;
constexpr int FieldNames[] = {504, 505, 506, 507, 508, 509};  // by SettingKey
constexpr int LocationName = 510;
constexpr int LcidName = 511;
constexpr int LocationsName = 522;
constexpr int DisplayNameName = 507;
constexpr std::uint16_t DefaultLanguage = 1033;  // its name is the plain displayName, never a location

// The table entry whose id equals the low 16 bits of the number, or 0.
std::uint16_t SupportedLanguage(std::int32_t number)
{
    const auto low = static_cast<std::uint16_t>(static_cast<std::uint32_t>(number) & 0xFFFF);
    for (std::uint16_t language : SupportedLanguages)
        if (language == low) return language;
    return 0;
}

// Why the file operation failed, as the platform tells it.
std::u16string ReasonOf(const platform::MaybeCause& cause)
{
    if (!cause) return u"unknown cause";
    return cause->reasonText != 0 ? LoadText(cause->reasonText) : cause->systemReason;
}

// The empty root element, the document every save starts from.
std::u16string SkeletonText() { return FormatText(u"<%s/>", {LoadText(RootName)}); }

std::u16string ReadProgramVersion()
{
    FileVersionInfo info;
    info.ReadFromModule(nullptr);
    return info.GetProductVersion();
}

} // namespace

GenSettingsFile::GenSettingsFile() : programVersion(ReadProgramVersion()) {}

int GenSettingsFile::AssignSettings(const GenSettings& settings)
{
    GenSettings::operator=(settings);
    return SettingsFileOk;
}

int GenSettingsFile::LoadFrom(const std::u16string& path)
{
    loadFailure.reset();
    if (!platform::PathExists(path)) return SettingsFileMissing;
    XmlParser::PrepareThread();
    if (!parser.Load(path, &loadFailure)) return SettingsFileUnreadable;
    return ReadRecord();
}

int GenSettingsFile::ReadRecord()
{
    const XmlNode root = parser.SelectFirst(RootName);
    if (!root) return SettingsFileNoRoot;
    const XmlNode installer = parser.SelectFirst(InstallerName, root);
    // A root without an installer element holds no settings: the record stays fresh. (Reading
    // on without a context would pick up same-named elements from anywhere in the document.)
    if (!installer) return SettingsFileOk;
    for (int key = SourceFile; key <= IconPath; ++key) ReadField(key, installer);
    ReadLocalizedNames(installer);
    return SettingsFileOk;
}

void GenSettingsFile::ReadField(int key, const XmlNode& installer)
{
    const std::u16string value = key <= TargetFile ? XmlParser::GetAttribute(FieldNames[key], installer)
                                                   : parser.GetElementText(FieldNames[key], installer);
    if (!value.empty()) Set(key, value);
}

void GenSettingsFile::ReadLocalizedNames(const XmlNode& installer)
{
    XmlNodeList locations = parser.SelectAll(LocationName, installer);
    for (XmlNode location = locations.NextNode(); location; location = locations.NextNode()) {
        const std::uint16_t language = SupportedLanguage(LeadingDecimal(XmlParser::GetAttribute(LcidName, location)));
        if (language == 0) continue;
        std::u16string name;
        if (XmlParser::GetText(location, name) && !name.empty()) Set(DisplayName, name, language, true);
    }
}

int GenSettingsFile::SaveTo(const std::u16string& path)
{
    saveFailure.clear();
    if (path.empty()) return Failed(SettingsFileNotWritable, u"no path for the settings file");
    if (platform::IsDirectory(path)) return Failed(SettingsFileNotWritable, u"a folder is in the way");
    // The document is written beside the target and renamed over it, so the stored settings
    // survive every failure on the way.
    const std::u16string temporary = platform::SiblingTempPath(path);
    platform::OutputFile file;
    if (!file.Create(temporary)) return Failed(SettingsFileNotWritable, ReasonOf(file.Cause()));
    const int result = WriteDocument(file, temporary, path);
    if (result != SettingsFileOk) platform::RemoveFile(temporary);
    return result;
}

int GenSettingsFile::WriteDocument(platform::OutputFile& file, const std::u16string& temporary,
                                   const std::u16string& path)
{
    XmlParser::PrepareThread();
    std::string bytes;
    if (!parser.LoadFromText(SkeletonText())) {
        file.Close();
        return Failed(SettingsFileUnreadable, u"no XML document could be made");
    }
    WriteRecord();
    if (!parser.Serialize(bytes)) {
        file.Close();
        return Failed(SettingsFileUnreadable, u"the XML document could not be written out");
    }
    if (!file.Write(bytes.data(), bytes.size())) {
        std::u16string reason = ReasonOf(file.Cause());
        file.Close();
        return Failed(SettingsFileUnreadable, std::move(reason));
    }
    // The replacement keeps the mode the user gave the old file (a private file stays private).
    if (platform::PathExists(path)) platform::CopyPermissions(path, temporary);
    // The whole document is on the disk before the rename: a power cut leaves the old file or the new one.
    if (!file.Close()) return Failed(SettingsFileUnreadable, ReasonOf(file.Cause()));
    platform::MaybeCause renameCause;
    if (!platform::RenameReplacing(temporary, path, &renameCause))
        return Failed(SettingsFileUnreadable, ReasonOf(renameCause));
    // The rename itself is durable only with the folder that holds it.
    platform::SyncFolder(platform::RemoveFileSpec(path));
    return SettingsFileOk;
}

int GenSettingsFile::Failed(int code, std::u16string reason)
{
    saveFailure = std::move(reason);
    return code;
}

void GenSettingsFile::WriteRecord()
{
    parser.SetAttribute(RootVersionName, programVersion);
    const XmlNode installer = parser.AddElement(InstallerName, u"");
    for (int key = SourceFile; key <= TargetFile; ++key) parser.SetAttribute(FieldNames[key], Get(key), installer);
    for (int key = DisplayName; key <= IconPath; ++key) parser.AddElement(FieldNames[key], Get(key), installer);
    const XmlNode locations = parser.AddElement(LocationsName, u"", installer);
    for (std::uint16_t language : SupportedLanguages) {
        if (language == DefaultLanguage) continue;
        const XmlNode location = parser.AddElement(LocationName, u"", locations);
        parser.SetAttribute(LcidName, FromUtf8(std::to_string(language)), location);
        const auto set = displayNameSet.find(language);
        const bool named = set != displayNameSet.end() && set->second;
        parser.AddElement(DisplayNameName, named ? Get(DisplayName, language) : std::u16string(), location);
    }
}
