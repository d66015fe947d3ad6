// When and with which figures a build's progress is shown.
#include "generator/ProgressDisplay.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "text/Texts.h"

void ProgressDisplay::Advance(std::uint64_t done, std::uint64_t total)
{
    const Clock::time_point now = Now();
    if (!started) started = now;
    const bool due = shownAt ? now - *shownAt >= Interval || done >= total
                             // A write about to end is not worth putting a view up for.
                             : now - *started >= Moment && done < total;
    if (due && total > 0) {
        Show(ProgressText(done, total), ProgressPercent(done, total));
        shownAt = now;
    }
    Step();
}

void ProgressDisplay::Finish()
{
    if (shownAt) Hide();
    started.reset();
    shownAt.reset();
}

std::u16string ByteCountText(std::uint64_t bytes)
{
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    } else {
        const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
        double value = static_cast<double>(bytes) / 1024;
        std::size_t unit = 0;
        // 1023.96 KiB would print as "1024.0 KiB"; the next unit reads better.
        while (value >= 1023.95 && unit + 1 < std::size(units)) {
            value /= 1024;
            ++unit;
        }
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    }
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

int ProgressPercent(std::uint64_t done, std::uint64_t total)
{
    if (total == 0 || done >= total) return 100;
    // Never 100 before the end, whatever the rounding.
    return std::min(99, static_cast<int>(static_cast<double>(done) * 100 / static_cast<double>(total)));
}

std::u16string ProgressText(std::uint64_t done, std::uint64_t total)
{
    const std::string percent = std::to_string(ProgressPercent(done, total));
    return FormatMessageId(TextId::ProgressFormat, {ByteCountText(done), ByteCountText(total),
                                                std::u16string(percent.begin(), percent.end())});
}
