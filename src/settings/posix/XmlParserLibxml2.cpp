// The XML document layer over libxml2, run as a strict XML 1.0 parser: no DTD, no entities of
// its own, no network, nothing but a well-formed document.
#include "settings/XmlParser.h"

#include "platform/Utf.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdint>
#include <new>
#include <vector>

using platform::FromUtf8;
using platform::ToUtf8;

namespace settings {

namespace {

// One parsed or built document, freed with its last node.
struct Document {
    explicit Document(xmlDocPtr owned) : doc(owned) {}
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document() { xmlFreeDoc(doc); }
    xmlDocPtr doc;
};

} // namespace

struct XmlNode::Impl {
    std::shared_ptr<Document> document;
    xmlNodePtr node;
};

struct XmlNodeList::Impl {
    std::shared_ptr<Document> document;
    std::vector<xmlNodePtr> nodes;
    std::size_t next = 0;
};

struct XmlParser::Engine {
    std::shared_ptr<Document> document;
    xmlNodePtr rootElement = nullptr;
};

namespace {

const xmlChar* X(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }
std::string S(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

void IgnoreMessage(void*, const char*, ...) {}
void IgnoreError(void*, xmlErrorPtr) {}
xmlParserInputPtr RefuseLoad(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// libxml2 writes its complaints to standard error unless told otherwise; ours is the run log's.
// Nothing is ever loaded on a document's behalf either, should a parse get that far.
void QuietLibrary()
{
    static const bool done = [] {
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
        xmlSetStructuredErrorFunc(nullptr, IgnoreError);
        xmlSetExternalEntityLoader(RefuseLoad);
        return true;
    }();
    (void)done;
}

XmlNode Wrap(const std::shared_ptr<Document>& document, xmlNodePtr node)
{
    if (!node) return {};
    return XmlNode(std::make_shared<XmlNode::Impl>(XmlNode::Impl{document, node}));
}

bool IsBlank(const xmlChar* text)
{
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
    return true;
}

// Node after `node` in document order within `top`, skipping the children of `node` when asked.
xmlNodePtr NextInTree(xmlNodePtr node, xmlNodePtr top, bool descend)
{
    if (descend && node->type == XML_ELEMENT_NODE && node->children) return node->children;
    while (node != top && !node->next) node = node->parent;
    return node == top ? nullptr : node->next;
}

// Names are matched as they are written, prefix and all, whatever namespace they are in: the
// Windows engine's selection does so, and settings files were read that way before.
void WrittenName(xmlNodePtr node)
{
    if (!node->ns) return;
    if (node->ns->prefix) {
        const std::string name = S(node->ns->prefix) + ":" + S(node->name);
        xmlNodeSetName(node, X(name));
    }
    node->ns = nullptr;
}

// Whitespace-only text between elements is no content, as on the Windows engine. Walked without
// recursion: a hand-made file may nest deeper than the stack allows.
void Normalise(xmlNodePtr top)
{
    WrittenName(top);
    for (xmlAttrPtr attribute = top->properties; attribute; attribute = attribute->next)
        WrittenName(reinterpret_cast<xmlNodePtr>(attribute));
    for (xmlNodePtr node = top->children; node;) {
        if (node->type == XML_TEXT_NODE && IsBlank(node->content)) {
            xmlNodePtr next = NextInTree(node, top, false);
            xmlUnlinkNode(node);
            xmlFreeNode(node);
            node = next;
            continue;
        }
        if (node->type == XML_ELEMENT_NODE) {
            WrittenName(node);
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
                WrittenName(reinterpret_cast<xmlNodePtr>(attribute));
        }
        node = NextInTree(node, top, true);
    }
}

std::string SubtreeText(xmlNodePtr top)
{
    std::string text;
    for (xmlNodePtr node = top->children; node; node = NextInTree(node, top, true))
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) text += S(node->content);
    return text;
}

// A document type declaration ends the parse before its subset is read: no entity it declares
// is ever expanded, no file or address it names is ever fetched.
void RefuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
}

// The document, or none when the bytes are not one well-formed XML 1.0 document without a
// document type declaration (a prefix nobody declared is no error of XML 1.0 itself). Predefined entities and character references
// are resolved; any other reference is an error, since no declaration can exist.
std::shared_ptr<Document> Parse(const std::string& bytes)
{
    QuietLibrary();
    if (bytes.size() > INT32_MAX) return nullptr;
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser) return nullptr;
    bool doctype = false;
    parser->_private = &doctype;
    parser->sax->internalSubset = RefuseDoctype;
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlCtxtReadMemory(parser, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    const bool wellFormed = parser->wellFormed && !doctype;
    xmlFreeParserCtxt(parser);
    if (!doc) return nullptr;
    auto document = std::shared_ptr<Document>(new (std::nothrow) Document(doc));
    if (!document) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    if (!wellFormed || !xmlDocGetRootElement(doc)) return nullptr;
    Normalise(xmlDocGetRootElement(doc));
    return document;
}

// Serialisation, byte for byte as the settings files written so far: UTF-8, no declaration, no
// whitespace added, empty elements closed short. Characters XML 1.0 cannot carry are left out.
void AppendEscaped(std::string& out, const xmlChar* text, bool attribute)
{
    for (const unsigned char* c = text; c && *c; ++c) {
        switch (*c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += attribute ? ">" : "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\t': out += attribute ? "&#09;" : "\t"; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        case '\r': out += "&#13;"; break;  // a raw CR would read back as LF, in text too
        default:
            if (*c < 0x20) break;
            // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are no characters of XML either.
            if (c[0] == 0xEF && c[1] == 0xBF && (c[2] == 0xBE || c[2] == 0xBF)) {
                c += 2;
                break;
            }
            out += static_cast<char>(*c);
        }
    }
}

// Elements made here have no namespace, and parsed ones have their prefix in the name again.
std::string QualifiedName(xmlNsPtr ns, const xmlChar* name)
{
    return ns && ns->prefix ? S(ns->prefix) + ":" + S(name) : S(name);
}

void AppendNode(std::string& out, xmlNodePtr top)
{
    // Iterative, with the closing tags written on the way back up.
    xmlNodePtr node = top;
    while (node) {
        switch (node->type) {
        case XML_ELEMENT_NODE:
            out += '<';
            out += QualifiedName(node->ns, node->name);
            for (xmlNsPtr declared = node->nsDef; declared; declared = declared->next) {
                out += declared->prefix ? " xmlns:" + S(declared->prefix) + "=\"" : std::string(" xmlns=\"");
                AppendEscaped(out, declared->href, true);
                out += '"';
            }
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                out += ' ';
                out += QualifiedName(attribute->ns, attribute->name);
                out += "=\"";
                xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);  // raw, escaped below
                AppendEscaped(out, value, true);
                xmlFree(value);
                out += '"';
            }
            if (node->children) {
                out += '>';
                node = node->children;
                continue;
            }
            out += "/>";
            break;
        case XML_TEXT_NODE: AppendEscaped(out, node->content, false); break;
        case XML_CDATA_SECTION_NODE: out += "<![CDATA[" + S(node->content) + "]]>"; break;
        case XML_COMMENT_NODE: out += "<!--" + S(node->content) + "-->"; break;
        case XML_PI_NODE:
            out += "<?" + S(node->name);
            if (node->content && *node->content) out.append(" ").append(S(node->content));
            out += "?>";
            break;
        default: break;
        }
        while (node != top && !node->next) {
            node = node->parent;
            out += "</" + QualifiedName(node->ns, node->name) + ">";
        }
        node = node == top ? nullptr : node->next;
    }
}

} // namespace

