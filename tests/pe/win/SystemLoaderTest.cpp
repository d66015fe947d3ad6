// The system's own resource and version functions find in our output exactly what our reader finds,
// for every layout the rewrite produces (in place, moved .reloc and debug sections, appended section).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "platform/Utf.h"
#include "formats/ResourceImage.h"
#include "resources/ResourceUpdate.h"
#include "support/FileHelpers.h"
#include "support/FormatStatusPrint.h"
#include "support/PeBuilder.h"
#include "support/VersionSample.h"

using namespace testpe;

namespace {

// String 519 sits in block 33, slot 7, since 519 / 16 + 1 = 33 and 519 % 16 = 7. A block is 16
// entries in a row, each a 16-bit length and then that many UTF-16 units with no terminator, so
// the 15 unused slots still need their zero length.
Bytes StringBlock519(const std::u16string& text)
{
    Bytes block;
    for (int slot = 0; slot < 16; ++slot) {
        const std::u16string entry = slot == 7 ? text : u"";
        block.push_back(std::uint8_t(entry.size()));
        // The high length byte is fixed at zero, so the text must stay below 256 units.
        block.push_back(0);
        for (char16_t c : entry) {
            block.push_back(std::uint8_t(c));
            block.push_back(std::uint8_t(c >> 8));
        }
    }
    return block;
}

// wchar_t is 16 bits on Windows, so copying unit by unit keeps surrogate pairs intact.
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// MAKEINTRESOURCE for ids, the text for names.
struct KeyArgument {
    explicit KeyArgument(const ResourceKey& key) : text(Wide(key.name)), isName(key.isName), id(key.id) {}
    // For a name the pointer leads into this object's own text, so the object must outlive the
    // call that uses it.
    LPCWSTR Get() const { return isName ? text.c_str() : MAKEINTRESOURCEW(id); }
    std::wstring text;
    bool isName;
    WORD id;
};

} // namespace

// Each case builds an image, updates it once, then reads the result through both ResourceImage and
// the Windows API. What follows .rsrc in the section list decides how it can grow.
TEST(SystemLoader, FindsWhatOurReaderFinds)
{
    struct Case {
        const char* label;
        bool pe32Plus;
        const char* after;   // "", ".reloc", ".data"
    };
    const Case cases[] = {{"in place", true, ""}, {"reloc moved", true, ".reloc"}, {"appended", true, ".data"},
                          {"PE32 appended", false, ".data"}, {"PE32 reloc moved", false, ".reloc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ResourceTree tree;
        tree.Put(ResourceKey::Id(6), ResourceKey::Id(33), 1033, ResourceData::FromBytes(StringBlock519(u"old")));
        tree.Put(ResourceKey::Name(u"MYDATA"), ResourceKey::Name(u"ZED"), 0, ResourceData::FromBytes(Text("kept")));
        tree.Put(ResourceKey::Id(16), ResourceKey::Id(1), 1033, ResourceData::FromBytes(SampleVersionResource()));
        Image image = WithResources(tree, c.pe32Plus);
        if (std::string(c.after) == ".reloc") {
            // One relocation block with just its 8-byte header: page 0x1000, size 8, no entries.
            // Directory 5 is the base relocation directory.
            image.sections.push_back({".reloc", {0, 0x10, 0, 0, 8, 0, 0, 0}, 0x42000040});
            image.directories[5] = {2, 0, 8};
        } else if (std::string(c.after) == ".data") {
            image.sections.push_back({".data", Bytes(64, 1), 0xC0000040});
        }
        const std::u16string path = testfiles::NewFolder(u"loader") + u"\\image.exe";
        testfiles::Write(path, ToString(Build(image)));
        {
            ResourceUpdate update;
            ASSERT_EQ(update.Begin(path), FormatStatus::Ok);
            // A new resource of 20000 bytes takes more than four 4 KiB pages, which forces the
            // section to grow.
            ASSERT_TRUE(update.Update(ResourceKey::Name(u"BIN"), ResourceKey::Id(300), 1033, Bytes(20000, 0x3C)));
            ASSERT_TRUE(update.Update(ResourceKey::Id(6), ResourceKey::Id(33), 1033, StringBlock519(u"Stamped")));
            ASSERT_EQ(update.End(false), FormatStatus::Ok);
        }

        ResourceImage ours;
        ASSERT_EQ(ours.Load(path), FormatStatus::Ok);
        // Three resources to begin with plus BIN/300; the new string block replaces 6/33 instead
        // of adding to the count.
        EXPECT_EQ(ours.Tree().Count(), 4u);
        // Mapped as data, the image runs no code, so PE32 cases also load in a 64-bit test
        // process.
        HMODULE module = LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << GetLastError();
        ours.Tree().ForEach([&](const ResourceKey& type, const ResourceKey& name, std::uint16_t language,
                                const ResourceData& data) {
            const KeyArgument typeArgument(type), nameArgument(name);
            HRSRC found = FindResourceExW(module, typeArgument.Get(), nameArgument.Get(), language);
            ASSERT_NE(found, nullptr) << ToUtf8(type.Describe() + u"/" + name.Describe());
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(ours.ReadBytes(data, bytes));
            // Must come before the memcmp, which would otherwise read past a shorter resource. A
            // failed ASSERT here leaves only the lambda, not the test.
            ASSERT_EQ(SizeofResource(module, found), bytes.size());
            const void* loaded = LockResource(LoadResource(module, found));
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(std::memcmp(loaded, bytes.data(), bytes.size()), 0);
        });
        wchar_t text[64] = {};
        // The return value counts characters without the terminator: 7 for "Stamped".
        EXPECT_EQ(LoadStringW(module, 519, text, 64), 7);
        EXPECT_EQ(std::wstring(text), L"Stamped");
        FreeLibrary(module);
        ours.Close();

        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(Wide(path).c_str(), &handle);
        ASSERT_NE(size, 0u);
        std::vector<std::uint8_t> buffer(size);
        ASSERT_TRUE(GetFileVersionInfoW(Wide(path).c_str(), 0, size, buffer.data()));
        wchar_t* version = nullptr;
        UINT length = 0;
        // 0409 is language 1033 and 04b0 is code page 1200 (UTF-16). The returned pointer leads
        // into buffer. The update never touched this resource, so its original version must still
        // be there.
        ASSERT_TRUE(VerQueryValueW(buffer.data(), L"\\StringFileInfo\\040904b0\\ProductVersion",
                                   reinterpret_cast<void**>(&version), &length));
        EXPECT_EQ(std::wstring(version), L"1.2.3.4");
    }
}
