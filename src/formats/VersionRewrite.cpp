// Rewriting strings and numbers inside a version resource without trusting its lengths.
#include "formats/VersionRewrite.h"

#include <algorithm>
#include <optional>
#include <string>

#include "pe/ByteReader.h"
#include "pe/ByteWriter.h"
#include "formats/VersionNodes.h"
#include "text/AsciiText.h"

namespace {

constexpr std::size_t FixedInfoBytes = 52;
constexpr std::size_t MaxVersionText = 259;


// The text node with its exact length: header, key, padding to 4, value with terminator. The
// returned bytes are padded to a multiple of 4; `length` receives the node's own length.
std::vector<std::uint8_t> BuildTextNode(std::u16string_view key, std::u16string_view value, std::size_t& length)
{
    ByteWriter node;
    node.PutU16(0);   // wLength, patched below
    node.PutU16(static_cast<std::uint16_t>(value.size() + 1));
    node.PutU16(1);
    node.PutUtf16(std::u16string(key));
    node.PutU16(0);
    node.PadTo(4);
    node.PutUtf16(std::u16string(value));
    node.PutU16(0);
    length = node.Size();
    node.PatchU16At(0, static_cast<std::uint16_t>(length));
    node.PadTo(4);
    return node.Take();
}

// A parent that held nothing after the old node ends where the new node ends; any other parent
// moves its end with the bytes that follow the node.
bool FitLength(ByteWriter& out, const VersionNode& parent, std::size_t oldRoundedEnd,
               std::size_t newEnd, long delta)
{
    const long length = parent.End() <= oldRoundedEnd ? static_cast<long>(newEnd - parent.offset)
                                                      : static_cast<long>(parent.length) + delta;
    if (length < static_cast<long>(VersionNodeHeaderBytes) || length > 0xFFFF) return false;
    return out.PatchU16At(parent.offset, static_cast<std::uint16_t>(length));
}

} // namespace

DataFormatStatus ReplaceVersionString(std::span<const std::uint8_t> resource, std::u16string_view key, std::u16string_view value,
                         std::vector<std::uint8_t>& result)
{
    result.clear();
    if (resource.size() > 0xFFFF) return DataFormatStatus::BadVersionData;
    const std::optional<VersionNode> root = ReadVersionNode(resource, 0, resource.size());
    if (!root || root->key != u"VS_VERSION_INFO") return DataFormatStatus::BadVersionData;
    // The first child is taken as the StringFileInfo block whatever its key.
    const std::optional<VersionNode> stringInfo =
        ReadVersionNode(resource, pe::Align4(root->AfterKey() + root->valueLength), root->End());
    if (!stringInfo) return DataFormatStatus::BadVersionData;
    const std::optional<VersionNode> table = FindVersionChild(resource, *stringInfo, stringInfo->AfterKey(), StampedStringTableKey, KeyIsExactly);
    if (!table) return DataFormatStatus::BadVersionData;
    const std::optional<VersionNode> old = FindVersionChild(resource, *table, table->AfterKey(), key, KeyIsExactly);
    if (!old) return DataFormatStatus::BadVersionData;

    std::size_t nodeLength = 0;
    std::vector<std::uint8_t> node = BuildTextNode(key, value, nodeLength);
    if (node.size() > 0xFFFF) return DataFormatStatus::DoesNotFit;
    const std::size_t oldRoundedEnd = old->offset + pe::Align4(old->length);
    // Bytes after the old node's padding; when none follow, the new node ends the resource unpadded,
    // so that the root's length stays the resource's size.
    const std::size_t tail = std::min(oldRoundedEnd, resource.size());
    if (tail == resource.size()) node.resize(nodeLength);
    const long delta = static_cast<long>(node.size()) - static_cast<long>(tail - old->offset);
    const std::size_t newSize = old->offset + node.size() + (resource.size() - tail);
    if (newSize > 0xFFFF) return DataFormatStatus::DoesNotFit;

    ByteWriter out;
    out.PutBytes(resource.data(), old->offset);
    out.PutBytes(node.data(), node.size());
    out.PutBytes(resource.data() + tail, resource.size() - tail);
    const std::size_t newEnd = old->offset + nodeLength;
    for (const VersionNode* parent : {&*table, &*stringInfo, &*root})
        if (!FitLength(out, *parent, oldRoundedEnd, newEnd, delta)) return DataFormatStatus::DoesNotFit;
    result = out.Take();
    return DataFormatStatus::Ok;
}

bool ParseFixedVersion(std::u16string_view text, std::uint32_t& ms, std::uint32_t& ls)
{
    if (text.size() > MaxVersionText) return false;
    // A NUL ends the text, as it would in the working buffer.
    text = text.substr(0, text.find(u'\0'));
    std::u16string_view pieces[4];
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        while (at < text.size() && text[at] == u'.') ++at;
        if (at == text.size()) return false;
        const std::size_t start = at;
        while (at < text.size() && text[at] != u'.') ++at;
        pieces[i] = text.substr(start, at - start);
        if (at < text.size()) ++at;
        else if (i == 2) return false;
    }
    pieces[3] = text.substr(at);
    if (pieces[3].empty()) return false;
    std::uint32_t numbers[4];
    for (int i = 0; i < 4; ++i) numbers[i] = static_cast<std::uint32_t>(LeadingDecimal(pieces[i]));
    ms = numbers[0] * 65536u + numbers[1];
    ls = numbers[2] * 65536u + numbers[3];
    return true;
}

bool WriteFixedVersion(std::span<std::uint8_t> buffer, std::uint32_t ms, std::uint32_t ls)
{
    const std::optional<VersionNode> root = ReadVersionNode(buffer, 0, buffer.size());
    if (!root || root->valueLength != FixedInfoBytes || root->AfterKey() + FixedInfoBytes > root->End()) return false;
    std::uint8_t* fixed = buffer.data() + root->AfterKey();
    StoreU32(fixed + 8, ms);    // dwFileVersionMS
    StoreU32(fixed + 12, ls);   // dwFileVersionLS
    StoreU32(fixed + 16, ms);   // dwProductVersionMS
    StoreU32(fixed + 20, ls);   // dwProductVersionLS
    return true;
}
