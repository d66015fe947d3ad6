// Rewriting the strings and the fixed numbers of a version resource at byte level.
#include <gtest/gtest.h>

#include "pe/ByteReader.h"
#include "pe/ByteWriter.h"
#include "formats/VersionInfoBuilder.h"
#include "formats/VersionQuery.h"
#include "formats/VersionRewrite.h"
#include "support/ByteFields.h"
#include "support/FormatStatusPrint.h"
#include "support/VersionLayout.h"

namespace {

// Builds version resources, rewrites a string or the fixed numbers in them and compares the result
// byte for byte or through offsets. TemplateRecord feeds VersionInfoTree and SerializeVersionItem,
// ReplaceVersionString then produces a new resource, and WriteFixedVersion changes one in place.
// Query and ReadLengths read the results back, one through the lookup code and one from known
// offsets, so a string that can still be found doesn't hide a wrong enclosing length. Several
// tests rely on the order of the strings here: FileVersion is at index 1 and ProductVersion is the
// last.
VersionRecord TemplateRecord(std::u16string productVersion, std::u16string fileVersion)
{
    VersionRecord record;
    record.fileVersion = {0, 9, 0, 0};
    record.productVersion = {0, 9, 0, 0};
    record.strings = {{u"CompanyName", u"Tests"},
                      {u"FileVersion", std::move(fileVersion)},
                      {u"ProductName", u"Template"},
                      {u"ProductVersion", std::move(productVersion)}};
    return record;
}

std::u16string Query(const std::vector<std::uint8_t>& resource, const std::u16string& path)
{
    const std::uint8_t* value = nullptr;
    std::uint32_t length = 0;
    // A marker instead of an empty string, so a missing value can't pass for one that is present
    // but empty.
    if (!QueryVersionValue(resource.data(), resource.size(), path, value, length)) return u"<missing>";
    return bytefields::TextValue(value, length);
}

// Offsets of the root, the StringFileInfo block and the 040904b0 table in a resource built by
// VersionInfoTree: fixed block of 52 bytes, then the first child.
struct Lengths {
    std::uint16_t root, stringInfo, table;
};
// Reads the first word of each of the three nested nodes. The offsets hold only while the root has
// its 52-byte value and StringFileInfo is its first child: 40 + 52 = 92 for the block and 92 + 36
// = 128 for the table.
Lengths ReadLengths(const std::vector<std::uint8_t>& resource)
{
    const std::size_t stringInfo = 40 + 52;                      // root key "VS_VERSION_INFO" ends at 38, pads to 40
    const std::size_t table = stringInfo + 36;                   // "StringFileInfo": 6 + 30 bytes
    return {bytefields::U16At(resource, 0), bytefields::U16At(resource, stringInfo), bytefields::U16At(resource, table)};
}

} // namespace

