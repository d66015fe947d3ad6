// Reading fields of bytes under test through the bounds-checked reader.
#include "support/ByteFields.h"

#include <gtest/gtest.h>

#include "pe/ByteReader.h"

using pe::ByteReader;

namespace bytefields {

std::uint16_t U16At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint16_t value = 0;
    ByteReader reader(bytes.data(), bytes.size());
    if (!reader.Seek(offset) || !reader.ReadU16(value)) ADD_FAILURE() << "no 16-bit field at " << offset;
    return value;
}

std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    ByteReader reader(bytes.data(), bytes.size());
    if (!reader.Seek(offset) || !reader.ReadU32(value)) ADD_FAILURE() << "no 32-bit field at " << offset;
    return value;
}

std::u16string TextValue(const std::uint8_t* value, std::uint32_t units)
{
    std::u16string text;
    if (units == 0) return text;
    ByteReader reader(value, 2 * std::size_t{units - 1});
    reader.ReadUtf16(units - 1, text);
    return text;
}

} // namespace bytefields
