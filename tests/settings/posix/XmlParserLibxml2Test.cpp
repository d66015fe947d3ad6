// libxml2 reports a malformed selection as an error of its own; the layer must turn that into no node
// and keep the library's complaint off standard error. (The Windows engine under wine fails on
// such expressions itself, and the program never builds one.)
#include <gtest/gtest.h>

#include "platform/Utf.h"
#include "settings/XmlParser.h"

using namespace settings;
using platform::ToUtf8;

TEST(XmlParserLibxml2, MalformedSelectionSelectsNothingQuietly)
{
    XmlParser parser;
    ASSERT_TRUE(parser.LoadFromText(u"<root><a/></root>"));
    testing::internal::CaptureStderr();
    for (const char16_t* name : {u"a[", u"a b", u"", u"]", u"n:a"}) {
        SCOPED_TRACE(ToUtf8(name));
        EXPECT_FALSE(parser.SelectFirst(name, parser.RootElement()));
        EXPECT_EQ(parser.SelectAll(name).Length(), 0);
        EXPECT_EQ(parser.GetElementText(name), u"");
    }
    EXPECT_FALSE(parser.LoadFromText(u"<a>\x01</a>"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