long XmlNodeList::Length() const { return impl ? static_cast<long>(impl->nodes.size()) : 0; }

XmlNode XmlNodeList::NextNode()
{
    if (!impl || impl->next >= impl->nodes.size()) return {};
    return Wrap(impl->document, impl->nodes[impl->next++]);
}

XmlParser::XmlParser() : engine(std::make_unique<Engine>()) {}

XmlParser::~XmlParser() { Unload(); }

void XmlParser::PrepareThread() { QuietLibrary(); }

bool XmlParser::Open()
{
    if (engine->document) return true;
    QuietLibrary();
    xmlDocPtr doc = xmlNewDoc(X("1.0"));
    if (!doc) return false;
    engine->document = std::shared_ptr<Document>(new (std::nothrow) Document(doc));
    if (!engine->document) xmlFreeDoc(doc);
    return engine->document != nullptr;
}

bool XmlParser::Load(const std::u16string& path, platform::MaybeCause* cause)
{
    if (!Open()) return false;
    engine->rootElement = nullptr;
    try {
        std::string bytes;
        if (!ReadDocument(path, bytes, cause)) return false;
        std::shared_ptr<Document> document = Parse(bytes);
        if (!document) return false;
        engine->document = document;
        engine->rootElement = xmlDocGetRootElement(document->doc);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!WithinDepthLimit()) {
        engine->rootElement = nullptr;
        return false;
    }
    loadedPath = path;
    return true;
}

