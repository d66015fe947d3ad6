// Builders for the resource formats the stamper reads and writes, for tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/IconFile.h"

namespace resbytes {

// A string-table block from its sixteen entries.
std::vector<std::uint8_t> StringBlock(const std::array<std::u16string, 16>& entries);
// The sixteen entries of a well-formed block.
std::array<std::u16string, 16> StringEntries(const std::vector<std::uint8_t>& block);

// A bitmap icon image: BITMAPINFOHEADER (height doubled), a palette up to 8 bits, XOR and AND masks.
std::vector<std::uint8_t> BitmapImage(int width, int height, std::uint16_t bitCount, std::uint8_t fill);
// PNG data as an icon may hold it: the signature and an IHDR chunk.
std::vector<std::uint8_t> PngImage(int width, int height);

struct IcoImage {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint16_t directoryBitCount = 0;
    std::vector<std::uint8_t> data;
};
// An .ico (type 1) or .cur (type 2) file: header, 16-byte entries, then the images in order.
std::vector<std::uint8_t> IcoFile(const std::vector<IcoImage>& images, std::uint16_t type = 1);
// The usual entry: width and height from the size, the directory bit count as the image's.
IcoImage Bitmap(int size, std::uint16_t bitCount, std::uint8_t fill);

// An RT_GROUP_ICON directory.
std::vector<std::uint8_t> IconGroup(const std::vector<IconGroupEntry>& entries);

} // namespace resbytes
