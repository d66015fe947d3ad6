// Any bytes as an .ico file: the directory reader and the matching must stay inside the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pe/ByteSource.h"
#include "formats/IconFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MemorySource source({data, size});
    std::vector<IconFileEntry> images;
    if (ReadIconFile(source, images) == DataFormatStatus::Ok) {
        std::vector<IconGroupEntry> group;
        for (const std::uint8_t size : {16, 32, 48})
            for (const std::uint16_t bits : {8, 24}) {
                IconGroupEntry entry;
                entry.width = entry.height = size;
                entry.bitCount = bits;
                group.push_back(entry);
            }
        HasAllIconImages(group, images);
        for (const IconFileEntry& image : images) {
            // What the stamper reads for each image must lie in the file.
            if (std::uint64_t{image.imageOffset} + image.bytesInImage > size) __builtin_trap();
        }
    }
    // The same bytes as a group directory.
    std::vector<IconGroupEntry> entries;
    ParseIconGroup({data, size}, entries);
    return 0;
}
