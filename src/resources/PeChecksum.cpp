// The optional-header CheckSum of a PE file, summed as the bytes stream past.
#include "resources/PeChecksum.h"

#include <vector>

void PeChecksum::Add(const std::uint8_t* bytes, std::size_t count)
{
    length += count;
    std::size_t i = 0;
    if (pending && count > 0) {
        sum += std::uint32_t(pendingLow) | std::uint32_t(bytes[0]) << 8;
        pending = false;
        i = 1;
    }
    // A 64-bit total cannot overflow on any file size a PE can have; the carries fold at the end.
    std::uint64_t local = 0;
    for (; i + 1 < count; i += 2) local += std::uint32_t(bytes[i]) | std::uint32_t(bytes[i + 1]) << 8;
    sum += local;
    if (i < count) {
        pending = true;
        pendingLow = bytes[i];
    }
}

std::uint32_t PeChecksum::Finish() const
{
    std::uint64_t folded = sum + (pending ? pendingLow : 0);
    while (folded >> 16) folded = (folded & 0xFFFF) + (folded >> 16);
    return static_cast<std::uint32_t>(folded + length);
}

std::uint32_t ComputePeChecksum(const std::uint8_t* bytes, std::size_t length, std::size_t checkSumOffset)
{
    PeChecksum checksum;
    if (checkSumOffset + 4 > length) {
        checksum.Add(bytes, length);
        return checksum.Finish();
    }
    const std::uint8_t zeros[4] = {};
    checksum.Add(bytes, checkSumOffset);
    checksum.Add(zeros, 4);
    checksum.Add(bytes + checkSumOffset + 4, length - checkSumOffset - 4);
    return checksum.Finish();
}
