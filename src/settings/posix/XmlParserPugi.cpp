// The XML document layer over pugixml.
#include "settings/XmlParser.h"

#include "platform/FileIo.h"
#include "platform/Utf.h"

#include <pugixml.hpp>

#include <cstdint>
#include <new>

// Nodes hold their document, so a node kept past a reload or an Unload never dangles.
struct XmlNode::Impl {
    std::shared_ptr<pugi::xml_document> document;
    pugi::xml_node node;
};

struct XmlNodeList::Impl {
    std::shared_ptr<pugi::xml_document> document;
    pugi::xpath_node_set nodes;
    std::size_t next = 0;
};

struct XmlParser::Engine {
    std::shared_ptr<pugi::xml_document> document;
    pugi::xml_node rootElement;
};

namespace {

// Whitespace-only text between elements is dropped, as the DOM engine on Windows does. Text
// outside the document element is kept only so that DocumentElement can refuse it.
constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_fragment;
// No indentation: the saved document has no whitespace between elements.
constexpr unsigned SaveOptions = pugi::format_raw | pugi::format_no_declaration;

XmlNode Wrap(const std::shared_ptr<pugi::xml_document>& document, pugi::xml_node node)
{
    if (!node) return {};
    return XmlNode(std::make_shared<XmlNode::Impl>(XmlNode::Impl{document, node}));
}

// Walks the subtree without recursion: a hand-made file may nest deeper than the stack allows.
std::string SubtreeText(pugi::xml_node top)
{
    std::string text;
    pugi::xml_node node = top.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != top && !node.next_sibling()) node = node.parent();
        if (node == top) break;
        node = node.next_sibling();
    }
    return text;
}

// The document element of a well-formed document. pugixml also takes fragments (several
// top-level elements, stray text), which the Windows engine refuses; so do we.
pugi::xml_node DocumentElement(const pugi::xml_document& document)
{
    pugi::xml_node element;
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            if (element) return {};
            element = child;
        } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            return {};
        }
    }
    return element;
}

} // namespace

long XmlNodeList::Length() const { return impl ? static_cast<long>(impl->nodes.size()) : 0; }

XmlNode XmlNodeList::NextNode()
{
    if (!impl || impl->next >= impl->nodes.size()) return {};
    return Wrap(impl->document, impl->nodes[impl->next++].node());
}

XmlParser::XmlParser() : engine(std::make_unique<Engine>()) {}

XmlParser::~XmlParser() { Unload(); }

void XmlParser::PrepareThread() {}

bool XmlParser::Open()
{
    if (engine->document) return true;
    engine->document = std::shared_ptr<pugi::xml_document>(new (std::nothrow) pugi::xml_document);
    return engine->document != nullptr;
}

namespace {

// Parses into a fresh document, so nodes of the previous one stay valid for whoever holds them.
template <class Parse>
bool Reload(std::shared_ptr<pugi::xml_document>& slot, pugi::xml_node& rootElement, Parse parse)
{
    rootElement = {};
    try {
        auto document = std::make_shared<pugi::xml_document>();
        slot = document;
        if (!parse(*document)) return false;
        rootElement = DocumentElement(*document);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return static_cast<bool>(rootElement);
}

} // namespace

bool XmlParser::Load(const std::u16string& path)
{
    if (!Open()) return false;
    if (!Reload(engine->document, engine->rootElement, [&](pugi::xml_document& document) {
            // Read here rather than by pugixml, which would also open a folder and size it absurdly.
            platform::InputFile file;
            if (!file.Open(path) || file.Size() > SIZE_MAX) return false;
            std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
            if (!file.ReadAt(0, bytes.data(), bytes.size())) return false;
            return static_cast<bool>(document.load_buffer(bytes.data(), bytes.size(), ParseOptions, pugi::encoding_auto));
        }))
        return false;
    loadedPath = path;
    return true;
}

bool XmlParser::LoadFromText(const std::u16string& text)
{
    if (!Open()) return false;
    return Reload(engine->document, engine->rootElement, [&](pugi::xml_document& document) {
        const std::string bytes = ToUtf8(text);
        return static_cast<bool>(document.load_buffer(bytes.data(), bytes.size(), ParseOptions, pugi::encoding_utf8));
    });
}

bool XmlParser::Save(const std::u16string& path)
{
    if (loadedPath.empty() && path.empty()) return false;
    if (!engine->document || !engine->rootElement) return false;
    try {
        const std::string target = ToUtf8(path.empty() ? loadedPath : path);
        return engine->document->save_file(target.c_str(), "", SaveOptions, pugi::encoding_utf8);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool XmlParser::Unload()
{
    if (!engine->document) return false;
    engine->rootElement = {};
    engine->document.reset();
    loadedPath.clear();
    return true;
}

XmlNode XmlParser::RootElement() const { return Wrap(engine->document, engine->rootElement); }

XmlNodeList XmlParser::SelectNodes(const XmlNode& on, const std::u16string& expression)
{
    if (!on) return {};
    try {
        const pugi::xpath_query query(ToUtf8(expression).c_str());
        auto list = std::make_shared<XmlNodeList::Impl>();
        list->document = on.impl->document;
        list->nodes = on.impl->node.select_nodes(query);
        list->nodes.sort();
        return XmlNodeList(list);
    } catch (...) {
        // pugixml reports a malformed expression by throwing; here it selects nothing.
        return {};
    }
}

XmlNode XmlParser::AddElement(const std::u16string& name, const std::u16string& text, const XmlNode& parent)
{
    if (!engine->document || name.empty()) return {};
    const XmlNode target = parent ? parent : RootElement();
    if (!target) return {};
    try {
        // The element goes into the parent's own document, whichever load that came from.
        pugi::xml_node element = target.impl->node.append_child(ToUtf8(name).c_str());
        if (!element) return {};
        if (!text.empty()) element.text().set(ToUtf8(text).c_str());
        return Wrap(target.impl->document, element);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool XmlParser::SetAttribute(const std::u16string& name, const std::u16string& value, const XmlNode& element)
{
    const XmlNode target = element ? element : RootElement();
    if (!target || target.impl->node.type() != pugi::node_element || name.empty()) return false;
    try {
        const std::string key = ToUtf8(name);
        pugi::xml_attribute attribute = target.impl->node.attribute(key.c_str());
        if (!attribute) attribute = target.impl->node.append_attribute(key.c_str());
        return attribute && attribute.set_value(ToUtf8(value).c_str());
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::u16string XmlParser::GetAttribute(const std::u16string& name, const XmlNode& node)
{
    if (!node) return {};
    return FromUtf8(node.impl->node.attribute(ToUtf8(name).c_str()).value());
}

bool XmlParser::GetText(const XmlNode& node, std::u16string& text)
{
    if (!node) return false;
    // The Windows engine trims white space around an element's text; a hand-indented
    // <displayName> must give the same name on both hosts.
    const std::string whole = SubtreeText(node.impl->node);
    const std::size_t first = whole.find_first_not_of(" \t\r\n");
    text = first == std::string::npos ? std::u16string()
                                      : FromUtf8(whole.substr(first, whole.find_last_not_of(" \t\r\n") + 1 - first));
    return true;
}
