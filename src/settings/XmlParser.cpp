// The engine-independent half of the XML document layer: selection expressions, the
// string-table forms of every operation, and element text.
#include "settings/XmlParser.h"

#include "text/Texts.h"
#include "platform/FileIo.h"
#include "platform/Platform.h"
#include "platform/Utf.h"
#include "settings/DocumentBytes.h"

#include <new>

using text::LoadText;
using text::TextId;

namespace settings {

namespace {

// Fills the open sibling file, waits for the disk and renames it over the target; the file is
// closed whatever happens, so that it can be removed.
bool WriteReplacing(platform::OutputFile& file, const std::string& bytes, const std::u16string& temporary,
                    const std::u16string& target, platform::MaybeCause* cause)
{
    if (!file.Write(bytes.data(), bytes.size())) {
        platform::Tell(cause, file.Cause());
        file.Close();
        return false;
    }
    // The replacement keeps the mode the user gave the old file (a private file stays private), when
    // the file was ours: another user's bits are not taken over.
    if (platform::PathExists(target)) platform::CopyPermissions(target, temporary);
    // The whole document is on the disk before the rename: a power cut leaves the old file or the new one.
    if (!file.Close()) {
        platform::Tell(cause, file.Cause());
        return false;
    }
    if (!platform::RenameReplacing(temporary, target, cause)) return false;
    // The rename itself is durable only with the folder that holds it.
    platform::SyncFolder(platform::RemoveFileSpec(target));
    return true;
}

} // namespace

bool XmlParser::ReadDocument(const std::u16string& path, std::string& bytes, platform::MaybeCause* cause)
{
    // Read here rather than by the engine, which would also open a folder or a device.
    platform::InputFile file;
    if (!file.Open(path)) {
        platform::Tell(cause, file.Cause());
        return false;
    }
    // Told by the size alone: a huge file is never read, let alone parsed.
    if (file.Size() > MaxDocumentBytes) {
        platform::Tell(cause, platform::TextFailure(path, TextId::SettingsFileSizeReason,
                                                    {platform::FromUtf8(std::to_string(file.Size())),
                                                     platform::FromUtf8(std::to_string(MaxDocumentBytes))}));
        return false;
    }
    try {
        bytes.assign(static_cast<std::size_t>(file.Size()), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!file.ReadAt(0, bytes.data(), bytes.size())) {
        platform::Tell(cause, file.Cause());
        return false;
    }
    return PassesByteChecks(bytes);
}

XmlSaveResult XmlParser::Save(const std::u16string& path, platform::MaybeCause* cause)
{
    const std::u16string named = path.empty() ? loadedPath : path;
    if (named.empty()) return XmlSaveResult::NoPath;
    std::string bytes;
    if (!Serialize(bytes)) return XmlSaveResult::NoDocument;
    // A link stays a link: the file it leads to is the one replaced, beside itself.
    const std::u16string target = platform::LinkedFile(named);
    const std::u16string temporary = platform::SiblingTempPath(target);
    platform::OutputFile file;
    if (!file.Create(temporary)) {
        // A folder that takes no new file may still hold a file we can write: rewritten where it is,
        // without the safety of a rename, rather than the settings lost without a word.
        const platform::MaybeCause refused = file.Cause();
        if (platform::PathExists(target) && platform::FolderRefusesNewFiles(platform::RemoveFileSpec(target)) &&
            file.Create(target)) {
            if (file.Write(bytes.data(), bytes.size()) && file.Close()) return XmlSaveResult::Saved;
            platform::Tell(cause, file.Cause());
            file.Close();
            return XmlSaveResult::NotWritten;
        }
        platform::Tell(cause, refused);
        return XmlSaveResult::NotCreated;
    }
    if (WriteReplacing(file, bytes, temporary, target, cause)) return XmlSaveResult::Saved;
    platform::RemoveFile(temporary);
    return XmlSaveResult::NotWritten;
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

} // namespace settings
