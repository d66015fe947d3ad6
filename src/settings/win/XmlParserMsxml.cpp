// The XML document layer over the system's XML DOM, reached through COM.
#include "settings/XmlParser.h"


#include <objbase.h>
#include <msxml2.h>
#include <oleauto.h>

#include <new>

namespace settings {

namespace {

// DOMDocument and the interfaces asked of it, by value so no import library is needed.
constexpr CLSID DomDocumentClass = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID DomDocumentInterface = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID DomNodeInterface = {0x2933BF80, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr IID DomElementInterface = {0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// Asked of the document for its parser properties.
constexpr IID DomDocument2Interface = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr DWORD AnyServer = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// One counted reference, released when it goes.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { Reset(); }

    void Reset()
    {
        if (pointer) pointer->Release();
        pointer = nullptr;
    }
    T** Out()
    {
        Reset();
        return &pointer;
    }
    T* Get() const { return pointer; }
    T* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    // Hands the reference over to the caller.
    T* Detach()
    {
        T* result = pointer;
        pointer = nullptr;
        return result;
    }

private:
    T* pointer = nullptr;
};

// A BSTR owned for the length of one call.
class OwnedString {
public:
    explicit OwnedString(const std::u16string& text)
        : value(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size())))
    {
    }
    OwnedString(const OwnedString&) = delete;
    OwnedString& operator=(const OwnedString&) = delete;
    ~OwnedString() { SysFreeString(value); }
    BSTR Get() const { return value; }
    explicit operator bool() const { return value != nullptr; }

private:
    BSTR value;
};

// A string variant owned for the length of one call.
class StringVariant {
public:
    explicit StringVariant(const std::u16string& text)
    {
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
    }
    StringVariant(const StringVariant&) = delete;
    StringVariant& operator=(const StringVariant&) = delete;
    ~StringVariant() { VariantClear(&value); }
    const VARIANT& Get() const { return value; }
    explicit operator bool() const { return value.bstrVal != nullptr; }

private:
    VARIANT value;
};

std::u16string FromBstr(BSTR text)
{
    if (!text) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

} // namespace

struct XmlNode::Impl {
    explicit Impl(IXMLDOMNode* owned) : node(owned) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { node->Release(); }
    IXMLDOMNode* node;
};

struct XmlNodeList::Impl {
    explicit Impl(IXMLDOMNodeList* owned) : list(owned) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { list->Release(); }
    IXMLDOMNodeList* list;
};

struct XmlParser::Engine {
    ComRef<IXMLDOMDocument> document;
    ComRef<IXMLDOMElement> rootElement;
};

namespace {

// Takes over one reference of the caller.
XmlNode Wrap(IXMLDOMNode* owned)
{
    if (!owned) return {};
    auto* impl = new (std::nothrow) XmlNode::Impl(owned);
    if (!impl) {
        owned->Release();
        return {};
    }
    return XmlNode(std::shared_ptr<XmlNode::Impl>(impl));
}

// Whether an entity-reference node lies anywhere in the document `top`: an engine that keeps undefined
// references as nodes instead of refusing them must not get them past us. Walked without recursion.
bool HasEntityReference(IXMLDOMNode* top)
{
    ComRef<IXMLDOMNode> node;
    if (top->get_firstChild(node.Out()) != S_OK) return false;
    while (node) {
        DOMNodeType type = NODE_INVALID;
        if (FAILED(node->get_nodeType(&type)) || type == NODE_ENTITY_REFERENCE) return true;
        ComRef<IXMLDOMNode> next;
        if (type == NODE_ELEMENT && node->get_firstChild(next.Out()) == S_OK && next) {
            *node.Out() = next.Detach();
            continue;
        }
        // Up until a node with a next sibling, or back at the top.
        for (;;) {
            if (node->get_nextSibling(next.Out()) == S_OK && next) {
                *node.Out() = next.Detach();
                break;
            }
            ComRef<IXMLDOMNode> parent;
            DOMNodeType parentType = NODE_INVALID;
            if (node->get_parentNode(parent.Out()) != S_OK || !parent || FAILED(parent->get_nodeType(&parentType)))
                return true;
            if (parentType == NODE_DOCUMENT) {
                node.Reset();
                break;
            }
            *node.Out() = parent.Detach();
        }
    }
    return false;
}

bool LoadResult(HRESULT result, VARIANT_BOOL loaded, IXMLDOMDocument* document, ComRef<IXMLDOMElement>& root)
{
    if (FAILED(result) || loaded != VARIANT_TRUE) return false;
    // No document type declaration, whatever the engine's own rule for DTDs.
    ComRef<IXMLDOMDocumentType> doctype;
    if (FAILED(document->get_doctype(doctype.Out())) || doctype) return false;
    if (document->get_documentElement(root.Out()) != S_OK || !root) return false;
    ComRef<IXMLDOMNode> top;
    if (FAILED(document->QueryInterface(DomNodeInterface, reinterpret_cast<void**>(top.Out()))) || !top ||
        HasEntityReference(top.Get())) {
        root.Reset();
        return false;
    }
    return true;
}

} // namespace

long XmlNodeList::Length() const
{
    long length = 0;
    if (!impl || FAILED(impl->list->get_length(&length))) return 0;
    return length;
}

XmlNode XmlNodeList::NextNode()
{
    if (!impl) return {};
    IXMLDOMNode* node = nullptr;
    if (impl->list->nextNode(&node) != S_OK) {
        if (node) node->Release();
        return {};
    }
    return Wrap(node);
}

XmlParser::XmlParser() : engine(std::make_unique<Engine>()) {}

XmlParser::~XmlParser() { Unload(); }

void XmlParser::PrepareThread() { CoInitialize(nullptr); }

bool XmlParser::Open()
{
    if (engine->document) return true;
    if (FAILED(CoCreateInstance(DomDocumentClass, nullptr, AnyServer, DomDocumentInterface,
                                reinterpret_cast<void**>(engine->document.Out())))) {
        engine->document.Reset();
        return false;
    }
    // The callers read the document right after Load returns.
    engine->document->put_async(VARIANT_FALSE);
    // A settings file must not pull other files or addresses into its fields, nor declare
    // entities of its own: a document type declaration is refused outright.
    engine->document->put_resolveExternals(VARIANT_FALSE);
    engine->document->put_validateOnParse(VARIANT_FALSE);
    ComRef<IXMLDOMDocument2> properties;
    if (SUCCEEDED(engine->document->QueryInterface(DomDocument2Interface, reinterpret_cast<void**>(properties.Out()))) &&
        properties) {
        VARIANT prohibit;
        VariantInit(&prohibit);
        prohibit.vt = VT_BOOL;
        prohibit.boolVal = VARIANT_TRUE;
        const OwnedString name(u"ProhibitDTD");
        if (name) properties->setProperty(name.Get(), prohibit);
    }
    return true;
}

bool XmlParser::Load(const std::u16string& path, platform::MaybeCause* cause)
{
    {
        // MSXML opens the path itself and would read a pipe or a device too; nor has it a limit of
        // its own on size or attributes, or a word on a NUL after the document element.
        std::string bytes;
        if (!ReadDocument(path, bytes, cause)) return false;
    }
    if (!Open()) return false;
    engine->rootElement.Reset();
    try {
        const StringVariant source(path);
        if (!source) return false;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        const HRESULT result = engine->document->load(source.Get(), &loaded);
        if (!LoadResult(result, loaded, engine->document.Get(), engine->rootElement)) return false;
    } catch (const std::bad_alloc&) {
        engine->rootElement.Reset();
        return false;
    }
    if (!WithinDepthLimit()) {
        engine->rootElement.Reset();
        return false;
    }
    loadedPath = path;
    return true;
}

bool XmlParser::LoadFromText(const std::u16string& text)
{
    if (!Open()) return false;
    engine->rootElement.Reset();
    const OwnedString source(text);
    if (!source) return false;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT result = engine->document->loadXML(source.Get(), &loaded);
    if (!LoadResult(result, loaded, engine->document.Get(), engine->rootElement)) return false;
    if (WithinDepthLimit()) return true;
    engine->rootElement.Reset();
    return false;
}

bool XmlParser::Serialize(std::string& bytes) const
{
    if (!engine->document || !engine->rootElement) return false;
    // Saved into memory, in the form a save to a file takes, so the caller decides how the bytes
    // reach the disk.
    ComRef<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) || !stream) return false;
    VARIANT target;
    VariantInit(&target);
    target.vt = VT_UNKNOWN;
    target.punkVal = stream.Get();
    if (FAILED(engine->document->save(target))) return false;
    STATSTG info{};
    if (FAILED(stream->Stat(&info, STATFLAG_NONAME)) || info.cbSize.QuadPart > 0x7FFFFFFF) return false;
    const LARGE_INTEGER start{};
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return false;
    try {
        bytes.assign(static_cast<std::size_t>(info.cbSize.QuadPart), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    ULONG read = 0;
    if (!bytes.empty() && (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) ||
                           read != bytes.size()))
        return false;
    return true;
}

