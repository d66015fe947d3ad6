// Version values looked up in VS_VERSIONINFO blobs, in memory and from files.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "pe/ByteWriter.h"
#include "formats/VersionQuery.h"
#include "support/FileHelpers.h"
#include "support/PeBuilder.h"
#include "support/ByteFields.h"
#include "support/VersionSample.h"

// Looks up values in version resources by path, first in memory and then through executables
// written to disk. SampleVersionResource supplies the bytes, and QueryVersionValue walks from the
// root through the keys of the path and returns a pointer into those bytes with a length. One test
// corrupts node lengths and cuts the buffer at each size to see that the walk ends and stays
// inside. The file test puts the same kind of resource into a built executable and expects it back
// byte for byte.
TEST(VersionQuery, PathsAndKeys)
{
    const std::vector<std::uint8_t> blob =
        SampleVersionResource({{u"CompanyName", u"Vendor"}, {u"ProductVersion", u"1.2.3.4"}, {u"FileVersion", u"5.6"}});
    struct Case {
        const char* label;
        std::u16string path;
        bool found;
        std::u16string text;   // for text values
        std::uint32_t length;
    };
    const Case cases[] = {
        {"root", u"\\", true, u"", 52},
        {"empty path is the root", u"", true, u"", 52},
        {"translation", u"\\VarFileInfo\\Translation", true, u"", 4},
        {"string", u"\\StringFileInfo\\040904b0\\ProductVersion", true, u"1.2.3.4", 8},
        {"case-insensitive keys", u"\\stringfileinfo\\040904B0\\PRODUCTVERSION", true, u"1.2.3.4", 8},
        {"later sibling", u"\\StringFileInfo\\040904b0\\FileVersion", true, u"5.6", 4},
        {"doubled separators", u"\\\\StringFileInfo\\\\040904b0\\CompanyName", true, u"Vendor", 7},
        {"prefix of a key", u"\\StringFileInfo\\040904b0\\ProductVersio", false, u"", 0},
        {"longer than a key", u"\\StringFileInfo\\040904b0\\ProductVersionX", false, u"", 0},
        {"missing table", u"\\StringFileInfo\\040704b0\\ProductVersion", false, u"", 0},
        {"missing string", u"\\StringFileInfo\\040904b0\\Comments", false, u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::uint8_t* value = nullptr;
        std::uint32_t length = 0;
        ASSERT_EQ(QueryVersionValue(blob.data(), blob.size(), c.path, value, length), c.found);
        // A path that isn't found has no value to compare.
        if (!c.found) continue;
        EXPECT_EQ(length, c.length);
        if (!c.text.empty()) {
            EXPECT_EQ(bytefields::TextValue(value, length), c.text);
        }
    }
    const std::uint8_t* value = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(QueryVersionValue(blob.data(), blob.size(), u"\\", value, length));
    // The signature that starts a VS_FIXEDFILEINFO, which shows that the root's value begins after
    // the key's padding.
    EXPECT_EQ(bytefields::U32At({value, length}, 0), 0xFEEF04BDu);
    ASSERT_TRUE(QueryVersionValue(blob.data(), blob.size(), u"\\VarFileInfo\\Translation", value, length));
    // Two 16-bit words, language 0x0409 and then code page 0x04B0, read here as one little-endian
    // number; the table key 040904b0 names the same pair.
    EXPECT_EQ(bytefields::U32At({value, length}, 0), 0x04B00409u);
}

TEST(VersionQuery, HostileBlobsFailWithoutLooping)
{
    const std::vector<std::uint8_t> good = SampleVersionResource();
    const std::u16string path = u"\\StringFileInfo\\040904b0\\FileVersion";
    // Offsets of the first node inside StringFileInfo (the string table) and of the root's wLength.
    const std::size_t stringFileInfo = 92;   // 6 + 32 key bytes, padded: 40, + 52 fixed
    const std::size_t table = stringFileInfo + 36;   // header 6 + "StringFileInfo\0" 30
    // Confirms that the offsets worked out by hand hit the first letter of each key. Otherwise the
    // damage below would land elsewhere and the lookups could fail for another reason.
    ASSERT_EQ(bytefields::U16At(good, stringFileInfo + 6), u'S');
    ASSERT_EQ(bytefields::U16At(good, table + 6), u'0');
    struct Case {
        const char* label;
        std::size_t at;
        std::uint16_t wLength;
    };
    // A length of 0 would keep a walk over siblings on the same node for ever, and 4 is less than
    // the 6-byte header. A root length of 10 leaves room for just two characters of the key.
    const Case cases[] = {
        {"zero child length", table, 0},
        {"child length inside its header", table, 4},
        {"child length past its parent", table, 0x7FFF},
        {"root length past the buffer", 0, 0xFFFF},
        {"root length cuts the key", 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::uint8_t> bad = good;
        // wLength is the first word of a node, so the node's own offset is the place to write.
        StoreU16(bad.data() + c.at, c.wLength);
        const std::uint8_t* value = nullptr;
        std::uint32_t length = 0;
        EXPECT_FALSE(QueryVersionValue(bad.data(), bad.size(), path, value, length));
    }
    // Every truncation of the buffer is refused or answered inside it.
    for (std::size_t size = 0; size < good.size(); ++size) {
        // Copied into a vector of its own size, so a read beyond the cut leaves the allocation and
        // a memory checker can notice it.
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        const std::uint8_t* value = nullptr;
        std::uint32_t length = 0;
        if (QueryVersionValue(cut.data(), cut.size(), path, value, length)) {
            // The length of a string counts 16-bit units, so the value ends 2 * length bytes after
            // its start. Being found or not is both accepted; only the bounds matter.
            EXPECT_LE(value + 2 * length, cut.data() + cut.size()) << size;
        }
    }
}

TEST(VersionQuery, FileBufferIsExactlyTheResource)
{
    const std::vector<std::uint8_t> blob = SampleVersionResource();
    ResourceTree tree;
    // Type 16 is RT_VERSION, and 1033 is 0x0409, US English.
    tree.Put(ResourceKey::Id(16), ResourceKey::Id(1), 1033, ResourceData::FromBytes(blob));
    const std::u16string folder = testfiles::NewFolder(u"version");
    const std::u16string withVersion = folder + platform::PathSeparator + u"with.exe";
    const std::u16string without = folder + platform::PathSeparator + u"without.exe";
    testfiles::Write(withVersion, testpe::ToString(testpe::Build(testpe::WithResources(tree))));
    // Still a proper executable, only with an empty resource tree, so the lookup fails for lack of
    // a version and not for a broken file.
    testfiles::Write(without, testpe::ToString(testpe::Build(testpe::WithResources(ResourceTree()))));

    EXPECT_EQ(GetVersionInfoSize(withVersion), blob.size());
    std::vector<std::uint8_t> buffer;
    ASSERT_TRUE(GetVersionInfo(withVersion, buffer));
    EXPECT_EQ(buffer, blob);
    // A file without a version and a file that doesn't exist both give size 0.
    EXPECT_EQ(GetVersionInfoSize(without), 0u);
    EXPECT_FALSE(GetVersionInfo(without, buffer));
    EXPECT_EQ(GetVersionInfoSize(folder + u"/missing.exe"), 0u);
}
