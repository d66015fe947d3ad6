// Builders for the resource formats the stamper reads and writes, for tests.
#include "support/ResourceBytes.h"

#include "pe/ByteReader.h"
#include "pe/ByteWriter.h"

using pe::ByteReader;
using pe::ByteWriter;
using formats::IconGroupEntry;

namespace resbytes {

// Lays out string blocks, icon images, icon files and icon groups field by field, so tests know
// each value that goes in. Bitmap pairs the data from BitmapImage with matching directory fields,
// and IcoFile joins such entries into one file. StringEntries undoes StringBlock: an entry is a
// count of UTF-16 units followed by the units, and an empty entry is just a zero count that keeps
// its place among the sixteen.
std::vector<std::uint8_t> StringBlock(const std::array<std::u16string, 16>& entries)
{
    ByteWriter out;
    for (const std::u16string& entry : entries) {
        out.PutU16(static_cast<std::uint16_t>(entry.size()));
        out.PutUtf16(entry);
    }
    return out.Take();
}

std::array<std::u16string, 16> StringEntries(const std::vector<std::uint8_t>& block)
{
    std::array<std::u16string, 16> entries;
    ByteReader reader(block.data(), block.size());
    for (std::u16string& entry : entries) {
        std::uint16_t count = 0;
        reader.ReadU16(count);
        reader.ReadUtf16(count, entry);
    }
    return entries;
}

std::vector<std::uint8_t> BitmapImage(int width, int height, std::uint16_t bitCount, std::uint8_t fill)
{
    // Rows of both masks are padded to whole 32-bit words. At width 48 and 24 bits, the colour row
    // is (1152 + 31) / 32 * 4 = 144 bytes and the one-bit AND row is (48 + 31) / 32 * 4 = 8.
    const std::size_t xorRow = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    const std::size_t andRow = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t colours = bitCount <= 8 ? (std::size_t{1} << bitCount) : 0;
    ByteWriter out;
    out.PutU32(40);
    out.PutU32(static_cast<std::uint32_t>(width));
    // The doubled height counts the XOR and AND rows together, as icon bitmaps require.
    out.PutU32(static_cast<std::uint32_t>(height * 2));
    out.PutU16(1);
    out.PutU16(bitCount);
    out.PutU32(0);
    out.PutU32(static_cast<std::uint32_t>((xorRow + andRow) * static_cast<std::size_t>(height)));
    // These are the last four header fields; a zero colour count means a full palette, which
    // matches the 2^bitCount entries written next.
    out.PutZeros(16);
    for (std::size_t i = 0; i < colours; ++i) out.PutU32(static_cast<std::uint32_t>(i * 0x010101u));
    std::vector<std::uint8_t> pixels(xorRow * static_cast<std::size_t>(height), fill);
    out.PutBytes(pixels.data(), pixels.size());
    out.PutZeros(andRow * static_cast<std::size_t>(height));
    return out.Take();
}

std::vector<std::uint8_t> PngImage(int width, int height)
{
    ByteWriter out;
    for (const std::uint8_t b : {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}) out.PutU8(b);
    for (const std::uint8_t b : {0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52}) out.PutU8(b);
    // PNG stores numbers high byte first, so width and height are split by shifting: 48 becomes 00
    // 00 00 30.
    for (const std::uint32_t v : {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
        for (int shift = 24; shift >= 0; shift -= 8) out.PutU8(static_cast<std::uint8_t>(v >> shift));
    // Eight bits per channel, RGBA, then three zero method bytes; the last four zeros fill the
    // chunk's CRC field and are not computed.
    for (const std::uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) out.PutU8(b);
    return out.Take();
}

std::vector<std::uint8_t> IcoFile(const std::vector<IcoImage>& images, std::uint16_t type)
{
    ByteWriter out;
    out.PutU16(0);
    out.PutU16(type);
    out.PutU16(static_cast<std::uint16_t>(images.size()));
    // Image data starts behind the header and all entries: with two images the first is at 6 + 32
    // = 38, and if it has 7336 bytes the second is at 7374. The data loop must keep the order of
    // the entry loop.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const IcoImage& image : images) {
        out.PutU8(image.width);
        out.PutU8(image.height);
        out.PutU8(0);
        out.PutU8(0);
        out.PutU16(1);
        out.PutU16(image.directoryBitCount);
        out.PutU32(static_cast<std::uint32_t>(image.data.size()));
        out.PutU32(offset);
        offset += static_cast<std::uint32_t>(image.data.size());
    }
    for (const IcoImage& image : images) out.PutBytes(image.data.data(), image.data.size());
    return out.Take();
}

// A size of 256 becomes 0 in the byte-wide fields, which is how icon directories write 256; the
// image data still gets the full size.
IcoImage Bitmap(int size, std::uint16_t bitCount, std::uint8_t fill)
{
    return {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size), bitCount,
            BitmapImage(size, size, bitCount, fill)};
}

std::vector<std::uint8_t> IconGroup(const std::vector<IconGroupEntry>& entries)
{
    ByteWriter out;
    out.PutU16(0);
    out.PutU16(1);
    out.PutU16(static_cast<std::uint16_t>(entries.size()));
    for (const IconGroupEntry& entry : entries) {
        out.PutU8(entry.width);
        out.PutU8(entry.height);
        out.PutU8(entry.colourCount);
        out.PutU8(entry.reserved);
        out.PutU16(entry.planes);
        out.PutU16(entry.bitCount);
        out.PutU32(entry.bytesInResource);
        // A 16-bit icon id stands where an .ico entry has its 32-bit offset, so an entry takes 14
        // bytes here, not 16.
        out.PutU16(entry.iconId);
    }
    return out.Take();
}

} // namespace resbytes
