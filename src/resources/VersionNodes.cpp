// Walking the nodes of a VS_VERSIONINFO resource without trusting its lengths.
#include "resources/VersionNodes.h"

#include <algorithm>

#include "pe/ByteReader.h"

// Turns the nested nodes of a version resource into checked headers. ReadVersionNode accepts a
// node only if its declared length stays within the caller's limit and its key ends inside it.
// Both walkers pass the parent's end as that limit, so a child cannot reach past its parent.
// Offsets count from the start of `bytes`, so a header is only meaningful with the span it was
// read from.
std::span<const std::uint8_t> VersionNodeHeader::Value(std::span<const std::uint8_t> bytes) const
{
    // Padding after the key may pass the node's end: a one-unit key in a 10-byte node gives
    // AfterKey() 12, cut to 10, and the value is empty.
    const std::size_t start = std::min(AfterKey(), End());
    const std::size_t size = type == 1 ? std::size_t{valueLength} * 2 : valueLength;
    return bytes.subspan(start, std::min(size, End() - start));
}

std::size_t VersionNodeHeader::FirstChild() const
{
    const std::size_t size = type == 1 ? std::size_t{valueLength} * 2 : valueLength;
    // With AfterKey() at 24, a text value of 5 units ends at 34 and the first child is sought at
    // 36.
    return std::min(End(), VersionAlign4(AfterKey() + size));
}

std::optional<VersionNodeHeader> ReadVersionNode(std::span<const std::uint8_t> bytes, std::size_t offset,
                                                 std::size_t limit)
{
    if (limit > bytes.size() || offset > limit || limit - offset < VersionNodeHeaderBytes) return std::nullopt;
    VersionNodeHeader node;
    node.offset = offset;
    node.length = LoadU16(bytes.data() + offset);
    node.valueLength = LoadU16(bytes.data() + offset + 2);
    node.type = LoadU16(bytes.data() + offset + 4);
    // Refusing short lengths also keeps the walkers moving, as a length of 0 would hold them at
    // the same offset forever.
    if (node.length < VersionNodeHeaderBytes || node.length > limit - offset) return std::nullopt;
    for (std::size_t at = offset + VersionNodeHeaderBytes;; at += 2) {
        if (at + 2 > node.End()) return std::nullopt;
        const char16_t unit = static_cast<char16_t>(LoadU16(bytes.data() + at));
        if (unit == 0) break;
        node.key.push_back(unit);
    }
    return node;
}

std::optional<VersionNodeHeader> FindVersionChild(std::span<const std::uint8_t> bytes, const VersionNodeHeader& parent,
                                                  std::u16string_view key)
{
    for (std::size_t at = parent.AfterKey(); at < parent.End();) {
        const std::optional<VersionNodeHeader> child = ReadVersionNode(bytes, at, parent.End());
        // A malformed sibling ends the search, even if the key follows later, because its length
        // cannot lead to the next node.
        if (!child) return std::nullopt;
        if (child->key == key) return child;
        at += VersionAlign4(child->length);
    }
    return std::nullopt;
}

bool ReadVersionChildren(std::span<const std::uint8_t> bytes, const VersionNodeHeader& parent,
                         std::vector<VersionNodeHeader>& children)
{
    children.clear();
    for (std::size_t at = parent.FirstChild(); at < parent.End();) {
        const std::optional<VersionNodeHeader> child = ReadVersionNode(bytes, at, parent.End());
        // `children` keeps the nodes read before the malformed one.
        if (!child) return false;
        children.push_back(*child);
        at += VersionAlign4(child->length);
    }
    return true;
}