TEST(VersionRewrite, NodeLayoutAndLengthChanges)
{
    struct RewriteCase {
        const char* label;
        std::u16string oldProduct, oldFile, key, value;
        int delta;   // change of the resource size and of the three enclosing lengths
    };
    const RewriteCase cases[] = {
        // FileVersion has k = 12: the new node is exact, 32 + 2v bytes.
        {"equal rounded lengths leave every length", u"0.9.0.0", u"9.8.7.6", u"FileVersion", u"1.2.3.4", 0},
        {"four bytes shorter shrinks by 4", u"0.9.0.0", u"1.2.3.4.5", u"FileVersion", u"1.2.3.4", -4},
        {"longer value grows", u"0.9.0.0", u"1", u"FileVersion", u"1.2.3.4", 12},
        // ProductVersion has k = 15 and is the table's last child: the blocks end with its 36 + 2v bytes.
        {"a value of the same length leaves every length", u"1.2.3.4", u"0.9.0.0", u"ProductVersion", u"1.2.3.4", 0},
        {"five parts are written as they are", u"0.9.0.0", u"0.9.0.0", u"ProductVersion", u"1.2.3.4.5", 4},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::uint8_t> old = SerializeVersionItem(VersionInfoTree(TemplateRecord(c.oldProduct, c.oldFile)));
        std::vector<std::uint8_t> result;
        ASSERT_EQ(ReplaceVersionString(old, c.key, c.value, result), DataFormatStatus::Ok);
        // Both sizes are made signed first, because an unsigned difference would wrap when the
        // resource shrinks.
        EXPECT_EQ(static_cast<long>(result.size()) - static_cast<long>(old.size()), c.delta);
        const Lengths before = ReadLengths(old);
        const Lengths after = ReadLengths(result);
        // The string lies inside the table, the table inside StringFileInfo and that inside the
        // root, so the three lengths must change by the same amount. The 16-bit values are
        // promoted to int, which lets the difference be negative.
        EXPECT_EQ(after.root - before.root, c.delta);
        EXPECT_EQ(after.stringInfo - before.stringInfo, c.delta);
        EXPECT_EQ(after.table - before.table, c.delta);
        EXPECT_EQ(Query(result, u"\\StringFileInfo\\040904b0\\" + c.key), c.value);
        // Neighbours and the VarFileInfo block stay as they were.
        EXPECT_EQ(Query(result, u"\\StringFileInfo\\040904b0\\CompanyName"), u"Tests");
        EXPECT_EQ(Query(result, u"\\StringFileInfo\\040904b0\\ProductName"), u"Template");
        // The version string that was not rewritten must still have the value it was built with.
        const std::u16string other = c.key == u"FileVersion" ? u"ProductVersion" : u"FileVersion";
        EXPECT_EQ(Query(result, u"\\StringFileInfo\\040904b0\\" + other),
                  c.key == u"FileVersion" ? c.oldProduct : c.oldFile);
        const std::uint8_t* value = nullptr;
        std::uint32_t length = 0;
        // VarFileInfo lies behind the rewritten block and moves with it; it is found only if the
        // lengths before it lead to its new place.
        ASSERT_TRUE(QueryVersionValue(result.data(), result.size(), u"\\VarFileInfo\\Translation", value, length));
        EXPECT_EQ(length, 4u);
        EXPECT_EQ(bytefields::U32At({value, length}, 0), 0x04B00409u);
    }
}

TEST(VersionRewrite, TheNewNodeHasTheStampersExactBytes)
{
    const std::vector<std::uint8_t> old = SerializeVersionItem(VersionInfoTree(TemplateRecord(u"0.9", u"0.9")));
    std::vector<std::uint8_t> result;
    ASSERT_EQ(ReplaceVersionString(old, u"ProductVersion", u"1.2.3.4", result), DataFormatStatus::Ok);
    // ProductVersion is the table's last child; k = 15, v = 8: the value starts at 36, wLength 52.
    std::vector<std::uint8_t> expected = {52, 0, 8, 0, 1, 0};
    // Each ASCII character becomes its byte followed by a zero, which is UTF-16 little endian.
    for (const char16_t c : std::u16string(u"ProductVersion")) expected.insert(expected.end(), {std::uint8_t(c), 0});
    // The key's terminator brings the node to 6 + 28 + 2 = 36 bytes, a multiple of 4, so no
    // padding comes before the value.
    expected.insert(expected.end(), {0, 0});
    for (const char16_t c : std::u16string(u"1.2.3.4")) expected.insert(expected.end(), {std::uint8_t(c), 0});
    expected.insert(expected.end(), {0, 0});   // the terminator ends the node, already a multiple of 4
    ASSERT_GE(result.size(), expected.size());
    // The table is the last thing in StringFileInfo, which precedes VarFileInfo (its 68 bytes).
    const std::size_t varFileInfo = result.size() - 68;
    // The node can be located by counting back from VarFileInfo because its 52 bytes need no
    // padding behind them.
    const std::vector<std::uint8_t> node(result.begin() + static_cast<long>(varFileInfo - expected.size()),
                                         result.begin() + static_cast<long>(varFileInfo));
    EXPECT_EQ(node, expected);
}

