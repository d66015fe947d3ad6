// Reading fields of bytes under test through the bounds-checked reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pe/ByteReader.h"

namespace bytefields {

// The little-endian field at `offset`; 0 past the end. Header-only: the fuzz seed maker, which has
// no test framework, walks its images with them too.
inline std::uint16_t U16At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint16_t value = 0;
    ByteReader reader(bytes.data(), bytes.size());
    return reader.Seek(offset) && reader.ReadU16(value) ? value : 0;
}
inline std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    ByteReader reader(bytes.data(), bytes.size());
    return reader.Seek(offset) && reader.ReadU32(value) ? value : 0;
}
// A text value as the version lookup gives it: `units` counts the terminator, which is left out.
std::u16string TextValue(const std::uint8_t* value, std::uint32_t units);

} // namespace bytefields
