// A bounds-checked little-endian cursor over bytes we did not write.
#include "pe/ByteReader.h"

bool ByteReader::ReadU8(std::uint8_t& out)
{
    if (!Need(1)) return false;
    out = base[pos++];
    return true;
}

bool ByteReader::ReadU16(std::uint16_t& out)
{
    if (!Need(2)) return false;
    out = LoadU16(base + pos);
    pos += 2;
    return true;
}

bool ByteReader::ReadU32(std::uint32_t& out)
{
    if (!Need(4)) return false;
    out = LoadU32(base + pos);
    pos += 4;
    return true;
}

bool ByteReader::ReadUtf16Z(std::u16string& out)
{
    out.clear();
    std::size_t at = pos;
    while (!failed && size - at >= 2) {
        const char16_t unit = LoadU16(base + at);
        at += 2;
        if (unit == 0) {
            pos = at;
            return true;
        }
        out.push_back(unit);
    }
    out.clear();
    return Fail();
}

bool ByteReader::ReadUtf16(std::size_t units, std::u16string& out)
{
    out.clear();
    if (units > (size - pos) / 2 || !Need(units * 2)) return Fail();
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) out.push_back(LoadU16(base + pos + 2 * i));
    pos += units * 2;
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
    return Skip((unit - pos % unit) % unit);
}

bool ByteReader::Seek(std::size_t offset)
{
    if (failed || offset > size) return Fail();
    pos = offset;
    return true;
}

ByteReader ByteReader::Slice(std::size_t offset, std::size_t length) const
{
    if (failed || offset > size || length > size - offset) {
        ByteReader bad;
        bad.failed = true;
        return bad;
    }
    return ByteReader(base + offset, length);
}
