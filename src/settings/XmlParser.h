// The few XML document operations the settings file needs, over the host's XML engine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/FailureCause.h"
#include "text/TextId.h"

namespace settings {

// A counted reference to one node of a document; empty when there is none. Copies share the
// node, and the node keeps its document alive.
class XmlNode {
public:
    struct Impl;

    XmlNode() = default;
    explicit XmlNode(std::shared_ptr<Impl> node) : impl(std::move(node)) {}
    explicit operator bool() const { return impl != nullptr; }

    std::shared_ptr<Impl> impl;
};

// The result of a selection, in document order, walked with NextNode.
class XmlNodeList {
public:
    struct Impl;

    XmlNodeList() = default;
    explicit XmlNodeList(std::shared_ptr<Impl> list) : impl(std::move(list)) {}
    explicit operator bool() const { return impl != nullptr; }

    long Length() const;
    // The next node of the list; empty once the list is used up.
    XmlNode NextNode();

    std::shared_ptr<Impl> impl;
};

// How a save ended; the step that failed has recorded its cause (FailureCause.h), the first two excepted.
enum class XmlSaveResult {
    Saved,
    NoPath,       // no path given and none loaded
    NoDocument,   // nothing to write: no document element, or it could not be serialised
    NotCreated,   // no file can be created beside the target; nothing was written
    NotWritten,   // writing, syncing or renaming the new file failed; the target is as it was
};

// An element's or attribute's name as the loaded document has it, with the line it stands on
// (an attribute: its element's line).
struct XmlName {
    bool attribute = false;
    std::u16string name;
    long line = 0;
};

class XmlParser {
public:
    XmlParser();
    ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // Prepares the calling thread for the engine (Windows: the COM apartment). Call it before the
    // first Open; it is never undone.
    static void PrepareThread();

    bool Open();
    // True when the file is one well-formed XML 1.0 document: no document type declaration, no
    // entity references but the five predefined ones and character references, no duplicate
    // attribute, proper UTF-8 or UTF-16 (or a declared encoding), nesting within MaxDepth.
    // `cause` (when given) tells why the file could not be read, where it could not.
    bool Load(const std::u16string& path, platform::MaybeCause* cause = nullptr);
    // Load from a text held in memory, by the same rules; the loaded path stays as it was.
    bool LoadFromText(const std::u16string& text);
    // The document as the engine serialises it; false without a document element.
    bool Serialize(std::string& bytes) const;
    // Writes Serialize's bytes to the file; an empty path saves to the path of the last Load. The
    // bytes go into a sibling file, which keeps an old file's permissions and is synced before it is
    // renamed over the path, so the old file survives every failure on the way.
    // `cause` (when given) tells why a file could not be created, written or renamed.
    XmlSaveResult Save(const std::u16string& path = {}, platform::MaybeCause* cause = nullptr);
    bool Unload();

    // Deepest nesting of elements a document may have, the document element being level 1.
    static constexpr int MaxDepth = 100;

    // With a context: elements of that name at any depth below it. Without one: anywhere in
    // the document, the document element included.
    XmlNode SelectFirst(const std::u16string& name, const XmlNode& context = {});
    XmlNode SelectFirst(text::TextId nameId, const XmlNode& context = {});
    XmlNodeList SelectAll(const std::u16string& name, const XmlNode& context = {});
    XmlNodeList SelectAll(text::TextId nameId, const XmlNode& context = {});

    // Appends an element below the parent (default: the document element).
    XmlNode AddElement(const std::u16string& name, const std::u16string& text, const XmlNode& parent = {});
    XmlNode AddElement(text::TextId nameId, const std::u16string& text, const XmlNode& parent = {});

    // Sets an attribute of the element (default: the document element).
    bool SetAttribute(const std::u16string& name, const std::u16string& value, const XmlNode& element = {});
    bool SetAttribute(text::TextId nameId, const std::u16string& value, const XmlNode& element = {});

    // The whole text of the first element found as SelectFirst finds it; empty when none.
    std::u16string GetElementText(const std::u16string& name, const XmlNode& context = {});
    std::u16string GetElementText(text::TextId nameId, const XmlNode& context = {});

    // The attribute's value; empty when it or the node is missing. Needs no document.
    static std::u16string GetAttribute(const std::u16string& name, const XmlNode& node);
    static std::u16string GetAttribute(text::TextId nameId, const XmlNode& node);

    // The whole text of a node and its descendants; false when it cannot be read.
    static bool GetText(const XmlNode& node, std::u16string& text);

    // Every element and attribute name of the loaded document, in document order. Windows: none,
    // as its engine gives no line numbers and the program there has no console to name them on.
    std::vector<XmlName> DocumentNames() const;

    XmlNode RootElement() const;
    const std::u16string& LoadedPath() const { return loadedPath; }

private:
    struct Engine;
    static XmlNodeList SelectNodes(const XmlNode& on, const std::u16string& expression);
    // The file's bytes, when it opens, is no larger than a settings file may be and passes the
    // byte checks (DocumentBytes.h); `cause` tells why a file could not be read or is too large.
    static bool ReadDocument(const std::u16string& path, std::string& bytes, platform::MaybeCause* cause);
    // False when an element lies deeper than MaxDepth below the loaded document element.
    bool WithinDepthLimit() const;

    std::unique_ptr<Engine> engine;  // the document and its document element
    std::u16string loadedPath;
};

} // namespace settings
