// A bounds-checked little-endian cursor over bytes we did not write.
#include "pe/ByteReader.h"

#include <algorithm>
#include <limits>

#include "pe/ByteSource.h"

namespace pe {

ByteReader::ByteReader(const ByteSource& source, std::uint64_t offset, std::uint64_t length)
{
    const std::uint64_t total = source.Size();
    // Subtracting only after offset <= total keeps the test from wrapping, as offset + length
    // could. The last part matters where size_t is narrower than 64 bits.
    if (offset > total || length > total - offset || length > std::numeric_limits<std::size_t>::max()) {
        failed = true;
        return;
    }
    size = static_cast<std::size_t>(length);
    if (const std::uint8_t* bytes = source.Bytes()) {
        base = bytes + offset;
    } else {
        this->source = &source;
        origin = offset;
    }
}

ByteReader::ByteReader(const ByteSource& source) : ByteReader(source, 0, source.Size()) {}

ByteReader ByteReader::Failed()
{
    ByteReader bad;
    bad.failed = true;
    return bad;
}

bool ByteReader::Take(std::uint8_t* out, std::size_t count)
{
    // The cursor moves only after a complete copy, so a failed read leaves it in place.
    if (!Need(count)) return false;
    if (base) {
        std::copy_n(base + pos, count, out);
    } else if (count != 0 && !source->ReadAt(origin + pos, std::span<std::uint8_t>(out, count))) {
        return Fail();
    }
    pos += count;
    return true;
}

bool ByteReader::ReadU8(std::uint8_t& out)
{
    return Take(&out, 1);
}

bool ByteReader::ReadU16(std::uint16_t& out)
{
    std::uint8_t bytes[2];
    if (!Take(bytes, sizeof bytes)) return false;
    out = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

bool ByteReader::ReadU32(std::uint32_t& out)
{
    std::uint8_t bytes[4];
    if (!Take(bytes, sizeof bytes)) return false;
    // Each byte is widened before its shift, as a top byte of 0x80 or more would not fit a signed
    // int.
    out = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
          std::uint32_t(bytes[3]) << 24;
    return true;
}

bool ByteReader::ReadBytes(std::span<std::uint8_t> out)
{
    return Take(out.data(), out.size());
}

bool ByteReader::ReadUtf16Z(std::u16string& out)
{
    out.clear();
    const std::size_t start = pos;
    std::uint16_t unit = 0;
    while (size - pos >= 2 && ReadU16(unit)) {
        if (unit == 0) return true;
        out.push_back(static_cast<char16_t>(unit));
    }
    out.clear();
    // Running out of units puts the cursor back at the start of the text; after a failed read it
    // stays where that read stopped.
    if (!failed) pos = start;
    return Fail();
}

bool ByteReader::ReadUtf16(std::size_t units, std::u16string& out)
{
    out.clear();
    // Dividing the remaining bytes avoids overflow in units * 2, and it bounds the reserve below
    // by bytes that exist.
    if (units > (size - pos) / 2 || !Need(units * 2)) return Fail();
    out.reserve(units);
    std::uint16_t unit = 0;
    for (std::size_t i = 0; i < units; ++i) {
        if (!ReadU16(unit)) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<char16_t>(unit));
    }
    return true;
}

bool ByteReader::Skip(std::size_t count)
{
    if (!Need(count)) return false;
    pos += count;
    return true;
}

bool ByteReader::AlignTo(std::size_t unit)
{
    if (unit == 0) return Fail();
    // At 6 with unit 4 this skips 2; at 8 the outer remainder turns 4 into 0.
    return Skip((unit - pos % unit) % unit);
}

bool ByteReader::Seek(std::size_t offset)
{
    // An offset equal to the size is allowed and means the end. Seeking does not revive a failed
    // reader.
    if (failed || offset > size) return Fail();
    pos = offset;
    return true;
}

ByteReader ByteReader::Slice(std::size_t offset, std::size_t length) const
{
    // The range counts from this reader's start, not its cursor, and the slice gets a cursor and
    // failure state of its own.
    if (failed || offset > size || length > size - offset) return Failed();
    if (base) return ByteReader(base + offset, length);
    ByteReader slice;
    slice.source = source;
    // Origins add up, so a slice of a slice still addresses the source correctly.
    slice.origin = origin + offset;
    slice.size = length;
    return slice;
}

} // namespace pe
