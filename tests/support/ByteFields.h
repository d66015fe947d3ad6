// Reading fields of bytes under test through the bounds-checked reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace bytefields {

// The little-endian field at `offset`; a test failure and 0 past the end.
std::uint16_t U16At(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t offset);
// A text value as the version lookup gives it: `units` counts the terminator, which is left out.
std::u16string TextValue(const std::uint8_t* value, std::uint32_t units);

} // namespace bytefields
