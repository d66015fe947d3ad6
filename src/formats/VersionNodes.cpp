// Reading version nodes through the bounds-checked reader.
#include "formats/VersionNodes.h"

#include <algorithm>

#include "pe/ByteReader.h"

// Decodes nodes from a byte span and finds or collects their children. ReadVersionNode checks a
// node against the limit its caller gives, and the child walk passes the parent's end as that
// limit, so children stay inside their parent. Value and FirstChild clamp to the node's end, since
// a value's stored length is not checked on reading.
std::span<const std::uint8_t> VersionNode::Value(std::span<const std::uint8_t> bytes) const
{
    const std::size_t start = std::min(AfterKey(), End());
    return bytes.subspan(start, std::min(ValueBytes(), End() - start));
}

// With offset 0, a key of 15 units and a 52-byte value, the value starts at 40 and the children at
// 92.
std::size_t VersionNode::FirstChild() const
{
    return std::min(End(), pe::Align4(AfterKey() + ValueBytes()));
}

std::optional<VersionNode> ReadVersionNode(std::span<const std::uint8_t> bytes, std::size_t offset,
                                           std::size_t limit)
{
    // The offset is compared before the subtraction, which could otherwise wrap.
    if (limit > bytes.size() || offset > limit || limit - offset < VersionNodeHeaderBytes) return std::nullopt;
    VersionNode node;
    node.offset = offset;
    ByteReader header(bytes.data() + offset, limit - offset);
    header.ReadU16(node.length);
    if (node.length < VersionNodeHeaderBytes || node.length > limit - offset) return std::nullopt;
    // The key must end inside wLength.
    ByteReader inside = header.Slice(0, node.length);
    inside.Skip(2);
    inside.ReadU16(node.valueLength);
    inside.ReadU16(node.type);
    if (!inside.ReadUtf16Z(node.key)) return std::nullopt;
    return node;
}

bool KeyIsExactly(const VersionNode& child, std::u16string_view key)
{
    return child.key == key;
}

std::optional<VersionNode> FindVersionChild(std::span<const std::uint8_t> bytes, const VersionNode& parent,
                                            std::size_t from, std::u16string_view key, VersionChildMatch matches)
{
    std::optional<VersionNode> found;
    ForEachVersionChild(bytes, parent, from, [&](const VersionNode& child) {
        if (matches(child, key)) found = child;
        return found.has_value();
    });
    return found;
}

bool ReadVersionChildren(std::span<const std::uint8_t> bytes, const VersionNode& parent,
                         std::vector<VersionNode>& children)
{
    children.clear();
    // Returning false keeps the walk going. After a malformed child, the ones read before it
    // remain in `children`.
    return ForEachVersionChild(bytes, parent, parent.FirstChild(), [&](const VersionNode& child) {
        children.push_back(child);
        return false;
    });
}