bool XmlParser::Unload()
{
    if (!engine->document) return false;
    engine->rootElement.Reset();
    engine->document.Reset();
    loadedPath.clear();
    return true;
}

std::vector<XmlName> XmlParser::DocumentNames() const
{
    return {};
}

XmlNode XmlParser::RootElement() const
{
    IXMLDOMNode* node = nullptr;
    if (!engine->rootElement ||
        FAILED(engine->rootElement->QueryInterface(DomNodeInterface, reinterpret_cast<void**>(&node))))
        return {};
    return Wrap(node);
}

XmlNodeList XmlParser::SelectNodes(const XmlNode& on, const std::u16string& expression)
{
    if (!on) return {};
    const OwnedString query(expression);
    if (!query) return {};
    IXMLDOMNodeList* list = nullptr;
    if (on.impl->node->selectNodes(query.Get(), &list) != S_OK || !list) {
        if (list) list->Release();
        return {};
    }
    auto* impl = new (std::nothrow) XmlNodeList::Impl(list);
    if (!impl) {
        list->Release();
        return {};
    }
    return XmlNodeList(std::shared_ptr<XmlNodeList::Impl>(impl));
}

XmlNode XmlParser::AddElement(const std::u16string& name, const std::u16string& text, const XmlNode& parent)
{
    if (!engine->document) return {};
    const XmlNode target = parent ? parent : RootElement();
    if (!target) return {};
    // The element is made by the parent's own document, whichever load that came from.
    ComRef<IXMLDOMDocument> owner;
    ComRef<IXMLDOMElement> element;
    const OwnedString tag(name);
    if (!tag || target.impl->node->get_ownerDocument(owner.Out()) != S_OK || !owner ||
        owner->createElement(tag.Get(), element.Out()) != S_OK || !element)
        return {};
    IXMLDOMNode* appended = nullptr;
    if (target.impl->node->appendChild(element.Get(), &appended) != S_OK || !appended) {
        if (appended) appended->Release();
        return {};
    }
    XmlNode result = Wrap(appended);
    if (result && !text.empty()) {
        const OwnedString content(text);
        if (content) result.impl->node->put_text(content.Get());
    }
    return result;
}

