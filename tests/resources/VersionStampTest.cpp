// StampVersion on real targets: the strings, the fixed numbers, and the templates it refuses.
#include <gtest/gtest.h>

#include "ownversion/FileVersionInfo.h"
#include "resources/StamperHandle.h"
#include "resources/ResourceStamper.h"
#include "formats/VersionInfoBuilder.h"
#include "formats/VersionQuery.h"
#include "support/StampFixture.h"

using stampfixture::FileBytes;

namespace {

const ResourceKey VersionType = ResourceKey::Id(ResourceTypeVersion);
const ResourceKey VersionName = ResourceKey::Id(1);

VersionRecord GoodRecord()
{
    VersionRecord record;
    record.fileVersion = {0, 9, 0, 0};
    record.productVersion = {0, 9, 0, 0};
    record.strings = {{u"CompanyName", u"Tests"}, {u"FileVersion", u"0.9.0.0"}, {u"ProductVersion", u"0.9.0.0"}};
    return record;
}

// A copy of the target whose version resource (1033) is replaced by `tree`.
std::u16string TargetWithVersion(const VersionItem& tree)
{
    const std::u16string target = stampfixture::CopyOfTarget(u"version-variant");
    EXPECT_TRUE(stampfixture::Change(target, VersionType, VersionName, 1033, SerializeVersionItem(tree)));
    return target;
}

struct Read {
    std::u16string product, file;
    std::uint32_t fileMs = 0, fileLs = 0, productMs = 0, productLs = 0;
};
Read ReadBack(const std::u16string& target)
{
    FileVersionInfo info;
    EXPECT_TRUE(info.ReadFromFile(target));
    // Filled by position: `product` comes first in Read, and as both strings have one type a swap
    // would still compile. Elements 2 to 5 of the fixed block are the file version's high and low
    // halves, then the product version's.
    return {info.strings[7], info.strings[2], info.fixedInfo[2], info.fixedInfo[3], info.fixedInfo[4],
            info.fixedInfo[5]};
}

} // namespace

TEST(VersionStamp, StringsAndNumbersTakeTheVersionText)
{
    struct StampCase {
        const char* label;
        std::u16string text;
        int expected;
        std::u16string strings;
        std::uint32_t ms, ls;   // fixed numbers afterwards (the template's 0.9.0.0 when not written)
    };
    const StampCase cases[] = {
        {"four parts", u"1.2.3.4", StampOk, u"1.2.3.4", 0x00010002, 0x00030004},
        {"five parts: numbers from the first four", u"1.2.3.4.5", StampOk, u"1.2.3.4.5", 0x00010002, 0x00030004},
        {"three parts: strings written, numbers refused", u"1.2.3", StampUpdateFailed, u"1.2.3", 0x00000009, 0},
        {"longest validated numbers", u"65535.65535.65535.65535", StampOk, u"65535.65535.65535.65535", 0xFFFFFFFF,
         0xFFFFFFFF},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::u16string target = stampfixture::CopyOfTarget(u"version");
        StamperHandle handle;
        CreateStamper(handle, target);
        EXPECT_EQ(StampVersion(handle, c.text), c.expected);
        const Read read = ReadBack(target);
        EXPECT_EQ(read.product, c.strings);
        EXPECT_EQ(read.file, c.strings);
        EXPECT_EQ(read.fileMs, c.ms);
        EXPECT_EQ(read.fileLs, c.ls);
        EXPECT_EQ(read.productMs, c.ms);
        EXPECT_EQ(read.productLs, c.ls);
        // One version resource, still U.S. English, whose root length is its size.
        const auto resource = stampfixture::Resource(target, VersionType, VersionName, 1033);
        ASSERT_TRUE(resource);
        EXPECT_EQ(resource->size(), GetVersionInfoSize(target));
        // The root node's length is its first 16-bit field, low byte first, so bytes 0x10 0x03
        // would mean 0x0310 = 784.
        EXPECT_EQ(std::size_t{(*resource)[0]} | std::size_t{(*resource)[1]} << 8, resource->size());
    }
}

