// pugixml reports a malformed selection by throwing; the layer must turn that into no node.
#include <gtest/gtest.h>

#include "settings/XmlParser.h"

TEST(XmlParserPugi, MalformedSelectionSelectsNothing)
{
    XmlParser parser;
    ASSERT_TRUE(parser.LoadFromText(u"<root><a/></root>"));
    for (const char16_t* name : {u"a[", u"a b", u"", u"]"}) {
        EXPECT_FALSE(parser.SelectFirst(name, parser.RootElement()));
        EXPECT_FALSE(parser.SelectAll(name));
        EXPECT_EQ(parser.GetElementText(name), u"");
    }
}
