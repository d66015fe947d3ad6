// Shared pieces of the builder tests: fixture templates, a private work folder, and readers for
// what the builder stamped into an installer.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "generator/InstallerBuilder.h"
#include "platform/Platform.h"
#include "platform/Utf.h"
#include "formats/ResourceImage.h"
#include "formats/VersionQuery.h"
#include "support/FileHelpers.h"
#include "support/ResourceBytes.h"

namespace buildertest {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline std::u16string U(const std::string& text) { return FromUtf8(text); }

inline fs::path PathOf(const std::u16string& path) { return testfiles::Native(path); }

// The fixture folder as the host names it: under wine the build's Unix path is on drive Z:.
inline std::u16string FixtureFolder(const std::string& variant = "")
{
    std::string folder = BUILDER_FIXTURES;
    if (!variant.empty()) folder += "/" + variant;
#ifdef _WIN32
    for (char& c : folder)
        if (c == '/') c = '\\';
    folder = "Z:" + folder;
#endif
    return U(folder);
}

inline Bytes ReadBytes(const std::u16string& path)
{
    const std::string bytes = testfiles::Read(path);
    return Bytes(bytes.begin(), bytes.end());
}

inline void WriteBytes(const std::u16string& path, const Bytes& bytes)
{
    ASSERT_TRUE(testfiles::Write(path, std::string(bytes.begin(), bytes.end())));
}

inline Bytes RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Names of the entries of a folder.
inline std::set<std::u16string> Listing(const std::u16string& folder)
{
    std::set<std::u16string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(PathOf(folder), error)) names.insert(entry.path().filename().u16string());
    return names;
}

// One resource's bytes, or nothing when the file lacks it in that language.
inline std::optional<Bytes> ResourceBytes(const std::u16string& file, const ResourceKey& type, std::uint16_t id,
                                          std::uint16_t language)
{
    ResourceImage image;
    if (image.Load(file) != FormatStatus::Ok) return std::nullopt;
    const ResourceData* data = image.FindExact(type, ResourceKey::Id(id), language);
    if (!data) return std::nullopt;
    Bytes bytes;
    if (!image.ReadBytes(*data, bytes)) return std::nullopt;
    return bytes;
}

// The sixteen entries of a string-table block.
inline std::optional<std::array<std::u16string, 16>> StringBlock(const std::u16string& file, std::uint16_t block,
                                                                 std::uint16_t language)
{
    const auto bytes = ResourceBytes(file, ResourceKey::Id(ResourceTypeString), block, language);
    if (!bytes) return std::nullopt;
    return resbytes::StringEntries(*bytes);
}

inline std::optional<std::u16string> StringEntry(const std::u16string& file, std::uint16_t id, std::uint16_t language)
{
    const auto block = StringBlock(file, static_cast<std::uint16_t>(id / 16 + 1), language);
    if (!block) return std::nullopt;
    return (*block)[id % 16];
}

inline std::u16string ProductVersion(const std::u16string& file)
{
    const auto bytes = ResourceBytes(file, ResourceKey::Id(ResourceTypeVersion), 1, 1033);
    if (!bytes) return u"(no version resource)";
    const std::uint8_t* value = nullptr;
    std::uint32_t length = 0;
    if (!QueryVersionValue(bytes->data(), bytes->size(), u"\\StringFileInfo\\040904b0\\ProductVersion", value, length))
        return u"(no ProductVersion)";
    std::u16string text;
    for (std::uint32_t i = 0; i + 1 < length; ++i) text.push_back(static_cast<char16_t>(value[2 * i] | (value[2 * i + 1] << 8)));
    return text;
}

// Image data of an .ico file keyed by (width, bit count from the image header); first one wins.
inline std::map<std::pair<int, int>, Bytes> IconImages(const Bytes& ico)
{
    std::map<std::pair<int, int>, Bytes> images;
    auto word = [&](std::size_t at) { return ico[at] | (ico[at + 1] << 8); };
    auto dword = [&](std::size_t at) { return static_cast<std::uint32_t>(word(at) | (word(at + 2) << 16)); };
    const int count = word(4);
    for (int i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        const std::uint32_t size = dword(entry + 8), offset = dword(entry + 12);
        Bytes image(ico.begin() + offset, ico.begin() + offset + size);
        images.emplace(std::make_pair(ico[entry], image[14] | (image[15] << 8)), image);
    }
    return images;
}

// The images of the installer's icons 1 to 6 (the fixture group's ids), by (width, bit count).
inline std::map<std::pair<int, int>, Bytes> InstallerIcons(const std::u16string& file)
{
    std::map<std::pair<int, int>, Bytes> images;
    for (std::uint16_t id = 1; id <= 6; ++id) {
        const auto image = ResourceBytes(file, ResourceKey::Id(ResourceTypeIcon), id, 1033);
        if (!image || image->size() < 16) continue;
        images.emplace(std::make_pair((*image)[4], (*image)[14] | ((*image)[15] << 8)), *image);
    }
    return images;
}

// A work folder of its own per test, with a package and an output folder.
class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
        work = testfiles::NewFolder(U("builder-" + name));
        packages = platform::JoinPath(work, u"pkgs");
        output = platform::JoinPath(work, u"out");
        emptyFolder = platform::JoinPath(work, u"empty");
        for (const auto& folder : {packages, output, emptyFolder}) fs::create_directory(PathOf(folder));
        package = platform::JoinPath(packages, u"demo.qpk");
        packageBytes = RandomBytes(300000, 7);
        WriteBytes(package, packageBytes);
        installer = platform::JoinPath(output, u"demo.exe");
    }

    void TearDown() override
    {
        std::error_code ignored;
        // A test that stopped half-way may leave the builder's copy; the next one must not see it.
        if (!builder.tempCopyPath.empty()) fs::remove(PathOf(builder.tempCopyPath), ignored);
        fs::remove_all(PathOf(work), ignored);
    }

    GenSettings Record() const
    {
        GenSettings record;
        record.Set(SourceFile, package);
        record.Set(TargetPath, output);
        record.Set(TargetFile, u"demo.exe");
        record.Set(DisplayName, u"Demo Suite");
        record.Set(Version, u"1.2.3.4");
        return record;
    }

    // Prepare and Build with the templates of one fixture variant ("" for a folder without one).
    BuildResult Run(const GenSettings& record, const std::string& variant, BuildWarnings& warnings)
    {
        if (!builder.Prepare(record)) return {1, u"prepare failed"};
        builder.appFolder = variant.empty() ? emptyFolder : FixtureFolder(variant);
        return builder.Build(warnings);
    }

    std::u16string Fixture(const std::string& name) const { return platform::JoinPath(FixtureFolder(), U(name)); }

    InstallerBuilder builder;
    std::u16string work, packages, output, emptyFolder, package, installer;
    Bytes packageBytes;
};

} // namespace buildertest
