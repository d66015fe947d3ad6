// The engine-independent half of the XML document layer: selection expressions, the
// string-table forms of every operation, and element text.
#include "settings/XmlParser.h"

#include "text/Texts.h"
#include "platform/FileIo.h"

#include <new>

bool XmlParser::Save(const std::u16string& path)
{
    if (loadedPath.empty() && path.empty()) return false;
    std::string bytes;
    if (!Serialize(bytes)) return false;
    platform::OutputFile file;
    if (!file.Create(path.empty() ? loadedPath : path)) return false;
    const bool written = file.Write(bytes.data(), bytes.size());
    return file.Close() && written;
}

bool XmlParser::WithinDepthLimit() const
{
    // Both engines answer one path expression the same way, so the limit holds alike on both hosts.
    std::u16string deeper = u"*";
    for (int level = 2; level <= MaxDepth; ++level) deeper += u"/*";
    XmlNodeList below = SelectNodes(RootElement(), deeper);
    return below && below.Length() == 0;
}

XmlNodeList XmlParser::SelectAll(const std::u16string& name, const XmlNode& context)
{
    try {
        // The name goes in unchanged; a name that breaks the expression simply selects nothing.
        if (context) return SelectNodes(context, u".//" + name);
        const XmlNode root = RootElement();
        if (root) return SelectNodes(root, u"//" + name);
    } catch (const std::bad_alloc&) {
    }
    return {};
}

XmlNode XmlParser::SelectFirst(const std::u16string& name, const XmlNode& context)
{
    XmlNodeList list = SelectAll(name, context);
    return list ? list.NextNode() : XmlNode{};
}

std::u16string XmlParser::GetElementText(const std::u16string& name, const XmlNode& context)
{
    std::u16string text;
    const XmlNode node = SelectFirst(name, context);
    if (!node || !GetText(node, text)) return {};
    return text;
}

XmlNode XmlParser::SelectFirst(TextId nameId, const XmlNode& context) { return SelectFirst(LoadText(nameId), context); }

XmlNodeList XmlParser::SelectAll(TextId nameId, const XmlNode& context) { return SelectAll(LoadText(nameId), context); }

XmlNode XmlParser::AddElement(TextId nameId, const std::u16string& text, const XmlNode& parent)
{
    return AddElement(LoadText(nameId), text, parent);
}

bool XmlParser::SetAttribute(TextId nameId, const std::u16string& value, const XmlNode& element)
{
    return SetAttribute(LoadText(nameId), value, element);
}

std::u16string XmlParser::GetElementText(TextId nameId, const XmlNode& context)
{
    return GetElementText(LoadText(nameId), context);
}

std::u16string XmlParser::GetAttribute(TextId nameId, const XmlNode& node)
{
    return GetAttribute(LoadText(nameId), node);
}
