// The bytes of a written resource section, against a layout worked out by hand.
#include <gtest/gtest.h>

#include "pe/RsrcLayout.h"
#include "support/PeBuilder.h"

using namespace testpe;

namespace {

Bytes Hex(const std::string& text)
{
    Bytes bytes;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) bytes.push_back(std::uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

TEST(RsrcLayout, OneNamedAndTwoIdTypesByHand)
{
    ResourceTree tree;
    tree.Put(ResourceKey::Id(16), ResourceKey::Id(1), 1033, ResourceData::FromBytes(Text("v")));
    tree.Put(ResourceKey::Id(6), ResourceKey::Id(33), 1033, ResourceData::FromBytes(Text("xyz"), 1252));
    tree.Put(ResourceKey::Name(u"bin"), ResourceKey::Id(300), 1033, ResourceData::FromBytes(Text("AB")));
    RsrcLayout layout;
    ASSERT_TRUE(BuildRsrcLayout(tree, 0x3000, layout));

    // Tables breadth-first (root 0, name tables 40/64/88, language tables 112/136/160), data entries
    // 184/200/216, the name "BIN" at 232, then each blob at a multiple of 8 (240, 248, 256).
    const Bytes expected = Hex(
        "00000000 00000000 0000 0000 0100 0200"   // root: 1 named, 2 ids
        "e8000080 28000080  06000000 40000080  10000000 58000080"
        "00000000 00000000 0000 0000 0000 0100  2c010000 70000080"   // BIN -> 300
        "00000000 00000000 0000 0000 0000 0100  21000000 88000080"   // 6 -> 33
        "00000000 00000000 0000 0000 0000 0100  01000000 a0000080"   // 16 -> 1
        "00000000 00000000 0000 0000 0000 0100  09040000 b8000000"   // languages: leaves, high bit clear
        "00000000 00000000 0000 0000 0000 0100  09040000 c8000000"
        "00000000 00000000 0000 0000 0000 0100  09040000 d8000000"
        "f0300000 02000000 00000000 00000000"   // DataRVA is section RVA + offset
        "f8300000 03000000 e4040000 00000000"   // code page 1252 kept
        "00310000 01000000 00000000 00000000"
        "0300 4200 4900 4e00"                   // "BIN": a length, no terminator
        "4142 000000000000  78797a 0000000000  76");
    Bytes written = layout.directory;
    for (const RsrcLayout::Blob& blob : layout.blobs) {
        written.resize(blob.offset, 0);
        std::vector<std::uint8_t> data;
        ASSERT_TRUE(blob.data->Read(data));
        written.insert(written.end(), data.begin(), data.end());
    }
    EXPECT_EQ(FirstDifferences(written, expected, 8), "");
    EXPECT_EQ(layout.size, expected.size());
    EXPECT_EQ(layout.directory.size(), 240u);
}

TEST(RsrcLayout, RefusesWhatThirtyTwoBitsCannotHold)
{
    ResourceTree tree;
    tree.Put(ResourceKey::Id(10), ResourceKey::Id(1), 0, ResourceData::FromBytes(Text("x")));
    RsrcLayout layout;
    EXPECT_FALSE(BuildRsrcLayout(tree, 0xFFFFFFF0u, layout));   // the last blob's RVA would wrap
    ResourceTree longName;
    longName.Put(ResourceKey::Name(std::u16string(0x10000, u'A')), ResourceKey::Id(1), 0, ResourceData::FromBytes({}));
    EXPECT_FALSE(BuildRsrcLayout(longName, 0x1000, layout));   // a name length is 16 bits
    EXPECT_TRUE(BuildRsrcLayout(tree, 0x1000, layout));
}
