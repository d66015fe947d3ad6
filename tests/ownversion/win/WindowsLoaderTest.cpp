// Stamped targets read back through the Windows loader and version functions (under wine in the
// cross build), which share no code with our reader.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/Utf.h"
#include "ownversion/FileVersionInfo.h"
#include "formats/VersionInfoBuilder.h"
#include "ownversion/VersionInfoReading.h"
#include "support/StampFixture.h"

namespace {

// Loads stamped files as data through the Windows resource API, and reads their version through
// the system's version functions, to compare both with what the stamping was given. The resource
// test copies raw bytes out with the class below and decodes string blocks and icon groups by
// hand. The version tests query a buffer filled by the system and then check that our own reader
// gives the same numbers. One test expects a failed read, because its own executable has no
// version resource.
class DataFile {
public:
    // Loading as a data file maps the image without running its code. A failed load leaves the
    // handle null, which callers check before they use Find.
    explicit DataFile(const std::u16string& path)
        : module(LoadLibraryExW(ToWide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE))
    {
    }
    ~DataFile()
    {
        if (module) FreeLibrary(module);
    }
    // Copies the resource out, so the bytes stay usable after the module is freed. On failure the
    // caller's vector is left as it was.
    bool Find(LPCWSTR type, LPCWSTR name, WORD language, std::vector<std::uint8_t>& bytes) const
    {
        const HRSRC found = FindResourceExW(module, type, name, language);
        if (!found) return false;
        const HGLOBAL loaded = LoadResource(module, found);
        const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
        const DWORD size = SizeofResource(module, found);
        // A null pointer is an error only when the resource has a size; an empty resource becomes
        // an empty vector.
        if (!data && size != 0) return false;
        bytes.assign(data, data + size);
        return true;
    }
    HMODULE module;
};

// A string block is a run of 16 entries, each a 16-bit character count followed by that many
// UTF-16 units without a terminator. The walk hops from count to count, and an unused entry is a
// zero count that takes 2 bytes.
std::wstring Entry(const std::vector<std::uint8_t>& block, int index)
{
    std::size_t at = 0;
    for (int i = 0; i < 16 && at + 2 <= block.size(); ++i) {
        const std::size_t count = block[at] | block[at + 1] << 8;
        if (i == index) {
            std::wstring text;
            for (std::size_t u = 0; u < count; ++u)
                text += static_cast<wchar_t>(block[at + 2 + 2 * u] | block[at + 3 + 2 * u] << 8);
            return text;
        }
        at += 2 + 2 * count;
    }
    return L"<missing>";
}

} // namespace

TEST(WindowsLoader, FindsEveryStampedResource)
{
    std::vector<std::uint8_t> package;
    const std::u16string target = stampfixture::StampedLikeThePipeline(package);
    const DataFile file(target);
    ASSERT_TRUE(file.module) << GetLastError();

    for (const WORD language : {1033, 1031, 3082, 1036, 1040, 1041, 2052}) {
        SCOPED_TRACE(language);
        std::vector<std::uint8_t> block;
        // Block n holds the string ids from (n - 1) * 16 on, so block 33 starts at 512 and its
        // entries 4 and 7 are strings 516 and 519.
        ASSERT_TRUE(file.Find(RT_STRING, MAKEINTRESOURCEW(33), language, block));
        EXPECT_EQ(Entry(block, 4), L"demo.qpk");
        EXPECT_EQ(Entry(block, 7), L"D\u00e9mo " + std::to_wstring(language));
    }
    wchar_t text[64] = {};
    // String 1 lies in block 1, so this shows that a block other than the stamped one can still be
    // read.
    EXPECT_GT(LoadStringW(file.module, 1, text, 64), 0);
    EXPECT_STREQ(text, L"Block one");

    std::vector<std::uint8_t> bin;
    ASSERT_TRUE(file.Find(L"BIN", MAKEINTRESOURCEW(300), 1033, bin));
    EXPECT_EQ(bin, package);

    std::vector<std::uint8_t> group;
    ASSERT_TRUE(file.Find(RT_GROUP_ICON, MAKEINTRESOURCEW(100), 1033, group));
    // An icon group is a 6-byte header and 14 bytes per image, so six images need 90 bytes.
    ASSERT_GE(group.size(), 6u + 14u * 6u);
    for (int i = 0; i < 6; ++i) {
        // The last two bytes of a group entry, at offset 12, are the id of its RT_ICON resource.
        // For the second entry that is 6 + 14 + 12 = 32.
        const WORD id = static_cast<WORD>(group[6 + 14 * i + 12] | group[6 + 14 * i + 13] << 8);
        std::vector<std::uint8_t> image;
        ASSERT_TRUE(file.Find(RT_ICON, MAKEINTRESOURCEW(id), 1033, image)) << id;
        // Making a real icon shows that the image data decodes, not merely that the resource
        // exists.
        const HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                                    0, 0, LR_DEFAULTCOLOR);
        EXPECT_TRUE(icon) << "icon " << id;
        if (icon) DestroyIcon(icon);
    }
}

