// Resources of the built programs, read back through the Windows loader and version functions:
// the generator's own version and icon, and everything the pipeline stamps into the template.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "BuildVersion.h"

namespace {

// Reads resources out of the built programs and compares them with fixed expectations, without
// running any code of those programs. In VersionData, Load fills the buffer that Text,
// Translations and Fixed then query, so a test asserts Load first. The icon and string helpers
// work on a module handle that the calling test opens as a data file and frees when done. A lookup
// that finds nothing gives a marker text or an empty or zeroed value, so the miss shows up in the
// test's own comparison.
std::wstring ProgramPath(const char* name)
{
    std::wstring path;
    // A folder of /home/b becomes \home\b here, and the leading backslash is what the return
    // statement uses to recognise a Unix path.
    for (const char* c = TEST_BINARY_DIR; *c; ++c) path += *c == '/' ? L'\\' : wchar_t(*c);
    path += L"\\bin\\";
    for (const char* c = name; *c; ++c) path += wchar_t(*c);
    return path[0] == L'\\' ? L"Z:" + path : path;  // a Unix folder, seen through wine's Z: drive
}

struct VersionData {
    std::vector<char> buffer;
    bool Load(const std::wstring& path)
    {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        buffer.assign(size, 0);
        // A size of 0 means there is no version data to read, and the && then skips the second
        // call, which would have an empty buffer.
        return size != 0 && GetFileVersionInfoW(path.c_str(), 0, size, buffer.data());
    }
    std::wstring Text(const std::wstring& key)
    {
        void* value = nullptr;
        UINT length = 0;
        // 0409 is U.S. English and 04b0 is code page 1200, Unicode; strings stored under another
        // pair are reported as missing.
        const std::wstring query = L"\\StringFileInfo\\040904b0\\" + key;
        if (!VerQueryValueW(buffer.data(), query.c_str(), &value, &length) || !value) return L"<missing>";
        // The value points into buffer; building the wstring copies it up to its terminating null,
        // so the result outlives the buffer.
        return static_cast<const wchar_t*>(value);
    }
    std::vector<std::uint32_t> Translations()
    {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(buffer.data(), L"\\VarFileInfo\\Translation", &value, &length)) return {};
        const auto* entries = static_cast<const std::uint32_t*>(value);
        // The length is in bytes and each entry takes four: language in the low word, code page in
        // the high word. Language 0x0409 with code page 0x04B0 therefore reads as 0x04B00409.
        return std::vector<std::uint32_t>(entries, entries + length / 4);
    }
    VS_FIXEDFILEINFO Fixed()
    {
        void* value = nullptr;
        UINT length = 0;
        VS_FIXEDFILEINFO fixed{};
        // The root block is copied only when its size matches the structure. Otherwise the result
        // stays zeroed, and a check of dwSignature fails.
        if (VerQueryValueW(buffer.data(), L"\\", &value, &length) && length == sizeof(fixed))
            fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
        return fixed;
    }
};

std::wstring Wide(const char* text)
{
    return std::wstring(text, text + strlen(text));
}

// The icon group's entries as "WxHxBITS " in directory order.
std::string GroupEntries(HMODULE module, WORD groupId)
{
    // Type 14 is RT_GROUP_ICON, the directory that lists the images; the images themselves are
    // separate resources of type 3, RT_ICON.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(groupId), MAKEINTRESOURCEW(14));
    if (!found) return "<missing>";
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
    // The directory starts with a six-byte header whose last two bytes are the count, low byte
    // first: 06 00 means six entries.
    const unsigned count = bytes[4] | bytes[5] << 8;
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        // Entries are 14 bytes each: width at 0, height at 1, bits per pixel at 6 and 7, and the
        // id of the RT_ICON resource at 12 and 13.
        const std::uint8_t* entry = bytes + 6 + 14 * i;
        text += std::to_string(entry[0]) + "x" + std::to_string(entry[1]) + "x" + std::to_string(entry[6] | entry[7] << 8) + " ";
        if (!FindResourceExW(module, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(entry[12] | entry[13] << 8), 1033))
            text += "(image not in 1033) ";
    }
    return text;
}

// Compared as one whole string, so the order, the number of images and the trailing space all
// count.
const char* SixImages = "16x16x8 16x16x24 32x32x8 32x32x24 48x48x8 48x48x24 ";

TEST(ProgramResources, GeneratorVersionComesFromTheBuildDefinition)
{
    VersionData version;
    ASSERT_TRUE(version.Load(ProgramPath("Packwright.exe")));
    EXPECT_EQ(version.Text(L"ProductVersion"), Wide(PACKWRIGHT_PRODUCT_VERSION_TEXT));
    EXPECT_EQ(version.Text(L"FileVersion"), Wide(PACKWRIGHT_PRODUCT_VERSION_TEXT));
    // These nine characters pin the first three numbers; the fourth is left open here and checked
    // only against the build definition.
    EXPECT_EQ(version.Text(L"ProductVersion").substr(0, 9), L"1, 0, 0, ");
    EXPECT_EQ(version.Translations(), std::vector<std::uint32_t>{0x04B00409});
    const VS_FIXEDFILEINFO fixed = version.Fixed();
    // Each DWORD packs two 16-bit numbers, the more significant one in the high word: 1 and 0 give
    // 0x00010000.
    const DWORD ms = PACKWRIGHT_VERSION_MAJOR << 16 | PACKWRIGHT_VERSION_MINOR;
    const DWORD ls = PACKWRIGHT_VERSION_PATCH << 16 | PACKWRIGHT_VERSION_BUILD;
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed.dwProductVersionMS, ms);
    EXPECT_EQ(fixed.dwProductVersionLS, ls);
    EXPECT_EQ(fixed.dwFileVersionMS, ms);
    EXPECT_EQ(fixed.dwFileVersionLS, ls);
}

