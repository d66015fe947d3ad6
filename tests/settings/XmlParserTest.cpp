// The XML document layer: loading, the two selection forms, text, attributes, new elements
// and saving. The same cases run against the engine of each host.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/Utf.h"
#include "settings/XmlParser.h"
#include "support/ScratchFolder.h"
#include "support/XmlBytes.h"

namespace {

// Gives each test a folder of its own and a thread that is ready for the XML engine.
class XmlParserTest : public testing::Test {
protected:
    // GoogleTest calls this before each test body, on the same thread, so the preparation is done
    // before a test creates its first parser.
    void SetUp() override { XmlParser::PrepareThread(); }

    // A parser holding the given document, loaded from a file of the scratch folder.
    void LoadDocument(XmlParser& parser, const std::string& xml)
    {
        // Every call writes to doc.xml, so a second document replaces the file of the first. The
        // ASSERT ends this helper only; the calling test continues, with the document printed to
        // explain what follows.
        ASSERT_TRUE(parser.Load(scratch.Write(u"doc.xml", xml))) << xml;
    }

    ScratchFolder scratch;
};

// Each refusal is followed by a good load on the same object, so both directions are tested: a
// failure clears the document held before, and it does not spoil the next load.
TEST_F(XmlParserTest, LoadRefusesWhatIsNoDocumentAndRecoversAfterwards)
{
    // The content is a pointer so that null can stand for a missing file, as distinct from an
    // empty one.
    struct Case {
        const char* label;
        const char* content;  // null: no file at all
    };
    // Several cases break the rule that a document has exactly one element at the top with no text
    // beside it: two elements, text before or after, or none at all.
    const Case cases[] = {
        {"missing file", nullptr},
        {"empty file", ""},
        {"unclosed element", "<a><b></a>"},
        {"plain text", "settings"},
        {"two document elements", "<a/><b/>"},
        {"text after the document element", "<a/>tail"},
        {"text before the document element", "head<a/>"},
        {"declaration only", "<?xml version=\"1.0\"?>"},
        {"comment only", "<!-- nothing -->"},
        {"truncated attribute", "<a b=\"1"},
    };
    // Lives across all rounds on purpose: from the second round on it holds the good document when
    // the bad file arrives.
    XmlParser parser;
    const std::u16string good = scratch.Write(u"good.xml", "<root a=\"1\"/>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::u16string path = c.content ? scratch.Write(u"bad.xml", c.content) : scratch.File(u"missing.xml");
        EXPECT_FALSE(parser.Load(path));
        // Nothing may stay selectable, neither the good document of the last round nor the
        // readable beginning of a broken one, such as the "a" of the unclosed case.
        EXPECT_FALSE(parser.RootElement());
        EXPECT_FALSE(parser.SelectFirst(u"a"));
        // The exact result is left open, since the first round has no path yet while later rounds
        // still hold that of the good file. What counts is that good.xml is not overwritten after
        // a failed load.
        EXPECT_NE(parser.Save(), XmlSaveResult::Saved);
        // The same object loads a good file right after.
        ASSERT_TRUE(parser.Load(good));
        EXPECT_EQ(parser.LoadedPath(), good);
        EXPECT_EQ(XmlParser::GetAttribute(u"a", parser.RootElement()), u"1");
    }
    // A failed load keeps the path of the last good one.
    EXPECT_FALSE(parser.Load(scratch.File(u"missing.xml")));
    // The path therefore does not tell whether a document is held; after a failed load it names a
    // file whose document is gone.
    EXPECT_EQ(parser.LoadedPath(), good);
    EXPECT_FALSE(parser.Load(scratch.Path()));  // a folder
    EXPECT_FALSE(parser.Load(u""));
}

// The same name is searched with and without a context node, because the two forms differ in
// whether the topmost element can be a result.
TEST_F(XmlParserTest, SelectionBelowAContextAndAcrossTheDocument)
{
    XmlParser parser;
    // Laid out so that wrong answers are visible: the nested installer stands before the direct
    // child, and an inner element carries the root's name but an id instead of a version.
    LoadDocument(parser, "<PackageInstallerGenerator version=\"7\">\n"
                         "  <group>\n"
                         "    <installer sourceFile=\"deep\"/>\n"
                         "  </group>\n"
                         "  <installer sourceFile=\"flat\"><PackageInstallerGenerator id=\"inner\"/></installer>\n"
                         "</PackageInstallerGenerator>\n");
    const XmlNode root = parser.RootElement();
    ASSERT_TRUE(root);

    // Below a context: any depth, document order, never the context itself.
    EXPECT_EQ(XmlParser::GetAttribute(u"sourceFile", parser.SelectFirst(u"installer", root)), u"deep");
    EXPECT_EQ(XmlParser::GetAttribute(u"sourceFile", parser.SelectFirst(TextId::XmlInstaller, root)), u"deep");
    // The root has the name too but is the context, so the inner element is found.
    EXPECT_EQ(XmlParser::GetAttribute(u"id", parser.SelectFirst(u"PackageInstallerGenerator", root)), u"inner");
    // A list is read forward through NextNode. The first call passes over "deep", so the second
    // returns "flat".
    XmlNodeList below = parser.SelectAll(u"installer", root);
    below.NextNode();
    const XmlNode flat = below.NextNode();
    ASSERT_EQ(XmlParser::GetAttribute(u"sourceFile", flat), u"flat");
    // The context has the name that is searched for and contains no other installer, so the result
    // is empty.
    EXPECT_FALSE(parser.SelectFirst(u"installer", flat));
    EXPECT_FALSE(parser.SelectFirst(u"group", parser.SelectFirst(u"group", root)));

    // Without a context: anywhere, the document element first.
    EXPECT_EQ(XmlParser::GetAttribute(u"version", parser.SelectFirst(u"PackageInstallerGenerator")), u"7");
    EXPECT_EQ(XmlParser::GetAttribute(u"version", parser.SelectFirst(TextId::XmlRoot)), u"7");

    // Not const, because each NextNode moves the position.
    XmlNodeList all = parser.SelectAll(u"installer");
    ASSERT_TRUE(all);
    // Asking for the length does not move the position: the next call still returns the first
    // node.
    EXPECT_EQ(all.Length(), 2);
    EXPECT_EQ(XmlParser::GetAttribute(u"sourceFile", all.NextNode()), u"deep");
    EXPECT_EQ(XmlParser::GetAttribute(u"sourceFile", all.NextNode()), u"flat");
    // Past the end comes an empty node, which is what a loop over a list can stop on.
    EXPECT_FALSE(all.NextNode());

    // A search without matches gives a valid list of length 0. A list that tests false means there
    // was no document to search.
    XmlNodeList none = parser.SelectAll(u"location", root);
    ASSERT_TRUE(none);
    EXPECT_EQ(none.Length(), 0);
    EXPECT_FALSE(none.NextNode());
    EXPECT_FALSE(parser.SelectFirst(u"location"));

    // The root's own name below the root: nothing, unless an element below has that name too.
    LoadDocument(parser, "<PackageInstallerGenerator><installer/></PackageInstallerGenerator>");
    // This document has no inner element of the root's name, unlike the first one, so the search
    // below the root comes back empty.
    EXPECT_FALSE(parser.SelectFirst(TextId::XmlRoot, parser.RootElement()));
    EXPECT_TRUE(parser.SelectFirst(TextId::XmlInstaller, parser.RootElement()));
}

// A parser that was never loaded answers every call with an empty result or false, so callers may
// ask without checking first.
TEST_F(XmlParserTest, NothingIsSelectedWithoutADocument)
{
    XmlParser parser;
    EXPECT_FALSE(parser.SelectFirst(u"installer"));
    EXPECT_FALSE(parser.SelectAll(u"installer"));
    EXPECT_EQ(parser.GetElementText(u"installer"), u"");
    EXPECT_FALSE(parser.AddElement(u"installer", u"x"));
    EXPECT_FALSE(parser.SetAttribute(u"version", u"1"));
    // Reading an attribute is a static call that works on the node alone, and an empty node reads
    // as an empty string.
    EXPECT_EQ(XmlParser::GetAttribute(u"version", XmlNode{}), u"");
}

TEST_F(XmlParserTest, ElementTextIsTheWholeSubtreeWithoutIndentation)
{
    XmlParser parser;
    // The indentation is part of the test: the line breaks and spaces around "Notes" are text in
    // XML and must not appear in the result, while CDATA content is plain text and comes out as
    // "a<b".
    LoadDocument(parser, "<root>\n"
                         "  <installer>\n"
                         "    <displayName>\n"
                         "      <inner>Notes</inner>\n"
                         "    </displayName>\n"
                         "    <version>1.2<b>.3</b>.4</version>\n"
                         "    <iconPath/>\n"
                         "    <cdata><![CDATA[a<b]]></cdata>\n"
                         "    <indented>\n      Notes  for\tall\n    </indented>\n"
                         "  </installer>\n"
                         "</root>\n");
    const XmlNode root = parser.RootElement();
    struct Case {
        const char16_t* name;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"displayName", u"Notes"}, {u"version", u"1.2.3.4"}, {u"iconPath", u""},
        {u"cdata", u"a<b"},         {u"missing", u""},
        {u"indented", u"Notes  for\tall"},  // white space around the text goes, inside it stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        // A missing element and an empty one both read as an empty string here, so this call
        // cannot tell them apart.
        EXPECT_EQ(parser.GetElementText(c.name, root), c.text);
    }
    EXPECT_EQ(parser.GetElementText(TextId::XmlDisplayName, root), u"Notes");
    // GetText reports through its return value whether there was a node, and delivers the text in
    // its second argument.
    std::u16string text;
    EXPECT_TRUE(XmlParser::GetText(parser.SelectFirst(u"inner"), text));
    EXPECT_EQ(text, u"Notes");
    EXPECT_FALSE(XmlParser::GetText(XmlNode{}, text));

