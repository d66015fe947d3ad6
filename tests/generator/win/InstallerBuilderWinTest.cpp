// The finished installer as the system's own resource loader sees it.
#include "../BuilderFixture.h"

#include <windows.h>

using namespace generator;
using platform::ToWide;
using settings::DisplayName;
using settings::GenSettings;
using settings::IconPath;
using settings::SupportedLanguages;

using namespace buildertest;

namespace {

// The bytes are copied out of the module, so the result stays valid after the library is freed. A
// resource that is not found and one that cannot be loaded both come back as nullopt.
std::optional<Bytes> SystemResource(HMODULE module, LPCWSTR type, WORD id, WORD language)
{
    HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), language);
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    if (!data) return std::nullopt;
    return Bytes(data, data + SizeofResource(module, found));
}

} // namespace

TEST_F(BuilderTest, SystemLoaderFindsEveryStampedResource)
{
    GenSettings record = Record();
    record.Set(DisplayName, u"Démo", 1041, 1);
    record.Set(IconPath, Fixture("full.ico"));
    BuildWarnings warnings;
    ASSERT_EQ(Run(record, "full", warnings).code, BuildOk);

    // Opened as a data file, the installer is only mapped for lookups; none of its code runs.
    HMODULE module = LoadLibraryExW(ToWide(installer).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    for (const std::uint16_t language : SupportedLanguages) {
        SCOPED_TRACE(language);
        // Type 6 is a string table, stored in blocks of sixteen. Block 33 covers ids 512 to 527,
        // so entry 7 is string 519 and entry 4 is string 516.
        const auto block = SystemResource(module, MAKEINTRESOURCEW(6), 33, language);
        ASSERT_TRUE(block);
        const auto entries = resbytes::StringEntries(*block);
        EXPECT_EQ(entries[7], language == 1041 ? u"Démo" : u"Demo Suite");
        EXPECT_EQ(entries[4], u"demo.qpk");
    }
    EXPECT_EQ(SystemResource(module, L"BIN", 300, 1033), packageBytes);
    auto expected = IconImages(ReadBytes(Fixture("full.ico")));
    for (WORD id = 1; id <= 6; ++id) {
        const auto image = SystemResource(module, MAKEINTRESOURCEW(3), id, 1033);
        ASSERT_TRUE(image);
        // The image is matched by its own bitmap header, not by its id: byte 4 is the low byte of
        // the width, bytes 14 and 15 the bit depth, low byte first.
        EXPECT_EQ(*image, (expected[{(*image)[4], (*image)[14] | ((*image)[15] << 8)}]));
    }
    FreeLibrary(module);

    // The version as the version functions read it from the file.
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(ToWide(installer).c_str(), &ignored);
    ASSERT_GT(size, 0u);
    // VerQueryValueW returns pointers into this buffer, so it has to outlive the values read
    // below.
    std::vector<std::uint8_t> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(ToWide(installer).c_str(), 0, size, info.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904b0\\ProductVersion", &value, &length));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), L"1.2.3.4");
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // The first part sits in the high word: 1.2 packs to 0x00010002, and 3.4 to 0x00030004.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00030004u);
}
