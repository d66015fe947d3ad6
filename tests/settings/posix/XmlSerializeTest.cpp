// The Linux engine's serialisation, byte for byte as settings files were written before: which
// characters are escaped in attributes and in text, and which ones XML cannot carry at all.
#include <gtest/gtest.h>

#include "platform/Utf.h"
#include "settings/XmlParser.h"

using namespace settings;
using platform::FromUtf8;

namespace {

TEST(XmlSerialize, EscapesAsSettingsFilesHaveAlwaysBeenWritten)
{
    struct Case {
        const char* label;
        std::u16string value;
        const char* attribute;  // as written between the quotes
        const char* text;       // as written as element content
        std::u16string kept = {};   // what an attribute reads back as; empty: the value itself
    };
    const Case cases[] = {
        {"markup", u"a&b<c>d\"e'f", "a&amp;b&lt;c>d&quot;e'f", "a&amp;b&lt;c&gt;d\"e'f"},
        {"tab, line feed, carriage return", u"1\t2\n3\r4", "1&#09;2&#10;3&#13;4", "1\t2\n3&#13;4"},
        {"end of a CDATA section", u"]]>", "]]>", "]]&gt;"},
        {"non-ASCII as UTF-8", u"\u00fc\u30ce\U0001F600", "\xc3\xbc\xe3\x83\x8e\xf0\x9f\x98\x80",
         "\xc3\xbc\xe3\x83\x8e\xf0\x9f\x98\x80"},
        {"white space kept", u"  C:\\Out  ", "  C:\\Out  ", "  C:\\Out  "},
        // No XML document can hold these; they are left out, so the file stays readable.
        {"control characters", u"a\x01" u"b\x1f" u"c", "abc", "abc", u"abc"},
        {"non-characters", u"x\uFFFEy\uFFFFz", "xyz", "xyz", u"xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        XmlParser parser;
        ASSERT_TRUE(parser.LoadFromText(u"<r/>"));
        ASSERT_TRUE(parser.SetAttribute(u"a", c.value));
        ASSERT_TRUE(parser.AddElement(u"t", c.value));
        ASSERT_TRUE(parser.AddElement(u"e", u""));
        std::string bytes;
        ASSERT_TRUE(parser.Serialize(bytes));
        EXPECT_EQ(bytes, std::string("<r a=\"") + c.attribute + "\"><t>" + c.text + "</t><e/></r>");

        // What was written reads back; attribute values exactly.
        XmlParser again;
        ASSERT_TRUE(again.LoadFromText(FromUtf8(bytes)));
        EXPECT_EQ(XmlParser::GetAttribute(u"a", again.RootElement()), c.kept.empty() ? c.value : c.kept);
    }
}

// A raw CR in text would read back as LF, and a display name saved so would change the next installer.
TEST(XmlSerialize, CarriageReturnsInTextReadBack)
{
    XmlParser parser;
    ASSERT_TRUE(parser.LoadFromText(u"<r/>"));
    ASSERT_TRUE(parser.AddElement(u"displayName", u"a\rb\r\nc"));
    std::string bytes;
    ASSERT_TRUE(parser.Serialize(bytes));
    XmlParser again;
    ASSERT_TRUE(again.LoadFromText(FromUtf8(bytes)));
    EXPECT_EQ(again.GetElementText(u"displayName"), u"a\rb\r\nc");
}

TEST(XmlSerialize, ParsedDocumentsKeepTheirNamesAndLoseTheirIndentation)
{
    XmlParser parser;
    ASSERT_TRUE(parser.LoadFromText(u"<?xml version=\"1.0\"?>\n<r xmlns:n=\"urn:n\">\n  <n:a n:b=\"1\">x</n:a>\n"
                                    u"  <!--c--><![CDATA[<y>]]>\n</r>\n"));
    std::string bytes;
    ASSERT_TRUE(parser.Serialize(bytes));
    EXPECT_EQ(bytes, "<r xmlns:n=\"urn:n\"><n:a n:b=\"1\">x</n:a><!--c--><![CDATA[<y>]]></r>");
}

} // namespace