TEST(VersionStamp, StampingTwiceStartsFromTheFirstStamp)
{
    const std::u16string target = stampfixture::CopyOfTarget(u"version-twice");
    StamperHandle handle;
    CreateStamper(handle, target);
    ASSERT_EQ(StampVersion(handle, u"10.20.30.40"), StampOk);
    const std::size_t first = GetVersionInfoSize(target);
    ASSERT_EQ(StampVersion(handle, u"1.2.3.4"), StampOk);
    EXPECT_EQ(GetVersionInfoSize(target), first - 16);   // both nodes lose two units, 8 bytes rounded
    const Read read = ReadBack(target);
    EXPECT_EQ(read.product, u"1.2.3.4");
    EXPECT_EQ(read.productLs, 0x00030004u);
}

TEST(VersionStamp, TemplatesWithoutTheExpectedFormAreRefused)
{
    VersionRecord upper = GoodRecord();
    // Differs from the expected "040904b0" only in the case of the letter, so the stamper's match
    // of the table key has to be case-sensitive.
    upper.tableKey = u"040904B0";
    VersionItem varFirst = VersionInfoTree(GoodRecord());
    std::swap(varFirst.children[0], varFirst.children[1]);
    VersionRecord noFileVersion = GoodRecord();
    // Index 1 is FileVersion in GoodRecord; ProductVersion stays, so the first of the two string
    // steps can succeed.
    noFileVersion.strings.erase(noFileVersion.strings.begin() + 1);
    VersionItem noTranslation = VersionInfoTree(GoodRecord());
    noTranslation.children.pop_back();
    VersionItem noFixed = VersionInfoTree(GoodRecord());
    noFixed.value.clear();
    // The stored length has to follow the cleared value, or the root would announce bytes it does
    // not have.
    noFixed.valueLength = 0;

    struct RefusedCase {
        const char* label;
        VersionItem tree;
        int expected;
        // The steps run in the order ProductVersion, FileVersion, fixed numbers, and each reaches
        // the file by itself, so a later refusal leaves the earlier strings written.
        bool productWritten;
    };
    const RefusedCase cases[] = {
        {"upper-case table key", VersionInfoTree(upper), StampResourceMissing, false},
        {"VarFileInfo first", varFirst, StampResourceMissing, false},
        {"no FileVersion: ProductVersion already written", VersionInfoTree(noFileVersion), StampResourceMissing, true},
        {"no translation: both strings written", noTranslation, StampUpdateFailed, true},
        {"no fixed block: both strings written", noFixed, StampUpdateFailed, true},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::u16string target = TargetWithVersion(c.tree);
        const std::vector<std::uint8_t> before = FileBytes(target);
        StamperHandle handle;
        CreateStamper(handle, target);
        EXPECT_EQ(StampVersion(handle, u"1.2.3.4"), c.expected);
        if (!c.productWritten) {
            EXPECT_EQ(FileBytes(target), before);
            continue;
        }
        std::vector<std::uint8_t> buffer;
        ASSERT_TRUE(GetVersionInfo(target, buffer));
        const std::uint8_t* value = nullptr;
        std::uint32_t length = 0;
        ASSERT_TRUE(QueryVersionValue(buffer.data(), buffer.size(), u"\\StringFileInfo\\040904b0\\ProductVersion",
                                      value, length));
        EXPECT_EQ(length, 8u);
        EXPECT_EQ(value[0], '1');
    }

    const std::u16string noVersion = stampfixture::CopyOfTarget(u"no-version");
    // Passing std::nullopt takes the resource out of the copy.
    ASSERT_TRUE(stampfixture::Change(noVersion, VersionType, VersionName, 1033, std::nullopt));
    StamperHandle handle;
    CreateStamper(handle, noVersion);
    EXPECT_EQ(StampVersion(handle, u"1.2.3.4"), StampResourceMissing);
    // StampVersion ends at its first string step, so the fixed step is called directly to get its
    // own code.
    EXPECT_EQ(handle->SetFixedVersion(u"1.2.3.4"), StampUpdateFailed);
}
