// A bounds-checked little-endian cursor over bytes we did not write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes byte by byte, so host byte order and alignment never matter. Failure is sticky:
// a run of reads can be checked once at the end with Ok().
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const std::uint8_t* bytes, std::size_t length) : base(bytes), size(length) {}

    bool ReadU8(std::uint8_t& out);
    bool ReadU16(std::uint16_t& out);
    bool ReadU32(std::uint32_t& out);
    // Up to and without the NUL, which is consumed; fails when no NUL comes before the end.
    bool ReadUtf16Z(std::u16string& out);
    // `units` UTF-16 code units, no terminator.
    bool ReadUtf16(std::size_t units, std::u16string& out);
    bool Skip(std::size_t count);
    // Relative to this reader's start.
    bool AlignTo(std::size_t unit);
    bool Seek(std::size_t offset);
    // A reader over [offset, offset + length); a failed one when that is out of range.
    ByteReader Slice(std::size_t offset, std::size_t length) const;

    bool Ok() const { return !failed; }
    std::size_t Offset() const { return pos; }
    std::size_t Size() const { return size; }
    std::size_t Remaining() const { return size - pos; }
    const std::uint8_t* Data() const { return base; }

private:
    bool Need(std::size_t count) { return (!failed && count <= size - pos) ? true : Fail(); }
    bool Fail()
    {
        failed = true;
        return false;
    }

    const std::uint8_t* base = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    bool failed = false;
};

// Little-endian field access on a byte buffer whose bounds the caller has checked.
inline std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t LoadU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline void StoreU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
