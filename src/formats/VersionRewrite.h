// Byte-level edits of a VS_VERSIONINFO resource: one string of the 040904b0 table, the fixed numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formats/DataFormatStatus.h"

// The table the stamper edits: language 1033, code page 1200, written "%04x%04x" (lower case).
inline constexpr std::u16string_view StampedStringTableKey = u"040904b0";

// `resource` with the value of String `key` in its 040904b0 table replaced by `value`. The node is
// rebuilt with the length of the bytes it holds (header, key, padding, value with terminator). The
// root, the StringFileInfo block and the table end with the new node when nothing of theirs followed
// the old one, and otherwise grow or shrink by the change of the node's rounded length.
// BadVersionData when the resource lacks a part of that path or its lengths do not hold together;
// DoesNotFit when the result would not fit the 16-bit lengths.
DataFormatStatus ReplaceVersionString(std::span<const std::uint8_t> resource, std::u16string_view key, std::u16string_view value,
                         std::vector<std::uint8_t>& result);

// The two fixed-version dwords of a text: MS = first * 65536 + second, LS = third * 65536 + fourth.
// Three pieces split at runs of dots, the fourth is the rest after the third dot; each piece is read
// as a decimal integer up to its first non-digit. False when a number is missing or the text has
// 260 characters or more.
bool ParseFixedVersion(std::u16string_view text, std::uint32_t& ms, std::uint32_t& ls);

// Writes MS and LS as file and product version into the VS_FIXEDFILEINFO of a version buffer.
// False when the root has no 52-byte fixed block inside the buffer.
bool WriteFixedVersion(std::span<std::uint8_t> buffer, std::uint32_t ms, std::uint32_t ls);