TEST(VersionRewrite, ResourcesThatLackThePathAreRefused)
{
    const VersionRecord good = TemplateRecord(u"0.9", u"0.9");
    VersionRecord upper = good;
    // The rewrite compares table keys with their case, although QueryVersionValue finds a table
    // under either spelling.
    upper.tableKey = u"040904B0";
    VersionRecord german = good;
    german.tableKey = u"040704b0";
    VersionItem varFirst = VersionInfoTree(good);
    // The same two blocks in the other order: the rewrite expects StringFileInfo as the first
    // child and doesn't search further.
    std::swap(varFirst.children[0], varFirst.children[1]);
    VersionItem wrongRoot = VersionInfoTree(good);
    wrongRoot.key = u"VS_VERSIONINFO";
    VersionRecord noFileVersion = good;
    // Index 1 is FileVersion in TemplateRecord's list. A missing string is refused and not added.
    noFileVersion.strings.erase(noFileVersion.strings.begin() + 1);

    std::vector<std::uint8_t> rootTooLong = SerializeVersionItem(VersionInfoTree(good));
    // The root now claims 4 bytes more than the resource has.
    StoreU16(rootTooLong.data(), static_cast<std::uint16_t>(rootTooLong.size() + 4));
    std::vector<std::uint8_t> zeroChild = SerializeVersionItem(VersionInfoTree(good));
    StoreU16(zeroChild.data() + 92 + 36, 0);   // the 040904b0 table's wLength
    std::vector<std::uint8_t> truncated = SerializeVersionItem(VersionInfoTree(good));
    // 60 bytes end inside the fixed block, which runs from 40 to 92, while the root's length still
    // states the full size.
    truncated.resize(60);

    struct RefusedCase {
        const char* label;
        std::vector<std::uint8_t> resource;
        std::u16string key;
    };
    const RefusedCase cases[] = {
        {"upper-case table key", SerializeVersionItem(VersionInfoTree(upper)), u"ProductVersion"},
        {"only another language's table", SerializeVersionItem(VersionInfoTree(german)), u"ProductVersion"},
        {"VarFileInfo as first child", SerializeVersionItem(varFirst), u"ProductVersion"},
        {"root key not VS_VERSION_INFO", SerializeVersionItem(wrongRoot), u"ProductVersion"},
        {"no FileVersion string", SerializeVersionItem(VersionInfoTree(noFileVersion)), u"FileVersion"},
        {"key compared with its case", SerializeVersionItem(VersionInfoTree(good)), u"productversion"},
        {"root longer than the resource", rootTooLong, u"ProductVersion"},
        {"a zero length inside", zeroChild, u"ProductVersion"},
        {"truncated resource", truncated, u"ProductVersion"},
        {"empty resource", {}, u"ProductVersion"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::uint8_t> result;
        EXPECT_EQ(ReplaceVersionString(c.resource, c.key, u"1.2.3.4", result), DataFormatStatus::BadVersionData);
        // A refusal must not hand back a partly rewritten resource.
        EXPECT_TRUE(result.empty());
    }
}

TEST(VersionRewrite, ResultsBeyondSixteenBitLengthsAreRefused)
{
    const std::vector<std::uint8_t> old = SerializeVersionItem(VersionInfoTree(TemplateRecord(u"0.9", u"0.9")));
    std::vector<std::uint8_t> result;
    // The node would need 32 + 2 * 40001 = 80034 bytes, but wLength holds at most 65535. The
    // status differs from BadVersionData because the old resource is in order and only the new
    // text is too long.
    EXPECT_EQ(ReplaceVersionString(old, u"FileVersion", std::u16string(40000, u'9'), result), DataFormatStatus::DoesNotFit);
}

TEST(VersionRewrite, FixedVersionTextsParseAsTheStamperReadsThem)
{
    struct ParseCase {
        const char* text;
        bool ok;
        // Two parts are packed into each number, the earlier one in the high half: 1.2 becomes
        // 0x00010002 and 3.4 becomes 0x00030004.
        std::uint32_t ms, ls;
    };
    // Three parts are split off at runs of dots, and what follows the third part's dot is the
    // fourth, which must not be empty. Numbers are read as far as they go: " 7" is 7, "+8" is 8,
    // "x9" is 0 and "10y" is 10, or 0x0A. That is why "1.2.3..4" is accepted with a last part of 0
    // while "1.2.3." is refused.
    const ParseCase cases[] = {
        {"1.2.3.4", true, 0x00010002, 0x00030004},
        {"1.2.3.4.5", true, 0x00010002, 0x00030004},   // the rest "4.5" reads as 4
        {"1..2...3.4", true, 0x00010002, 0x00030004},  // runs of dots separate once
        {".1.2.3.4", true, 0x00010002, 0x00030004},
        {"1.2.3..4", true, 0x00010002, 0x00030000},    // the rest ".4" reads as 0
        {"65535.65535.65535.65535", true, 0xFFFFFFFF, 0xFFFFFFFF},
        {" 7.+8.x9.10y", true, 0x00070008, 0x0000000A},
        {"1.2.3", false, 0, 0},
        {"1.2.3.", false, 0, 0},
        {"1.2", false, 0, 0},
        {"", false, 0, 0},
        {"...", false, 0, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::u16string text;
        for (const char* p = c.text; *p; ++p) text.push_back(static_cast<char16_t>(*p));
        std::uint32_t ms = 0;
        std::uint32_t ls = 0;
        ASSERT_EQ(ParseFixedVersion(text, ms, ls), c.ok);
        // The outputs are not compared for a refused text.
        if (!c.ok) continue;
        EXPECT_EQ(ms, c.ms);
        EXPECT_EQ(ls, c.ls);
    }
    // Only the return value is checked below: the limit concerns the text's length, and 253 digits
    // are too large for a part anyway.
    std::uint32_t ms = 0;
    std::uint32_t ls = 0;
    EXPECT_TRUE(ParseFixedVersion(u"1.2.3." + std::u16string(253, u'4'), ms, ls));    // 259 characters
    EXPECT_FALSE(ParseFixedVersion(u"1.2.3." + std::u16string(254, u'4'), ms, ls));   // 260 do not fit
}

TEST(VersionRewrite, FixedNumbersGoOnlyWhereTheFixedBlockIs)
{
    std::vector<std::uint8_t> buffer = SerializeVersionItem(VersionInfoTree(TemplateRecord(u"0.9", u"0.9")));
    const std::vector<std::uint8_t> before = buffer;
    ASSERT_TRUE(WriteFixedVersion(buffer, 0x00010002, 0x00030004));
    // The fixed block starts at 40 and the four version fields fill its bytes 8 to 23, so
    // everything outside 48 to 63 must be as before.
    for (std::size_t i = 0; i < buffer.size(); ++i)
        if (i < 40 + 8 || i >= 40 + 24) {
            ASSERT_EQ(buffer[i], before[i]) << "byte " << i;
        }
    // File version and product version get the same pair of numbers: the high halves are at 8 and
    // 16, the low halves at 12 and 20.
    for (const std::size_t field : {8u, 16u}) EXPECT_EQ(bytefields::U32At(buffer, 40 + field), 0x00010002u);
    for (const std::size_t field : {12u, 20u}) EXPECT_EQ(bytefields::U32At(buffer, 40 + field), 0x00030004u);

    // A root whose value is not a 52-byte block would have its first child overwritten.
    VersionItem noFixed = VersionInfoTree(TemplateRecord(u"0.9", u"0.9"));
    // Value and stated length are cleared together, so the root consistently has no value and its
    // first child starts where the fixed block would be.
    noFixed.value.clear();
    noFixed.valueLength = 0;
    std::vector<std::uint8_t> lying = SerializeVersionItem(noFixed);
    EXPECT_FALSE(WriteFixedVersion(lying, 1, 2));
    std::vector<std::uint8_t> cut(before.begin(), before.begin() + 60);
    // The root's length is set to match the cut buffer, so the refusal has to come from the fixed
    // block, which would need 40 + 52 = 92 bytes.
    StoreU16(cut.data(), 60);
    EXPECT_FALSE(WriteFixedVersion(cut, 1, 2));
}

TEST(VersionRewrite, ALastChildsParentsEndWithItsNewBytes)
{
    // Resource compilers end a block at its last child's last byte; after the rewrite the table and
    // StringFileInfo end exactly where the new node's bytes end, whether or not it needs padding.
    struct LastCase {
        const char* label;
        std::vector<std::pair<std::u16string, std::u16string>> strings;   // the last one is rewritten
        std::u16string value;
        // The node's wLength, without the padding that may follow it.
        std::size_t newLength;
    };
    const LastCase cases[] = {
        {"ProductVersion of 54 bytes stays 54", {{u"FileVersion", u"0.9"}, {u"ProductVersion", u"1.0.0.10"}},
         u"2.0.0.10", 54},
        {"ProductVersion of 54 bytes becomes 52", {{u"FileVersion", u"0.9"}, {u"ProductVersion", u"1.0.0.10"}},
         u"1.2.3.4", 52},
        {"ProductVersion of 52 bytes becomes 54", {{u"FileVersion", u"0.9"}, {u"ProductVersion", u"1.2.3.4"}},
         u"1.0.0.10", 54},
        {"FileVersion of 50 bytes becomes 48", {{u"ProductVersion", u"0.9"}, {u"FileVersion", u"0.9.0.10"}},
         u"1.2.3.4", 48},
    };
    for (const LastCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The empty versions don't matter, as the whole list of strings is replaced in the next
        // line.
        VersionRecord record = TemplateRecord(u"", u"");
        record.strings = c.strings;
        const std::vector<std::uint8_t> old = SerializeVersionItem(VersionInfoTree(record));
        const std::u16string key = c.strings.back().first;
        std::vector<std::uint8_t> result;
        ASSERT_EQ(ReplaceVersionString(old, key, c.value, result), DataFormatStatus::Ok);
        EXPECT_EQ(Query(result, u"\\StringFileInfo\\040904b0\\" + key), c.value);
        EXPECT_EQ(Query(result, u"\\StringFileInfo\\040904b0\\" + c.strings.front().first), c.strings.front().second);
        // VarFileInfo (68 bytes) follows the new node's padding at once.
        const std::size_t nodeOffset = result.size() - 68 - (c.newLength + 3) / 4 * 4;
        EXPECT_EQ(bytefields::U16At(result, nodeOffset), c.newLength);
        const Lengths after = ReadLengths(result);
        // StringFileInfo starts at 92 and the table at 128. Start plus length must be the end of
        // the node's own bytes for both, so the padding counts for neither.
        EXPECT_EQ(40 + 52 + after.stringInfo, nodeOffset + c.newLength);
        EXPECT_EQ(40 + 52 + 36 + after.table, nodeOffset + c.newLength);
        // The root, unlike the two blocks, also covers that padding, because VarFileInfo follows
        // it.
        EXPECT_EQ(after.root, result.size());
        EXPECT_EQ(versionlayout::Faults(result), std::vector<std::string>{});
        const std::uint8_t* value = nullptr;
        std::uint32_t length = 0;
        EXPECT_TRUE(QueryVersionValue(result.data(), result.size(), u"\\VarFileInfo\\Translation", value, length));
    }
}

TEST(VersionRewrite, ANodeThatEndsTheResourceLeavesNoPaddingBehind)
{
    // Without VarFileInfo the rewritten string is the resource's last byte; the root still covers
    // exactly the resource.
    for (const std::u16string value : {u"1.2.3.4", u"1.0.0.10", u"1"}) {
        SCOPED_TRACE(std::string(value.begin(), value.end()));
        VersionItem tree = VersionInfoTree(TemplateRecord(u"0.9.0.10", u"0.9"));
        // VarFileInfo is the second and last child of the built tree, so removing it leaves the
        // rewritten string at the very end.
        tree.children.pop_back();
        const std::vector<std::uint8_t> old = SerializeVersionItem(tree);
        std::vector<std::uint8_t> result;
        ASSERT_EQ(ReplaceVersionString(old, u"ProductVersion", value, result), DataFormatStatus::Ok);
        EXPECT_EQ(bytefields::U16At(result, 0), result.size());
        EXPECT_EQ(versionlayout::Faults(result), std::vector<std::string>{});
        EXPECT_EQ(Query(result, u"\\StringFileInfo\\040904b0\\ProductVersion"), value);
    }
}
