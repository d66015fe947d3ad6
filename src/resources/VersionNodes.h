// Walking the nodes of a VS_VERSIONINFO resource without trusting its lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t VersionNodeHeaderBytes = 6;   // wLength, wValueLength, wType

constexpr std::size_t VersionAlign4(std::size_t value) { return (value + 3) & ~std::size_t{3}; }

// One node's header and key, read only from bytes that lie inside the node.
struct VersionNodeHeader {
    std::size_t offset = 0;
    std::uint16_t length = 0;
    std::uint16_t valueLength = 0;
    std::uint16_t type = 0;
    std::u16string key;
    std::size_t End() const { return offset + length; }
    // Where the value (or, for the blocks, the first child) starts.
    std::size_t AfterKey() const { return offset + VersionAlign4(VersionNodeHeaderBytes + 2 * (key.size() + 1)); }
    // The value's bytes (text values count UTF-16 units), cut at the end of the node.
    std::span<const std::uint8_t> Value(std::span<const std::uint8_t> bytes) const;
    // Where the children start: after the value and its padding.
    std::size_t FirstChild() const;
};

// The node at `offset`, which must end at or before `limit` and hold its header and its key.
std::optional<VersionNodeHeader> ReadVersionNode(std::span<const std::uint8_t> bytes, std::size_t offset,
                                                 std::size_t limit);

// The child of `parent` whose key is exactly `key`, walking siblings by their rounded lengths from
// just after the parent's key (a value of the parent is not skipped).
std::optional<VersionNodeHeader> FindVersionChild(std::span<const std::uint8_t> bytes, const VersionNodeHeader& parent,
                                                  std::u16string_view key);

// Every child after the parent's value; false when one of them is malformed.
bool ReadVersionChildren(std::span<const std::uint8_t> bytes, const VersionNodeHeader& parent,
                         std::vector<VersionNodeHeader>& children);
