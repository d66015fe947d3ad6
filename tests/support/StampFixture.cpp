// The stamping tests' target executable and ways to look into it.
#include "support/StampFixture.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/Utf.h"
#include "pe/PeImage.h"
#include "pe/PeWriter.h"
#include "formats/ResourceImage.h"
#include "resources/StamperHandle.h"
#include "support/FileHelpers.h"
#include "support/ResourceBytes.h"

namespace stampfixture {

// Gives the stamping tests a private copy of a prebuilt executable, ways to read its resources
// back, and ways to alter them. CopyOfTarget starts from TargetPath, so the built file itself
// stays as it was. Change rewrites one resource directly through the PE classes, while
// StampedLikeThePipeline goes through the stamper's own calls. Paths are widened character by
// character, which suits ASCII build folders.
std::u16string BuildPath(const std::string& relative)
{
    std::u16string path;
    for (const char c : std::string(TEST_BINARY_DIR "/") + relative)
        path += (c == '/' && platform::PathSeparator == u'\\') ? u'\\' : char16_t(c);
    // Under wine a Unix folder is seen through the Z: drive.
    if (platform::PathSeparator == u'\\' && path[0] == u'\\') path = u"Z:" + path;
    return path;
}

std::u16string TargetPath() { return BuildPath("tests/resources/StampTarget.exe"); }

std::u16string CopyOfTarget(const std::u16string& folderName)
{
    const std::u16string copy = platform::JoinPath(testfiles::NewFolder(folderName), u"target.exe");
    // An empty path tells the caller that the copy failed.
    return platform::CopyFileReplacing(TargetPath(), copy) ? copy : std::u16string();
}

// A file that doesn't load, a resource that isn't there and data that can't be read all give
// nullopt; a resource of zero length gives an empty vector.
std::optional<std::vector<std::uint8_t>> Resource(const std::u16string& file, const ResourceKey& type,
                                                  const ResourceKey& name, std::uint16_t language)
{
    ResourceImage image;
    if (image.Load(file) != FormatStatus::Ok) return std::nullopt;
    const ResourceData* data = image.FindExact(type, name, language);
    std::vector<std::uint8_t> bytes;
    if (!data || !image.ReadBytes(*data, bytes)) return std::nullopt;
    return bytes;
}

std::vector<std::pair<std::u16string, std::vector<std::uint8_t>>> AllResources(const std::u16string& file)
{
    std::vector<std::pair<std::u16string, std::vector<std::uint8_t>>> all;
    ResourceImage image;
    // A failed load gives the same empty list as a file without resources.
    if (image.Load(file) != FormatStatus::Ok) return all;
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

// Writes the altered tree to a second file beside the original and then renames it over the
// original, so a failure before the rename leaves the original as it was. An empty vector stores
// an empty resource; only nullopt deletes.
bool Change(const std::u16string& file, const ResourceKey& type, const ResourceKey& name, std::uint16_t language,
            std::optional<std::vector<std::uint8_t>> bytes)
{
    const std::u16string changed = file + u".changed";
    {
        PeImage image;
        ResourceTree tree;
        if (image.Open(file) != FormatStatus::Ok || image.ReadResources(tree) != FormatStatus::Ok) return false;
        if (bytes) {
            const ResourceData* existing = tree.Find(type, name, language);
            // Looked up before Put, so that a replaced resource keeps its code page; a new one
            // gets 0.
            const std::uint32_t codePage = existing ? existing->codePage : 0;
            tree.Put(type, name, language, ResourceData::FromBytes(std::move(*bytes), codePage));
        } else if (!tree.Remove(type, name, language)) {
            // Deleting a resource that isn't there fails before anything is written.
            return false;
        }
        if (WriteWithResources(image, tree, changed, platform::Durability::Scratch) != FormatStatus::Ok) return false;
    }
    // The image is closed before its file is replaced.
    return platform::RenameReplacing(changed, file);
}

// A copy of the target stamped the way the build pipeline does it.
std::u16string StampedLikeThePipeline(std::vector<std::uint8_t>& package)
{
    const std::u16string target = CopyOfTarget(u"pipeline");
    const std::u16string folder = platform::RemoveFileSpec(target);
    const std::u16string packagePath = platform::JoinPath(folder, u"demo.qpk");
    const std::u16string iconPath = platform::JoinPath(folder, u"app.ico");
    package.assign(300000, 0);
    // The pattern takes 256 different values before it repeats (7, 38, 69, and at index 8 and 9
    // 255 and then 30), so bytes shifted by a small distance show up in a comparison.
    for (std::size_t i = 0; i < package.size(); ++i) package[i] = static_cast<std::uint8_t>(i * 31 + 7);
    EXPECT_TRUE(WriteBytes(packagePath, package));
    std::vector<resbytes::IcoImage> images;
    // Three 8-bit images come first, then three 24-bit ones, six in all like the target's own icon
    // group.
    for (const std::uint16_t bits : {8, 24})
        for (const int size : {16, 32, 48}) images.push_back(resbytes::Bitmap(size, bits, 0x3C));
    EXPECT_TRUE(WriteBytes(iconPath, resbytes::IcoFile(images)));

    StamperHandle handle;
    CreateStamper(handle, target);
    // String 519 is entry 7 of block 519 / 16 + 1 = 33. The expectations are non-fatal: a failed
    // step marks the test as failed, but the later steps still run and the path is still returned.
    for (const std::uint16_t language : {1033, 1031, 3082, 1036, 1040, 1041, 2052})
        EXPECT_EQ(StampStringEntry(handle, u"D\u00e9mo " + FromUtf8(std::to_string(language)), 519, language, 1), StampOk);
    EXPECT_EQ(StampVersion(handle, u"2.5.7.11"), StampOk);
    EXPECT_EQ(StampIcons(handle, iconPath, 100), StampOk);
    // String 516 is entry 4 of the same block 33, so this pass updates blocks that the display
    // names already changed, and those names must survive it.
    for (const std::uint16_t language : {1033, 1031, 3082, 1036, 1040, 1041, 2052})
        EXPECT_EQ(StampStringEntry(handle, u"demo.qpk", 516, language, 1), StampOk);
    EXPECT_EQ(StampFileResource(handle, ResourceType(u"BIN"), packagePath, 300, 1), StampOk);
    // The handle is given back before the caller gets the path and opens the file.
    DestroyStamper(handle);
    return target;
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
    // Built from a range rather than a C string, so zero bytes inside the data are kept.
    return testfiles::Write(path, std::string(bytes.begin(), bytes.end()));
}

} // namespace stampfixture
