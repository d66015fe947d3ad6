// Parsing of icon directories; every count and offset is checked against what the bytes hold.
#include "formats/IconFile.h"

#include <algorithm>
#include <array>

#include "pe/ByteReader.h"
#include "pe/ByteSource.h"

using pe::ByteReader;
using pe::ByteSource;

namespace formats {

namespace {

// Reads two layouts of icon directory and matches their entries. ParseIconGroup takes a resource's
// group from memory; ReadIconFile goes through a ByteSource and also looks at the start of the
// images themselves. FindIconImage and HasAllIconImages then compare the two lists by size and
// colour depth. Both readers empty the caller's list first and check the room for the whole
// directory before they read its entries.
constexpr std::size_t DirectoryHeaderBytes = 6;
constexpr std::size_t GroupEntryBytes = 14;
// Two bytes more than a group entry: a file entry ends in a 32-bit image offset where the group
// has a 16-bit icon id.
constexpr std::size_t FileEntryBytes = 16;
constexpr std::uint16_t IconFileType = 1;
// Enough of an image to tell PNG data from a BITMAPINFOHEADER and to read its biBitCount.
constexpr std::size_t ImageProbeBytes = 16;
constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t BitCountOffset = 14;   // biBitCount in a BITMAPINFOHEADER


} // namespace

DataFormatStatus ParseIconGroup(std::span<const std::uint8_t> resource, std::vector<IconGroupEntry>& entries)
{
    entries.clear();
    ByteReader reader(resource.data(), resource.size());
    std::uint16_t count = 0;
    // The first 4 bytes are passed over unchecked. A count of 2 then needs 28 more bytes; surplus
    // bytes are accepted.
    if (!reader.Skip(4) || !reader.ReadU16(count) || reader.Remaining() < GroupEntryBytes * count)
        return DataFormatStatus::BadIconGroup;
    entries.resize(count);
    for (IconGroupEntry& entry : entries) {
        reader.ReadU8(entry.width);
        reader.ReadU8(entry.height);
        reader.ReadU8(entry.colourCount);
        reader.ReadU8(entry.reserved);
        reader.ReadU16(entry.planes);
        reader.ReadU16(entry.bitCount);
        reader.ReadU32(entry.bytesInResource);
        reader.ReadU16(entry.iconId);
    }
    return reader.Ok() ? DataFormatStatus::Ok : DataFormatStatus::BadIconGroup;
}

namespace {

DataFormatStatus ReadEntries(const ByteSource& file, std::vector<IconFileEntry>& entries)
{
    const std::uint64_t fileSize = file.Size();
    std::array<std::uint8_t, DirectoryHeaderBytes> header{};
    // Too few bytes is a matter of format; ReadFailed is kept for a read that itself fails.
    if (fileSize < header.size()) return DataFormatStatus::NotAnIconFile;
    if (!file.ReadAt(0, header)) return DataFormatStatus::ReadFailed;
    ByteReader headerReader(header.data(), header.size());
    std::uint16_t type = 0;
    std::uint16_t count = 0;
    headerReader.Skip(2);
    headerReader.ReadU16(type);
    headerReader.ReadU16(count);
    if (type != IconFileType) return DataFormatStatus::NotAnIconFile;
    // A count of 3 needs 6 + 48 = 54 bytes. Checked before the allocation, so the buffer never
    // outgrows the file.
    if (fileSize < DirectoryHeaderBytes + FileEntryBytes * std::uint64_t{count}) return DataFormatStatus::NotAnIconFile;

    std::vector<std::uint8_t> directory(FileEntryBytes * count);
    if (!file.ReadAt(DirectoryHeaderBytes, directory)) return DataFormatStatus::ReadFailed;
    ByteReader reader(directory.data(), directory.size());
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        IconFileEntry entry;
        reader.ReadU8(entry.width);
        reader.ReadU8(entry.height);
        reader.Skip(4);   // colour count, reserved, planes
        reader.ReadU16(entry.directoryBitCount);
        reader.ReadU32(entry.bytesInImage);
        reader.ReadU32(entry.imageOffset);
        // Widened before adding: in 32 bits, offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10
        // and pass as inside the file.
        if (std::uint64_t{entry.imageOffset} + entry.bytesInImage > fileSize) return DataFormatStatus::NotAnIconFile;
        // A shorter image is no error; its entry keeps the default values for png and
        // imageBitCount.
        if (entry.bytesInImage >= ImageProbeBytes) {
            std::array<std::uint8_t, ImageProbeBytes> probe{};
            if (!file.ReadAt(entry.imageOffset, probe)) return DataFormatStatus::ReadFailed;
            entry.png = std::equal(PngSignature.begin(), PngSignature.end(), probe.begin());
            // PNG data has no BITMAPINFOHEADER, so for such an image no bit count is read and
            // imageBitCount keeps its default.
            if (!entry.png) {
                std::uint16_t bitCount = 0;
                // Bytes 14 and 15 are the last two of the probe, so ImageProbeBytes cannot shrink
                // without losing this field.
                ByteReader(probe.data(), probe.size()).Slice(BitCountOffset, 2).ReadU16(bitCount);
                entry.imageBitCount = bitCount;
            }
        }
        entries.push_back(entry);
    }
    return DataFormatStatus::Ok;
}

} // namespace

DataFormatStatus ReadIconFile(const ByteSource& file, std::vector<IconFileEntry>& entries)
{
    entries.clear();
    const DataFormatStatus status = ReadEntries(file, entries);
    // ReadEntries may fail at a later image after storing earlier ones; callers must not see half
    // a list.
    if (status != DataFormatStatus::Ok) entries.clear();
    return status;
}

// The depth compared is the one found in the image, not directoryBitCount: a 32x32 entry of 8 bits
// passes over a 32x32 image of 32 bits. The first match wins, and -1 means none.
int FindIconImage(const IconGroupEntry& groupEntry, const std::vector<IconFileEntry>& images)
{
    for (std::size_t i = 0; i < images.size(); ++i) {
        const IconFileEntry& image = images[i];
        if (image.width == groupEntry.width && image.height == groupEntry.height &&
            image.imageBitCount == groupEntry.bitCount)
            return static_cast<int>(i);
    }
    return -1;
}

// An empty group gives true, and several group entries may be met by the same image.
bool HasAllIconImages(const std::vector<IconGroupEntry>& group, const std::vector<IconFileEntry>& images)
{
    return std::all_of(group.begin(), group.end(),
                       [&](const IconGroupEntry& entry) { return FindIconImage(entry, images) >= 0; });
}

} // namespace formats
