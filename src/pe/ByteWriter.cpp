// Little-endian output into a growing byte buffer.
#include "pe/ByteWriter.h"

namespace pe {

// Appends values to `bytes` low byte first, while the patch methods overwrite what is already
// there and never grow the buffer.
void ByteWriter::PutU16(std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::PutU32(std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ByteWriter::PutBytes(const void* data, std::size_t length)
{
    // The source must not lie in `bytes` itself, since insert may not read from its own vector.
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + length);
}

void ByteWriter::PutUtf16(const std::u16string& text)
{
    for (char16_t unit : text) PutU16(static_cast<std::uint16_t>(unit));
}

void ByteWriter::PadTo(std::size_t unit)
{
    // With unit 4, size 6 gets (4 - 2) % 4 = 2 zeros and size 8 gets none.
    if (unit > 1) PutZeros((unit - bytes.size() % unit) % unit);
}

bool ByteWriter::PatchU16At(std::size_t offset, std::uint16_t value)
{
    // Subtracting after the first test cannot wrap, as offset + 2 could.
    if (offset > bytes.size() || bytes.size() - offset < 2) return false;
    StoreU16(bytes.data() + offset, value);
    return true;
}

bool ByteWriter::PatchU32At(std::size_t offset, std::uint32_t value)
{
    if (offset > bytes.size() || bytes.size() - offset < 4) return false;
    StoreU32(bytes.data() + offset, value);
    return true;
}

} // namespace pe