    // Without indentation the subtree's texts join as they are.
    LoadDocument(parser, "<root><location lcid=\"1031\"><displayName>Noti</displayName><x>zen</x></location></root>");
    // "Noti" and "zen" sit in neighbouring elements and are joined without a separator.
    EXPECT_EQ(parser.GetElementText(u"location"), u"Notizen");
}

// Absence is not reported: a caller that needs to know whether an attribute exists cannot learn it
// from GetAttribute.
TEST_F(XmlParserTest, AttributeEmptyAndAbsentReadAlike)
{
    XmlParser parser;
    LoadDocument(parser, "<root><installer sourceFile=\"\" targetPath=\"C:\\Out\" lcid=\"1031\"/><bare/></root>");
    const XmlNode installer = parser.SelectFirst(u"installer");
    struct Case {
        const char16_t* name;
        const char16_t* value;
    };
    // Three different situations read as an empty string: sourceFile is present but empty,
    // targetFile is absent, and the last entry asks for a name that is itself empty.
    const Case cases[] = {
        {u"sourceFile", u""}, {u"targetPath", u"C:\\Out"}, {u"lcid", u"1031"}, {u"targetFile", u""}, {u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        EXPECT_EQ(XmlParser::GetAttribute(c.name, installer), c.value);
    }
    EXPECT_EQ(XmlParser::GetAttribute(TextId::XmlTargetPath, installer), u"C:\\Out");
    EXPECT_EQ(XmlParser::GetAttribute(u"lcid", parser.SelectFirst(u"bare")), u"");
}

// Builds a document in memory, saves it and inspects it through a second parser, so everything
// checked below has really passed through the file.
TEST_F(XmlParserTest, AddedElementsAndAttributesSurviveSaveAndLoad)
{
    const std::u16string file = scratch.Write(u"doc.xml", "<root/>");
    {
        // The inner block destroys the first parser before the file is read again.
        XmlParser parser;
        ASSERT_TRUE(parser.Load(file));
        // The returned node is needed afterwards as the parent of another element.
        const XmlNode empty = parser.AddElement(u"empty", u"");
        ASSERT_TRUE(empty);
        // Text is passed unescaped. The characters & and < would break the markup if written as
        // they are, so the save has to escape them; reading gives back the same string.
        const XmlNode filled = parser.AddElement(TextId::XmlInstaller, u"Notes & <Co>");
        ASSERT_TRUE(filled);
        // With a node as the last argument the element goes below that node; without one it goes
        // below the document element.
        ASSERT_TRUE(parser.AddElement(u"child", u"inside", empty));
        // Without a node the attribute belongs to the document element, where it is read back
        // later.
        EXPECT_TRUE(parser.SetAttribute(u"version", u"1, 0, 0, 13"));
        EXPECT_TRUE(parser.SetAttribute(TextId::XmlSourceFile, u"C:\\a \"b\".qpk", filled));
        EXPECT_TRUE(parser.SetAttribute(TextId::XmlSourceFile, u"second", filled));  // replaces the value
        // An element cannot have an empty name, so nothing is added and the node returned is
        // empty.
        EXPECT_FALSE(parser.AddElement(u"", u"x"));
        EXPECT_EQ(parser.Save(), XmlSaveResult::Saved);
    }
    XmlParser parser;
    ASSERT_TRUE(parser.Load(file));
    EXPECT_EQ(XmlParser::GetAttribute(u"version", parser.RootElement()), u"1, 0, 0, 13");
    const XmlNode installer = parser.SelectFirst(u"installer");
    EXPECT_EQ(XmlParser::GetAttribute(u"sourceFile", installer), u"second");
    EXPECT_EQ(parser.GetElementText(u"installer"), u"Notes & <Co>");
    // The element got no text of its own; "inside" comes from the child, since the text covers the
    // whole subtree.
    EXPECT_EQ(parser.GetElementText(u"empty"), u"inside");
    const std::string bytes = ScratchFolder::Read(file);
    // Looks at the raw bytes, because a parser that strips indentation would hide white space
    // added around the text.
    EXPECT_NE(bytes.find("<child>inside</child>"), std::string::npos) << bytes;
    // No whitespace between elements; the engine may end the file with a line break.
    EXPECT_FALSE(HasWhitespaceBetweenElements(bytes)) << bytes;
}

// Follows a parser through its states: new, opened, loaded and unloaded, with the result of Save
// in each.
TEST_F(XmlParserTest, SaveNeedsALoadOrAPath)
{
    XmlParser parser;
    // Both path and document are missing here, and the missing path is what gets reported.
    EXPECT_EQ(parser.Save(), XmlSaveResult::NoPath);
    // A refused save must not leave an empty file behind, so the path is checked right after.
    EXPECT_EQ(parser.Save(scratch.File(u"never.xml")), XmlSaveResult::NoDocument);
    EXPECT_FALSE(platform::PathExists(scratch.File(u"never.xml")));
    // Unload returns true when there was a document to drop, hence false here and again on the
    // second call in a row.
    EXPECT_FALSE(parser.Unload());
    // Open gives an empty document. That is enough for Unload to return true, but not for a save.
    EXPECT_TRUE(parser.Open());
    EXPECT_EQ(parser.Save(scratch.File(u"never.xml")), XmlSaveResult::NoDocument);  // a document, but no document element
    EXPECT_TRUE(parser.Unload());
    EXPECT_FALSE(parser.Unload());

    // Saving to another path leaves the loaded file as it was.
    const std::u16string file = scratch.Write(u"doc.xml", "<root/>");
    // From here on the parser has a path of its own, so a save without an argument would go to
    // doc.xml.
    ASSERT_TRUE(parser.Load(file));
    parser.AddElement(u"added", u"");
    EXPECT_EQ(parser.Save(scratch.File(u"copy.xml")), XmlSaveResult::Saved);
    // The added element exists in memory and in the copy; the loaded file still has its original
    // bytes.
    EXPECT_EQ(ScratchFolder::Read(file), "<root/>");
    XmlParser copy;
    ASSERT_TRUE(copy.Load(scratch.File(u"copy.xml")));
    EXPECT_TRUE(copy.SelectFirst(u"added"));

    EXPECT_TRUE(parser.Unload());
    // Unloading forgets the path as well, unlike a failed load, which keeps it.
    EXPECT_EQ(parser.Save(), XmlSaveResult::NoPath);
}

// The two failure results mark different stages: NotCreated when the new file cannot even be
// started, NotWritten when it cannot take its place.
TEST_F(XmlParserTest, SaveReplacesThroughASiblingFileAndLeavesNoOther)
{
    XmlParser parser;
    ASSERT_TRUE(parser.LoadFromText(u"<root/>"));
    const std::u16string missing = scratch.File(u"missing");
    // The sibling file would have to be created in the missing folder, and that folder is not made
    // for it.
    EXPECT_EQ(parser.Save(platform::JoinPath(missing, u"doc.xml")), XmlSaveResult::NotCreated);
    EXPECT_FALSE(platform::PathExists(missing));

    // A folder in the way takes the new file's rename; the new file goes again.
    const std::u16string folder = scratch.File(u"folder.xml");
    ASSERT_TRUE(platform::CreateFolder(folder));
    EXPECT_EQ(parser.Save(folder), XmlSaveResult::NotWritten);
    EXPECT_TRUE(platform::IsDirectory(folder));

    // An existing file is replaced, in contrast to the folder above, which has to stay.
    const std::u16string file = scratch.Write(u"doc.xml", "<old/>");
    ASSERT_EQ(parser.Save(file), XmlSaveResult::Saved);
    EXPECT_NE(ScratchFolder::Read(file).find("<root/>"), std::string::npos);
    // Counted after both a failed and a successful save, so a new file left behind by either would
    // raise the number.
    EXPECT_EQ(ScratchFolder::Entries(scratch.Path()).size(), 2u);  // the folder and the file, no temporaries
}

// This is how a document comes into being without a file to start from: parse a skeleton, add to
// it, save it under a path.
TEST_F(XmlParserTest, LoadFromTextBuildsADocumentWithoutAFile)
{
    XmlParser parser;
    ASSERT_TRUE(parser.LoadFromText(u"<PackageInstallerGenerator/>"));
    // Text has no origin on disk, so a save needs an explicit path.
    EXPECT_EQ(parser.LoadedPath(), u"");
    EXPECT_EQ(parser.Save(), XmlSaveResult::NoPath);  // nowhere to save back to
    ASSERT_TRUE(parser.AddElement(u"installer", u""));
    const std::u16string file = scratch.File(u"made.xml");
    EXPECT_EQ(parser.Save(file), XmlSaveResult::Saved);
    XmlParser again;
    ASSERT_TRUE(again.Load(file));
    EXPECT_TRUE(again.SelectFirst(u"installer", again.RootElement()));
    // The unclosed text fails and takes the earlier document with it, as a failed load from a file
    // does.
    EXPECT_FALSE(parser.LoadFromText(u"<a>"));
    EXPECT_FALSE(parser.RootElement());
}

// Nodes and lists keep what they refer to alive on their own, so callers may hold them while the
// parser moves on to another document.
TEST_F(XmlParserTest, NodesOutliveReloadsAndUnload)
{
    XmlParser parser;
    LoadDocument(parser, "<root><installer sourceFile=\"first\"/></root>");
    const XmlNode kept = parser.SelectFirst(u"installer");
    // Taken here but first read after the unload, so the list too has to outlast the document it
    // came from.
    XmlNodeList list = parser.SelectAll(u"installer");
    // Replaces the document that the node and the list belong to.
    LoadDocument(parser, "<other/>");
    EXPECT_EQ(XmlParser::GetAttribute(u"sourceFile", kept), u"first");
    parser.Unload();
    EXPECT_EQ(XmlParser::GetAttribute(u"sourceFile", list.NextNode()), u"first");
    std::u16string text;
    EXPECT_TRUE(XmlParser::GetText(kept, text));
}

// Each name passes through element text, an attribute value and the file name, which are converted
// along separate ways.
TEST_F(XmlParserTest, NonAsciiTextRoundTrips)
{
    // The last one contains a character above U+FFFF: two units in UTF-16 and four bytes in UTF-8,
    // so a conversion that works unit by unit would damage it.
    const std::u16string names[] = {u"\u30ce\u30fc\u30c8", u"M\u00fcller \u00c4rger \u00df", u"\u4e2d\u6587 \U0001F600"};
    for (const std::u16string& name : names) {
        SCOPED_TRACE(ToUtf8(name));
        XmlParser parser;
        ASSERT_TRUE(parser.LoadFromText(u"<root/>"));
        ASSERT_TRUE(parser.AddElement(u"displayName", name));
        ASSERT_TRUE(parser.SetAttribute(u"sourceFile", name));
        const std::u16string file = scratch.File(u"\u00fc" + name + u".xml");
        ASSERT_EQ(parser.Save(file), XmlSaveResult::Saved);
        XmlParser again;
        ASSERT_TRUE(again.Load(file));
        EXPECT_EQ(again.GetElementText(u"displayName"), name);
        EXPECT_EQ(XmlParser::GetAttribute(u"sourceFile", again.RootElement()), name);
    }
}

// LoadFromText has to apply the same limits as loading a file, since both can receive text of any
// shape.
TEST_F(XmlParserTest, NestingLimitHoldsForTextsToo)
{
    // Opens the given number of elements inside one another and closes them again: nested(2) is
    // "<a><a></a></a>". The result is well-formed for any number above zero, so depth alone can be
    // the reason for a refusal.
    const auto nested = [](int levels) {
        std::u16string text;
        for (int i = 0; i < levels; ++i) text += u"<a>";
        for (int i = 0; i < levels; ++i) text += u"</a>";
        return text;
    };
    XmlParser parser;
    // The limit itself is still allowed; one level more is refused.
    EXPECT_TRUE(parser.LoadFromText(nested(XmlParser::MaxDepth)));
    EXPECT_FALSE(parser.LoadFromText(nested(XmlParser::MaxDepth + 1)));
    // The document accepted just before is gone after the refusal.
    EXPECT_FALSE(parser.RootElement());
    // A document type declaration is refused even where the document is otherwise well-formed. The
    // other two break XML's own rules: an entity that is not declared, and the same attribute
    // twice on one element.
    EXPECT_FALSE(parser.LoadFromText(u"<!DOCTYPE a><a/>"));
    EXPECT_FALSE(parser.LoadFromText(u"<a>&xxe;</a>"));
    EXPECT_FALSE(parser.LoadFromText(u"<a b=\"1\" b=\"2\"/>"));
}

// Serialize returns false both for a new parser and for an opened document without an element, so
// the result must be checked before the bytes are used.
TEST_F(XmlParserTest, SerializeNeedsADocumentElement)
{
    XmlParser parser;
    // Holds some text beforehand, so that the last comparison can tell replacing from appending.
    std::string bytes = "kept";
    EXPECT_FALSE(parser.Serialize(bytes));
    ASSERT_TRUE(parser.Open());
    EXPECT_FALSE(parser.Serialize(bytes));
    ASSERT_TRUE(parser.LoadFromText(u"<root a=\"1\"><b>x</b></root>"));
    ASSERT_TRUE(parser.Serialize(bytes));
    // Only the document is left in the string. It has no XML declaration in front, since the
    // source had none.
    EXPECT_EQ(WithoutTrailingLineBreak(bytes), "<root a=\"1\"><b>x</b></root>");
}

} // namespace
