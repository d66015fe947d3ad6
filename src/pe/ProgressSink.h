// Told how far a long write has come, so that whoever runs it can show that; no toolkit here.
#pragma once

#include <cstdint>

namespace pe {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // `done` of `total` bytes are written: 0 before the first, `total` after the last.
    virtual void Advance(std::uint64_t done, std::uint64_t total) = 0;
    // The work is over, whole or broken off; whatever shows its progress goes away.
    virtual void Finish() = 0;
};

} // namespace pe