TEST(WindowsLoader, VersionFunctionsReadTheStampedVersion)
{
    std::vector<std::uint8_t> package;
    const std::u16string target = stampfixture::StampedLikeThePipeline(package);
    const std::wstring path = ToWide(target);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> buffer(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, buffer.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(buffer.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Each half holds two 16-bit parts: 0x00020005 is 2.5 and 0x0007000B is 7.11, together
    // 2.5.7.11.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020005u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x0007000Bu);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020005u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x0007000Bu);
    for (const wchar_t* key : {L"\\StringFileInfo\\040904b0\\ProductVersion", L"\\StringFileInfo\\040904b0\\FileVersion"}) {
        ASSERT_TRUE(VerQueryValueW(buffer.data(), key, &value, &length)) << key;
        EXPECT_STREQ(static_cast<const wchar_t*>(value), L"2.5.7.11");
    }
    ASSERT_TRUE(VerQueryValueW(buffer.data(), L"\\StringFileInfo\\040904b0\\CompanyName", &value, &length));
    EXPECT_STREQ(static_cast<const wchar_t*>(value), L"Packwright tests");
    ASSERT_TRUE(VerQueryValueW(buffer.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    // The low word is the language 0x0409 and the high word the code page 0x04B0, the same pair
    // that names the string table 040904b0.
    EXPECT_EQ(*static_cast<const DWORD*>(value), 0x04B00409u);

    // Our reader agrees with the system's.
    FileVersionInfo info;
    ASSERT_TRUE(info.ReadFromFile(target));
    EXPECT_EQ(info.GetProductVersion(), u"2.5.7.11");
    // fixedInfo is indexed by the 32-bit fields of VS_FIXEDFILEINFO: 2 is dwFileVersionMS and 5 is
    // dwProductVersionLS.
    EXPECT_EQ(info.fixedInfo[2], fixed->dwFileVersionMS);
    EXPECT_EQ(info.fixedInfo[5], fixed->dwProductVersionLS);
}

TEST(WindowsLoader, TheRunningProgramsVersionIsReadFromItsFile)
{
    // The test program carries no version resource: the read fails and leaves the fields empty.
    FileVersionInfo info;
    // Without a planted value, the empty version expected below could just be the untouched
    // initial state.
    info.strings[7] = u"stale";
    EXPECT_FALSE(info.ReadFromModule(nullptr));
    EXPECT_EQ(info.GetProductVersion(), u"");
}

TEST(WindowsLoader, TheProgramsVersionResourceAgreesWithTheCompiledInRecord)
{
    // Packwright.exe carries its version resource; the Linux build reads the record compiled in.
    std::u16string path;
    for (const char* c = TEST_BINARY_DIR "/bin/Packwright.exe"; *c; ++c) path += *c == '/' ? u'\\' : char16_t(*c);
    // Under wine the Unix root is drive Z:, so /build/bin becomes Z:\build\bin. A path that
    // already has a drive letter is left alone.
    if (path[0] == u'\\') path = u"Z:" + path;
    FileVersionInfo program;
    ASSERT_TRUE(program.ReadFromFile(path));
    FileVersionInfo builtIn;
    FillFromVersionBuffer(builtIn, BuiltInVersionInfo(), 0x0409);
    EXPECT_EQ(program.GetProductVersion(), u"1, 0, 0, 1");
    EXPECT_EQ(program.GetProductVersion(), builtIn.GetProductVersion());
    EXPECT_EQ(program.strings[2], builtIn.strings[2]);   // FileVersion
    // Fields 2 to 5 are the two halves of the file version and the two halves of the product
    // version.
    for (const std::size_t field : {2u, 3u, 4u, 5u}) EXPECT_EQ(program.fixedInfo[field], builtIn.fixedInfo[field]);
}
