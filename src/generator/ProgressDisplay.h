// What the views of a build's progress share: a short write shows nothing, a long one its figures
// at a steady pace, and the view goes when the write is over.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "pe/ProgressSink.h"

namespace generator {

class ProgressDisplay : public pe::ProgressSink {
public:
    using Clock = std::chrono::steady_clock;
    // How long a write runs unseen, and how often the figures may change once they are seen.
    static constexpr std::chrono::milliseconds Moment{500};
    static constexpr std::chrono::milliseconds Interval{100};

    void Advance(std::uint64_t done, std::uint64_t total) final;
    void Finish() final;

protected:
    // The figures as a text and a percentage; the first call puts the view up.
    virtual void Show(const std::u16string& text, int percent) = 0;
    // Only after a Show.
    virtual void Hide() = 0;
    // Every step of the write, seen or not, for a toolkit that must keep its window alive.
    virtual void Step() {}
    virtual Clock::time_point Now() const { return Clock::now(); }

private:
    std::optional<Clock::time_point> started;
    std::optional<Clock::time_point> shownAt;
};

// "12.5 MiB" and the like: bytes below 1 KiB, else binary units with one decimal.
std::u16string ByteCountText(std::uint64_t bytes);
// "Embedding the package: 12.5 MiB of 48.0 MiB (26%)".
std::u16string ProgressText(std::uint64_t done, std::uint64_t total);
// Whole percent, rounded down; 100 for an empty total.
int ProgressPercent(std::uint64_t done, std::uint64_t total);

} // namespace generator
