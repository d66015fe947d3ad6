// Little-endian output into a growing byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pe {

class ByteWriter {
public:
    void PutU8(std::uint8_t value) { bytes.push_back(value); }
    void PutU16(std::uint16_t value);
    void PutU32(std::uint32_t value);
    void PutBytes(const void* data, std::size_t length);
    // UTF-16 code units, no terminator.
    void PutUtf16(const std::u16string& text);
    void PutZeros(std::size_t count) { bytes.insert(bytes.end(), count, 0); }
    // Zeros up to the next multiple of `unit` from the start of the buffer.
    void PadTo(std::size_t unit);
    // Overwrites bytes already written; false when the range lies past the end.
    bool PatchU16At(std::size_t offset, std::uint16_t value);
    bool PatchU32At(std::size_t offset, std::uint32_t value);

    std::size_t Size() const { return bytes.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes; }
    std::vector<std::uint8_t> Take() { return std::move(bytes); }

private:
    std::vector<std::uint8_t> bytes;
};

// Little-endian stores into a buffer the caller has already sized.
inline void StoreU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace pe
