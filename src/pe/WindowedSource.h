// A source whose small reads are served from a cached window of another source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pe/ByteSource.h"

namespace pe {

// Headers, directory tables and neighbouring resources are read in many small pieces close together:
// each piece that misses the window loads the next WindowSize bytes, so a run of them costs one read
// of the source. Reads larger than the window go to the source directly. Not for use from two threads.
class WindowedSource : public ByteSource {
public:
    static constexpr std::size_t WindowSize = 64u << 10;

    explicit WindowedSource(const ByteSource& source) : inner(source) {}
    std::uint64_t Size() const override { return inner.Size(); }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    const std::uint8_t* Bytes() const override { return inner.Bytes(); }

private:
    const ByteSource& inner;
    mutable std::vector<std::uint8_t> window;   // the source's bytes from windowAt
    mutable std::uint64_t windowAt = 0;
};

} // namespace pe
