// A bounds-checked little-endian cursor over bytes we did not write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pe {

class ByteSource;

// Decodes byte by byte, so host byte order and alignment never matter. Failure is sticky:
// a run of reads can be checked once at the end with Ok(). Over bytes in memory it reads them in
// place; over a source elsewhere each read asks the source, so a file is read through a
// WindowedSource to keep small fields from costing a system call each.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const std::uint8_t* bytes, std::size_t length) : base(bytes), size(length) {}
    explicit ByteReader(std::span<const std::uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}
    // [offset, offset + length) of `source`, which must outlive the reader; a failed reader when that
    // range is not all in the source.
    ByteReader(const ByteSource& source, std::uint64_t offset, std::uint64_t length);
    explicit ByteReader(const ByteSource& source);
    // A reader that has already failed, for a range that is not there.
    static ByteReader Failed();

    bool ReadU8(std::uint8_t& out);
    bool ReadU16(std::uint16_t& out);
    bool ReadU32(std::uint32_t& out);
    // Exactly out.size() bytes.
    bool ReadBytes(std::span<std::uint8_t> out);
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
    // The bytes in memory; null over a source that is not.
    const std::uint8_t* Data() const { return base; }

private:
    bool Need(std::size_t count) { return (!failed && count <= size - pos) ? true : Fail(); }
    bool Fail()
    {
        failed = true;
        return false;
    }
    // Copies `count` bytes at the cursor and steps past them.
    bool Take(std::uint8_t* out, std::size_t count);

    const std::uint8_t* base = nullptr;
    const ByteSource* source = nullptr;   // when base is null and the reader is not empty
    std::uint64_t origin = 0;             // where this reader starts in `source`
    std::size_t size = 0;
    std::size_t pos = 0;
    bool failed = false;
};

} // namespace pe
