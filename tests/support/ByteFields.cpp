// Reading fields of bytes under test through the bounds-checked reader.
#include "support/ByteFields.h"

#include "pe/ByteReader.h"

namespace bytefields {

std::u16string TextValue(const std::uint8_t* value, std::uint32_t units)
{
    std::u16string text;
    if (units == 0) return text;
    ByteReader reader(value, 2 * std::size_t{units - 1});
    reader.ReadUtf16(units - 1, text);
    return text;
}

} // namespace bytefields
