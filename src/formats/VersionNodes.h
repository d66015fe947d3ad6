// The one walk of a VS_VERSIONINFO resource: reading a node and stepping through its children,
// without trusting its lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pe/PeFormat.h"

inline constexpr std::size_t VersionNodeHeaderBytes = 6;   // wLength, wValueLength, wType

// One node's header and key, read only from bytes that lie inside the node.
struct VersionNode {
    std::size_t offset = 0;
    std::uint16_t length = 0;
    std::uint16_t valueLength = 0;
    std::uint16_t type = 0;
    std::u16string key;
    std::size_t End() const { return offset + length; }
    // Where the value (or, for the blocks, the first child) starts.
    std::size_t AfterKey() const { return offset + pe::Align4(VersionNodeHeaderBytes + 2 * (key.size() + 1)); }
    // wValueLength in bytes: text values count UTF-16 units.
    std::size_t ValueBytes() const { return type == 1 ? std::size_t{valueLength} * 2 : valueLength; }
    // Whether the value lies inside the node; an empty value always does.
    bool ValueFits() const { return ValueBytes() == 0 || (AfterKey() <= End() && ValueBytes() <= End() - AfterKey()); }
    // The value's bytes, cut at the end of the node.
    std::span<const std::uint8_t> Value(std::span<const std::uint8_t> bytes) const;
    // Where the children start: after the value and its padding.
    std::size_t FirstChild() const;
};

// The node at `offset`, which must end at or before `limit` and hold its header and its key.
std::optional<VersionNode> ReadVersionNode(std::span<const std::uint8_t> bytes, std::size_t offset,
                                           std::size_t limit);

// Whether a child is the one looked for; the callers differ in how keys compare.
using VersionChildMatch = bool (*)(const VersionNode& child, std::u16string_view key);
bool KeyIsExactly(const VersionNode& child, std::u16string_view key);

// Visits the children of `parent` from `from` on, stepping by their lengths rounded up to 4, until
// `visit` returns true. False when a child is malformed.
template <class Visit>
bool ForEachVersionChild(std::span<const std::uint8_t> bytes, const VersionNode& parent, std::size_t from, Visit visit)
{
    for (std::size_t at = from; at < parent.End();) {
        const std::optional<VersionNode> child = ReadVersionNode(bytes, at, parent.End());
        if (!child) return false;
        if (visit(*child)) return true;
        // wLength covers at least the header, so every step moves forward.
        at = pe::Align4(child->End());
    }
    return true;
}

// The first child from `from` on for which `matches` holds; none when there is none or a child
// before it is malformed.
std::optional<VersionNode> FindVersionChild(std::span<const std::uint8_t> bytes, const VersionNode& parent,
                                            std::size_t from, std::u16string_view key, VersionChildMatch matches);

// Every child after the parent's value; false when one of them is malformed.
bool ReadVersionChildren(std::span<const std::uint8_t> bytes, const VersionNode& parent,
                         std::vector<VersionNode>& children);
