// The stamping tests' target executable and ways to look into it.
#include "support/StampFixture.h"

#include "platform/Platform.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceUpdate.h"
#include "support/FileHelpers.h"

namespace stampfixture {

std::u16string TargetPath()
{
    std::u16string path;
    for (const char* c = TEST_BINARY_DIR "/tests/stamping/StampTarget.exe"; *c; ++c)
        path += (*c == '/' && platform::PathSeparator == u'\\') ? u'\\' : char16_t(*c);
    // Under wine a Unix folder is seen through the Z: drive.
    if (platform::PathSeparator == u'\\' && path[0] == u'\\') path = u"Z:" + path;
    return path;
}

std::u16string CopyOfTarget(const std::u16string& folderName)
{
    const std::u16string copy = platform::JoinPath(testfiles::NewFolder(folderName), u"target.exe");
    return platform::CopyFileReplacing(TargetPath(), copy) ? copy : std::u16string();
}

std::optional<std::vector<std::uint8_t>> Resource(const std::u16string& file, const ResourceKey& type,
                                                  const ResourceKey& name, std::uint16_t language)
{
    ResourceImage image;
    if (image.Load(file) != 0) return std::nullopt;
    const ResourceData* data = image.FindExact(type, name, language);
    std::vector<std::uint8_t> bytes;
    if (!data || !image.ReadBytes(*data, bytes)) return std::nullopt;
    return bytes;
}

std::vector<std::pair<std::u16string, std::vector<std::uint8_t>>> AllResources(const std::u16string& file)
{
    std::vector<std::pair<std::u16string, std::vector<std::uint8_t>>> all;
    ResourceImage image;
    if (image.Load(file) != 0) return all;
    image.Tree().ForEach([&](const ResourceKey& type, const ResourceKey& name, std::uint16_t language,
                             const ResourceData& data) {
        std::vector<std::uint8_t> bytes;
        data.Read(bytes);
        std::u16string label = type.Describe() + u"/" + name.Describe() + u"/";
        for (const char c : std::to_string(language)) label += char16_t(c);
        all.emplace_back(label, std::move(bytes));
    });
    return all;
}

bool Change(const std::u16string& file, const ResourceKey& type, const ResourceKey& name, std::uint16_t language,
            std::optional<std::vector<std::uint8_t>> bytes)
{
    ResourceUpdate update;
    if (!update.Begin(file)) return false;
    const bool changed = bytes ? update.Update(type, name, language, std::move(*bytes))
                               : update.Delete(type, name, language);
    return update.End(!changed) && changed;
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> FileBytes(const std::u16string& path)
{
    return Bytes(testfiles::Read(path));
}

bool WriteBytes(const std::u16string& path, const std::vector<std::uint8_t>& bytes)
{
    return testfiles::Write(path, std::string(bytes.begin(), bytes.end()));
}

} // namespace stampfixture
