// The Windows programs' texts: the STRINGTABLE resource the build makes of the text table holds
// exactly the table, as the C++ compiler reads it and as the Linux build compiles it in.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "platform/Utf.h"
#include "support/StampFixture.h"
#include "text/Texts.h"

using namespace text;
using platform::ToUtf8;
using platform::ToWide;

namespace {

using TextMap = std::map<int, std::u16string>;

const TextMap& Expected()
{
#define PW_PATH_SEPARATOR "\\"
#define PW_TEXT(id, name, text) {id, u"" text},
    static const TextMap table = {
#include "text/TextTable.inc"
    };
#undef PW_TEXT
#undef PW_PATH_SEPARATOR
    return table;
}

// Every non-empty string of every block of the module's string table, with the languages seen.
struct StringTable {
    TextMap texts;
    std::map<WORD, int> blocksPerLanguage;
};

BOOL CALLBACK AddBlockLanguage(HMODULE module, LPCWSTR, LPCWSTR name, WORD language, LONG_PTR out)
{
    auto& table = *reinterpret_cast<StringTable*>(out);
    ++table.blocksPerLanguage[language];
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(6), name, language);
    const auto* units = static_cast<const char16_t*>(LockResource(LoadResource(module, found)));
    const std::size_t count = SizeofResource(module, found) / 2;
    const int firstId = (static_cast<int>(reinterpret_cast<ULONG_PTR>(name)) - 1) * 16;
    std::size_t at = 0;
    for (int entry = 0; entry < 16 && at < count; ++entry) {
        const std::size_t length = units[at];
        EXPECT_LE(at + 1 + length, count) << "block " << firstId / 16 + 1 << " overruns its resource";
        if (at + 1 + length > count) break;
        if (length > 0) table.texts[firstId + entry] = std::u16string(units + at + 1, length);
        at += 1 + length;
    }
    return TRUE;
}

BOOL CALLBACK AddBlock(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR out)
{
    EXPECT_TRUE(IS_INTRESOURCE(name)) << "a string block has a number";
    if (IS_INTRESOURCE(name)) EnumResourceLanguagesW(module, type, name, AddBlockLanguage, out);
    return TRUE;
}

TEST(StringTableResource, GeneratorCarriesExactlyTheTable)
{
    const std::u16string path = stampfixture::BuildPath("bin/Packwright.exe");
    HMODULE module = LoadLibraryExW(ToWide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << ToUtf8(path);
    StringTable table;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(6), AddBlock, reinterpret_cast<LONG_PTR>(&table));
    FreeLibrary(module);

    EXPECT_EQ(table.texts, Expected());
    // One block per sixteen ids in U.S. English, the program's only language.
    ASSERT_EQ(table.blocksPerLanguage.size(), 1u);
    EXPECT_EQ(table.blocksPerLanguage.begin()->first, 1033);
    ASSERT_FALSE(Expected().empty());
    EXPECT_EQ(Expected().begin()->first, 501);
    EXPECT_EQ(Expected().rbegin()->first, 837);
}

TEST(StringTableResource, LoadTextReadsTheProgramsOwnTable)
{
    for (const auto& [id, text] : Expected()) {
        EXPECT_EQ(LoadText(TextId{id}), text) << id;
        // The 8-bit loader, which the early start-up check uses, gives the same ASCII text.
        char narrow[1024];
        const int length = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), narrow, sizeof(narrow));
        EXPECT_EQ(std::u16string(narrow, narrow + (length > 0 ? length : 0)), text) << id;
    }
    // The loader reads ids modulo 65536; the table does not.
    for (int missing : {-1, 0, 500, 829, 900, 0x10000 + 501}) EXPECT_EQ(LoadText(TextId{missing}), u"") << missing;
}

} // namespace
