// Parsing of icon directories; every count and offset is checked against what the bytes hold.
#include "resources/IconFile.h"

#include <algorithm>
#include <array>

#include "pe/ByteReader.h"
#include "pe/ByteSource.h"
#include "resources/StampResult.h"

namespace {

// Reads two layouts of icon directory: the group resource, whose 14-byte entries end in a 16-bit
// icon id, and the .ico file, whose 16-byte entries end in a 32-bit image offset. Both start with
// a 6-byte header that holds the count at offset 4. FindIconImage then pairs a group entry with a
// file image by width, height and bit depth, and HasAllIconImages tells whether each group entry
// has a partner.
constexpr std::size_t DirectoryHeaderBytes = 6;
constexpr std::size_t GroupEntryBytes = 14;
constexpr std::size_t FileEntryBytes = 16;
constexpr std::uint16_t IconFileType = 1;
// Enough of an image to tell PNG data from a BITMAPINFOHEADER and to read its biBitCount.
constexpr std::size_t ImageProbeBytes = 16;
constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};


} // namespace

bool ParseIconGroup(std::span<const std::uint8_t> resource, std::vector<IconGroupEntry>& entries)
{
    entries.clear();
    if (resource.size() < DirectoryHeaderBytes) return false;
    const std::size_t count = LoadU16(resource.data() + 4);
    // A count of 2 needs 6 + 28 = 34 bytes; bytes beyond that are ignored, and a count of 0
    // succeeds with no entries.
    if (resource.size() < DirectoryHeaderBytes + GroupEntryBytes * count) return false;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* at = resource.data() + DirectoryHeaderBytes + GroupEntryBytes * i;
        IconGroupEntry entry;
        entry.width = at[0];
        entry.height = at[1];
        entry.colourCount = at[2];
        entry.reserved = at[3];
        entry.planes = LoadU16(at + 4);
        entry.bitCount = LoadU16(at + 6);
        entry.bytesInResource = LoadU32(at + 8);
        entry.iconId = LoadU16(at + 12);
        entries.push_back(entry);
    }
    return true;
}

namespace {

int ReadEntries(const ByteSource& file, std::vector<IconFileEntry>& entries)
{
    const std::uint64_t fileSize = file.Size();
    std::array<std::uint8_t, DirectoryHeaderBytes> header{};
    if (fileSize < header.size()) return StampNotAnIconFile;
    if (!file.ReadAt(0, header)) return StampSourceNotRead;
    if (LoadU16(header.data() + 2) != IconFileType) return StampNotAnIconFile;
    const std::size_t count = LoadU16(header.data() + 4);
    // Checked before the directory is allocated: a count of 3 needs 6 + 48 = 54 bytes.
    if (fileSize < DirectoryHeaderBytes + FileEntryBytes * count) return StampNotAnIconFile;

    std::vector<std::uint8_t> directory(FileEntryBytes * count);
    if (!file.ReadAt(DirectoryHeaderBytes, directory)) return StampSourceNotRead;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* at = directory.data() + FileEntryBytes * i;
        IconFileEntry entry;
        entry.width = at[0];
        entry.height = at[1];
        // Kept apart from imageBitCount, which comes from the image itself and is the one
        // FindIconImage compares.
        entry.directoryBitCount = LoadU16(at + 6);
        entry.bytesInImage = LoadU32(at + 8);
        entry.imageOffset = LoadU32(at + 12);
        // Summed in 64 bits, as 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 and pass.
        if (std::uint64_t{entry.imageOffset} + entry.bytesInImage > fileSize) return StampNotAnIconFile;
        if (entry.bytesInImage >= ImageProbeBytes) {
            std::array<std::uint8_t, ImageProbeBytes> probe{};
            if (!file.ReadAt(entry.imageOffset, probe)) return StampSourceNotRead;
            // PNG data has no BITMAPINFOHEADER, so imageBitCount keeps its initial value;
            // otherwise biBitCount lies at offset 14.
            if (!std::equal(PngSignature.begin(), PngSignature.end(), probe.begin()))
                entry.imageBitCount = LoadU16(probe.data() + 14);
        }
        entries.push_back(entry);
    }
    return StampOk;
}

} // namespace

int ReadIconFile(const ByteSource& file, std::vector<IconFileEntry>& entries)
{
    entries.clear();
    const int rc = ReadEntries(file, entries);
    // ReadEntries may fail after storing some entries; the caller gets none of them.
    if (rc != StampOk) entries.clear();
    return rc;
}

// Returns the index of the first match, or -1; equal group entries share one image.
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

// True for an empty group.
bool HasAllIconImages(const std::vector<IconGroupEntry>& group, const std::vector<IconFileEntry>& images)
{
    return std::all_of(group.begin(), group.end(),
                       [&](const IconGroupEntry& entry) { return FindIconImage(entry, images) >= 0; });
}