bool XmlParser::SetAttribute(const std::u16string& name, const std::u16string& value, const XmlNode& element)
{
    ComRef<IXMLDOMElement> target;
    if (element) {
        if (FAILED(element.impl->node->QueryInterface(DomElementInterface, reinterpret_cast<void**>(target.Out()))))
            return false;
    } else if (engine->rootElement) {
        engine->rootElement->AddRef();
        *target.Out() = engine->rootElement.Get();
    }
    if (!target) return false;
    const OwnedString key(name);
    const StringVariant content(value);
    if (!key || !content) return false;
    return target->setAttribute(key.Get(), content.Get()) == S_OK;
}

std::u16string XmlParser::GetAttribute(const std::u16string& name, const XmlNode& node)
{
    if (!node) return {};
    ComRef<IXMLDOMNamedNodeMap> attributes;
    long count = 0;
    if (node.impl->node->get_attributes(attributes.Out()) != S_OK || !attributes ||
        FAILED(attributes->get_length(&count)) || count == 0)
        return {};
    const OwnedString key(name);
    ComRef<IXMLDOMNode> attribute;
    if (!key || attributes->getNamedItem(key.Get(), attribute.Out()) != S_OK || !attribute) return {};
    VARIANT value;
    VariantInit(&value);
    std::u16string result;
    if (SUCCEEDED(attribute->get_nodeValue(&value)) && SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR)))
        result = FromBstr(value.bstrVal);
    VariantClear(&value);
    return result;
}

bool XmlParser::GetText(const XmlNode& node, std::u16string& text)
{
    if (!node) return false;
    BSTR content = nullptr;
    if (FAILED(node.impl->node->get_text(&content))) return false;
    text = FromBstr(content);
    SysFreeString(content);
    return true;
}

} // namespace settings
