// The optional-header CheckSum of a PE file, summed as the bytes stream past.
#pragma once

#include <cstddef>
#include <cstdint>

// 16-bit little-endian words with end-around carry, plus the file length. The CheckSum field itself
// must be fed as zeros. An odd last byte counts as the low byte of a word whose high byte is 0.
class PeChecksum {
public:
    void Add(const std::uint8_t* bytes, std::size_t length);
    std::uint32_t Finish() const;
    std::uint64_t Length() const { return length; }

private:
    std::uint64_t sum = 0;
    std::uint64_t length = 0;
    bool pending = false;        // an odd byte waits for its high half
    std::uint8_t pendingLow = 0;
};