TEST(ProgramResources, GeneratorHasItsApplicationIcon)
{
    HMODULE module = LoadLibraryExW(ProgramPath("Packwright.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GroupEntries(module, 200), SixImages);
    // Goes further than the directory check by having Windows build a real icon from the group.
    // Without LR_SHARED the handle belongs to the caller, hence DestroyIcon.
    HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(200), IMAGE_ICON, 32, 32, 0);
    EXPECT_NE(icon, nullptr);
    if (icon) DestroyIcon(static_cast<HICON>(icon));
    FreeLibrary(module);
}

TEST(ProgramResources, TemplateHoldsWhatThePipelineStamps)
{
    const std::wstring path = ProgramPath("PackageInstaller.exe");
    VersionData version;
    ASSERT_TRUE(version.Load(path));
    EXPECT_NE(version.Text(L"ProductVersion"), L"<missing>");
    EXPECT_NE(version.Text(L"FileVersion"), L"<missing>");
    EXPECT_EQ(version.Translations(), std::vector<std::uint32_t>{0x04B00409});

    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    // Type 6 is RT_STRING. Block n holds the ids from (n - 1) * 16 on, so block 33 covers 512 to
    // 527.
    for (WORD language : {1033, 1031, 3082, 1036, 1040, 1041, 2052}) {
        EXPECT_NE(FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(33), language), nullptr)
            << "string block 33 in language " << language;
    }
    EXPECT_NE(FindResourceExW(module, L"BIN", MAKEINTRESOURCEW(300), 1033), nullptr);
    // Type 16 is RT_VERSION.
    EXPECT_NE(FindResourceExW(module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), 1033), nullptr);
    // What current icon tools write, so that their files fit the template.
    EXPECT_EQ(GroupEntries(module, 100), "16x16x32 32x32x32 48x48x32 ");
    FreeLibrary(module);
}

// The sixteen entries of string block `block` in exactly `language`; empty when it is missing.
std::vector<std::wstring> StringBlock(HMODULE module, WORD block, WORD language)
{
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(block), language);
    if (!found) return {};
    const auto* units = static_cast<const wchar_t*>(LockResource(LoadResource(module, found)));
    // The resource size is in bytes, while lengths and positions in a string block count 16-bit
    // units.
    const std::size_t count = SizeofResource(module, found) / 2;
    std::vector<std::wstring> entries;
    // Each entry is a length unit followed by that many characters without a null. A length of 3
    // at position 0 puts the text at 1 to 3 and the next length at 4. Unused ids have length 0 and
    // are kept as empty strings, so an index stays equal to the id's place in the block; the min
    // keeps a last entry from reading past the resource.
    for (std::size_t at = 0; entries.size() < 16 && at < count; at += 1 + units[at])
        entries.emplace_back(units + at + 1, std::min<std::size_t>(units[at], count - at - 1));
    return entries;
}

// The %1, %2 ... markers of a text, in order.
std::wstring Markers(const std::wstring& text)
{
    std::wstring markers;
    // "Copy %1 to %2" gives "%1%2"; a percent sign at the very end has no second character and is
    // skipped.
    for (std::size_t at = text.find(L'%'); at != std::wstring::npos && at + 1 < text.size(); at = text.find(L'%', at + 1))
        markers += text.substr(at, 2);
    return markers;
}

// The installer's own texts (ids 1 to 15) exist in every stamped language, and each translation
// takes the same arguments as the U.S. English text, so none is dropped or misplaced when filled.
TEST(ProgramResources, TemplateTextsInEveryLanguageTakeTheSameArguments)
{
    HMODULE module = LoadLibraryExW(ProgramPath("PackageInstaller.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    // Block 1 holds ids 0 to 15, so here the index is the id itself.
    const std::vector<std::wstring> english = StringBlock(module, 1, 1033);
    ASSERT_EQ(english.size(), 16u);
    for (WORD language : {1031, 3082, 1036, 1040, 1041, 2052}) {
        const std::vector<std::wstring> texts = StringBlock(module, 1, language);
        ASSERT_EQ(texts.size(), 16u) << "language " << language;
        for (unsigned id = 1; id <= 15; ++id) {
            EXPECT_FALSE(texts[id].empty()) << "text " << id << " in language " << language;
            std::wstring wanted = Markers(english[id]), got = Markers(texts[id]);
            // Sorts single characters, not markers: "%1%2" and "%2%1" both become "%%12", which
            // lets a translation change the word order but not drop or repeat an argument.
            std::sort(wanted.begin(), wanted.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, wanted) << "markers of text " << id << " in language " << language;
        }
    }
    // Type 5 is RT_DIALOG.
    EXPECT_NE(FindResourceExW(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(200), 1033), nullptr) << "the window";
    FreeLibrary(module);
}

}  // namespace
