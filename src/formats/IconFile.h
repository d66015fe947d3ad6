// The .ico file directory and the target's icon group directory, and how their entries are matched.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/DataFormatStatus.h"

namespace pe {
class ByteSource;
}

namespace formats {

// An entry of an RT_GROUP_ICON directory (14 bytes); iconId names the RT_ICON resource.
struct IconGroupEntry {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint8_t colourCount = 0;
    std::uint8_t reserved = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t bytesInResource = 0;
    std::uint16_t iconId = 0;
};

// An entry of a .ico file (16 bytes) with the bit count read from its image, if the image has one.
struct IconFileEntry {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint16_t directoryBitCount = 0;
    std::uint32_t bytesInImage = 0;
    std::uint32_t imageOffset = 0;
    // biBitCount of a bitmap image; none for PNG data or an image too short for a header.
    std::optional<std::uint16_t> imageBitCount;
    bool png = false;   // the image is PNG data, which no group entry takes
};

// The entries of a group directory; BadIconGroup when the resource is shorter than 6 + 14 * count.
DataFormatStatus ParseIconGroup(std::span<const std::uint8_t> resource, std::vector<IconGroupEntry>& entries);

// Reads the directory of an .ico file and the bit count of each image. NotAnIconFile when the type
// is not 1 or the directory or an image lies past the end of the file; ReadFailed on a read error.
// The entries are empty after a failure.
DataFormatStatus ReadIconFile(const pe::ByteSource& file, std::vector<IconFileEntry>& entries);

// Index of the first .ico entry with the group entry's width, height and bit count; -1 when none.
int FindIconImage(const IconGroupEntry& groupEntry, const std::vector<IconFileEntry>& images);
bool HasAllIconImages(const std::vector<IconGroupEntry>& group, const std::vector<IconFileEntry>& images);

} // namespace formats
