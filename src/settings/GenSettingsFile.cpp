// Reading and writing the settings file: which element and attribute holds which field.
#include "settings/GenSettingsFile.h"

#include "text/AsciiText.h"
#include "text/Texts.h"
#include "platform/Platform.h"
#include "platform/FailureCause.h"
#include "platform/RunLogFile.h"
#include "platform/Utf.h"
#include "settings/UnknownNames.h"
#include "ownversion/FileVersionInfo.h"

#include <cstdint>

using text::FormatText;
using text::LeadingDecimal;
using text::LoadText;
using text::TextId;
using platform::FromUtf8;
using ownversion::FileVersionInfo;

namespace settings {

namespace {

// The names of the fields' attributes and elements, by SettingKey.
constexpr TextId FieldNames[] = {TextId::XmlSourceFile,  TextId::XmlTargetPath, TextId::XmlTargetFile,
                                 TextId::XmlDisplayName, TextId::XmlVersion,    TextId::XmlIconPath};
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
    return cause->reasonText ? LoadText(*cause->reasonText) : cause->systemReason;
}

// The empty root element, the document every save starts from.
std::u16string SkeletonText() { return FormatText(u"<%s/>", {LoadText(TextId::XmlRoot)}); }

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
    const int result = ReadRecord();
    // A misspelt name is read as absent; a watching user is told which, and what it may have meant.
    if (result == SettingsFileOk)
        for (const std::u16string& line : UnknownNameLines(path, parser.DocumentNames())) platform::EchoConsoleText(line);
    return result;
}

int GenSettingsFile::ReadRecord()
{
    const XmlNode root = parser.SelectFirst(TextId::XmlRoot);
    if (!root) return SettingsFileNoRoot;
    const XmlNode installer = parser.SelectFirst(TextId::XmlInstaller, root);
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
    XmlNodeList locations = parser.SelectAll(TextId::XmlLocation, installer);
    for (XmlNode location = locations.NextNode(); location; location = locations.NextNode()) {
        const std::u16string lcid = XmlParser::GetAttribute(TextId::XmlLcid, location);
        const std::uint16_t language = SupportedLanguage(LeadingDecimal(lcid));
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
    XmlParser::PrepareThread();
    if (!parser.LoadFromText(SkeletonText())) return Failed(SettingsFileUnreadable, u"no XML document could be made");
    WriteRecord();
    // The parser's save writes beside the target and renames over it, so the stored settings
    // survive every failure on the way.
    platform::MaybeCause cause;
    switch (parser.Save(path, &cause)) {
    case XmlSaveResult::Saved: return SettingsFileOk;
    case XmlSaveResult::NotCreated: return Failed(SettingsFileNotWritable, ReasonOf(cause));
    case XmlSaveResult::NotWritten: return Failed(SettingsFileUnreadable, ReasonOf(cause));
    case XmlSaveResult::NoPath:
    case XmlSaveResult::NoDocument: break;
    }
    return Failed(SettingsFileUnreadable, u"the XML document could not be written out");
}

int GenSettingsFile::Failed(int code, std::u16string reason)
{
    saveFailure = std::move(reason);
    return code;
}

void GenSettingsFile::WriteRecord()
{
    parser.SetAttribute(TextId::XmlRootVersion, programVersion);
    const XmlNode installer = parser.AddElement(TextId::XmlInstaller, u"");
    for (int key = SourceFile; key <= TargetFile; ++key) parser.SetAttribute(FieldNames[key], Get(key), installer);
    for (int key = DisplayName; key <= IconPath; ++key) parser.AddElement(FieldNames[key], Get(key), installer);
    const XmlNode locations = parser.AddElement(TextId::XmlLocations, u"", installer);
    for (std::uint16_t language : SupportedLanguages) {
        if (language == DefaultLanguage) continue;
        const XmlNode location = parser.AddElement(TextId::XmlLocation, u"", locations);
        parser.SetAttribute(TextId::XmlLcid, FromUtf8(std::to_string(language)), location);
        const auto set = displayNameSet.find(language);
        const bool named = set != displayNameSet.end() && set->second;
        parser.AddElement(TextId::XmlDisplayName, named ? Get(DisplayName, language) : std::u16string(), location);
    }
}

} // namespace settings