bool XmlParser::LoadFromText(const std::u16string& text)
{
    if (!Open()) return false;
    engine->rootElement = nullptr;
    try {
        std::shared_ptr<Document> document = Parse(ToUtf8(text));
        if (!document) return false;
        engine->document = document;
        engine->rootElement = xmlDocGetRootElement(document->doc);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (WithinDepthLimit()) return true;
    engine->rootElement = nullptr;
    return false;
}

bool XmlParser::Serialize(std::string& bytes) const
{
    if (!engine->document || !engine->rootElement) return false;
    try {
        bytes.clear();
        for (xmlNodePtr node = engine->document->doc->children; node; node = node->next)
            if (node->type != XML_DTD_NODE) AppendNode(bytes, node);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool XmlParser::Unload()
{
    if (!engine->document) return false;
    engine->rootElement = nullptr;
    engine->document.reset();
    loadedPath.clear();
    return true;
}

std::vector<XmlName> XmlParser::DocumentNames() const
{
    std::vector<XmlName> names;
    const xmlNodePtr top = engine->rootElement;
    for (xmlNodePtr node = top; node; node = NextInTree(node, top, true)) {
        if (node->type != XML_ELEMENT_NODE) continue;
        const long line = xmlGetLineNo(node);
        names.push_back({false, FromUtf8(S(node->name)), line});
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
            names.push_back({true, FromUtf8(S(attribute->name)), line});
    }
    return names;
}

XmlNode XmlParser::RootElement() const { return Wrap(engine->document, engine->rootElement); }

XmlNodeList XmlParser::SelectNodes(const XmlNode& on, const std::u16string& expression)
{
    if (!on) return {};
    xmlXPathContextPtr context = xmlXPathNewContext(on.impl->document->doc);
    if (!context) return {};
    context->node = on.impl->node;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(ToUtf8(expression)), context);
    xmlXPathFreeContext(context);
    // A malformed expression selects nothing.
    if (!result || result->type != XPATH_NODESET) {
        xmlXPathFreeObject(result);
        return {};
    }
    auto list = std::shared_ptr<XmlNodeList::Impl>(new (std::nothrow) XmlNodeList::Impl{on.impl->document, {}, 0});
    try {
        if (list && result->nodesetval) {
            xmlXPathNodeSetSort(result->nodesetval);
            for (int i = 0; i < result->nodesetval->nodeNr; ++i)
                if (result->nodesetval->nodeTab[i]->type == XML_ELEMENT_NODE)
                    list->nodes.push_back(result->nodesetval->nodeTab[i]);
        }
    } catch (const std::bad_alloc&) {
        list.reset();
    }
    xmlXPathFreeObject(result);
    return list ? XmlNodeList(list) : XmlNodeList{};
}

XmlNode XmlParser::AddElement(const std::u16string& name, const std::u16string& text, const XmlNode& parent)
{
    if (!engine->document) return {};
    const XmlNode target = parent ? parent : RootElement();
    if (!target || target.impl->node->type != XML_ELEMENT_NODE) return {};
    const std::string tag = ToUtf8(name);
    // A name XML does not allow would make the saved file unreadable.
    if (tag.empty() || xmlValidateName(X(tag), 0) != 0) return {};
    // The element goes into the parent's own document, whichever load that came from.
    xmlNodePtr element = xmlNewDocNode(target.impl->node->doc, nullptr, X(tag), nullptr);
    if (!element) return {};
    if (!text.empty()) xmlNodeAddContent(element, X(ToUtf8(text)));
    xmlAddChild(target.impl->node, element);
    return Wrap(target.impl->document, element);
}

bool XmlParser::SetAttribute(const std::u16string& name, const std::u16string& value, const XmlNode& element)
{
    const XmlNode target = element ? element : RootElement();
    if (!target || target.impl->node->type != XML_ELEMENT_NODE) return false;
    const std::string key = ToUtf8(name);
    if (key.empty() || xmlValidateName(X(key), 0) != 0) return false;
    return xmlSetProp(target.impl->node, X(key), X(ToUtf8(value))) != nullptr;
}

std::u16string XmlParser::GetAttribute(const std::u16string& name, const XmlNode& node)
{
    if (!node || node.impl->node->type != XML_ELEMENT_NODE) return {};
    xmlChar* value = xmlGetNoNsProp(node.impl->node, X(ToUtf8(name)));
    const std::u16string result = FromUtf8(S(value));
    xmlFree(value);
    return result;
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

} // namespace settings
