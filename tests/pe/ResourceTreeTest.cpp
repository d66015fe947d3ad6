// Key order and tree edits: the order the loader's binary search relies on.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Utf.h"
#include "pe/ResourceTree.h"

using namespace pe;
using platform::ToUtf8;

TEST(ResourceTree, KeyOrderIsTheLoadersOrder)
{
    // Names first, by the code units of their upper-case form ('_' is 0x5F, after 'Z'); then ids ascending.
    std::vector<ResourceKey> keys = {ResourceKey::Id(300),        ResourceKey::Name(u"_x"),  ResourceKey::Id(3),
                                     ResourceKey::Name(u"zed"),   ResourceKey::Name(u"a_"),  ResourceKey::Id(16),
                                     ResourceKey::Name(u"AB"),    ResourceKey::Name(u"A"),   ResourceKey::Name(u"BIN")};
    // The input is shuffled, so the result depends on KeyOrder alone. AB must come before A_
    // because 'B' is 0x42 and '_' is 0x5F; folding to lower case would turn that round, since 'b'
    // is 0x62. Ids compare as numbers, so 3 comes before 16 and 300.
    std::sort(keys.begin(), keys.end(), KeyOrder());
    std::vector<std::u16string> order;
    for (const ResourceKey& key : keys) order.push_back(key.Describe());
    const std::vector<std::u16string> expected = {u"A", u"AB", u"A_", u"BIN", u"ZED", u"_X", u"#3", u"#16", u"#300"};
    EXPECT_EQ(order, expected);

    KeyOrder less;
    // Filled in field by field instead of through Name(), so the name keeps its lower-case letters
    // and the comparison itself has to fold them.
    ResourceKey mixed;   // as a file may spell it
    mixed.isName = true;
    mixed.name = u"Bin";
    // Neither key being less than the other is what makes them equivalent to an ordered container
    // or a binary search; one direction alone would not show that.
    EXPECT_FALSE(less(mixed, ResourceKey::Name(u"BIN")));
    EXPECT_FALSE(less(ResourceKey::Name(u"BIN"), mixed));
    EXPECT_TRUE(mixed == ResourceKey::Name(u"bin"));
    // A name made of digits stays a name and must not match the id of the same value.
    EXPECT_FALSE(ResourceKey::Name(u"1") == ResourceKey::Id(1));
    EXPECT_EQ(ToUpperUtf16(u"\u00e9a"), u"\u00e9A");   // only ASCII letters fold
}

TEST(ResourceTree, PutReplacesRemovePrunes)
{
    ResourceTree tree;
    const ResourceKey bin = ResourceKey::Name(u"BIN");
    // The first two calls share type, name and language, so the second overwrites {1, 2} with {3}.
    // Four calls therefore leave three resources.
    tree.Put(bin, ResourceKey::Id(300), 1033, ResourceData::FromBytes({1, 2}));
    tree.Put(bin, ResourceKey::Id(300), 1033, ResourceData::FromBytes({3}));
    // Empty data is still a resource: it is counted, found and visited, with size 0.
    tree.Put(bin, ResourceKey::Id(300), 1031, ResourceData::FromBytes({}));
    tree.Put(ResourceKey::Id(6), ResourceKey::Id(33), 1033, ResourceData::FromBytes({4}));
    EXPECT_EQ(tree.Count(), 3u);
    // Looked up in lower case on purpose. The check is an ASSERT because the next lines
    // dereference what Find returns.
    ASSERT_NE(tree.Find(ResourceKey::Name(u"bin"), ResourceKey::Id(300), 1033), nullptr);
    EXPECT_EQ(tree.Find(bin, ResourceKey::Id(300), 1033)->bytes, std::vector<std::uint8_t>{3});
    EXPECT_EQ(tree.Find(bin, ResourceKey::Id(300), 1031)->Size(), 0u);

    std::vector<std::string> visited;
    tree.ForEach([&](const ResourceKey& type, const ResourceKey& name, std::uint16_t language, const ResourceData&) {
        visited.push_back(ToUtf8(type.Describe() + u"/" + name.Describe()) + "/" + std::to_string(language));
    });
    // Language 1031 is visited before 1033 although it was added later, and the named type before
    // the numbered one.
    EXPECT_EQ(visited, (std::vector<std::string>{"BIN/#300/1031", "BIN/#300/1033", "#6/#33/1033"}));

    EXPECT_TRUE(tree.Remove(bin, ResourceKey::Id(300), 1031));
    // The same triple again: nothing is left to remove, and the return value says so.
    EXPECT_FALSE(tree.Remove(bin, ResourceKey::Id(300), 1031));
    EXPECT_TRUE(tree.Remove(bin, ResourceKey::Id(300), 1033));
    EXPECT_EQ(tree.AllTypes().count(bin), 0u);   // empty tables go with their last resource
    EXPECT_EQ(tree.Count(), 1u);
}
