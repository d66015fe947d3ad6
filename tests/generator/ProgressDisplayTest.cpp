// When a build's progress is shown: not for a short write, then at a steady pace, gone at the end.
#include <gtest/gtest.h>

#include <vector>

#include "generator/ProgressDisplay.h"

using namespace generator;

namespace {

using namespace std::chrono_literals;

// Stands in for the real display and its clock: a test sets the time by hand, so no case has to
// wait. Texts and hides go into one list, which makes their order testable.
class ClockedDisplay final : public ProgressDisplay {
public:
    std::chrono::milliseconds at{0};
    std::vector<std::u16string> shown;   // "hide" for a Hide
    std::vector<int> percents;
    int steps = 0;

protected:
    void Show(const std::u16string& text, int percent) override
    {
        shown.push_back(text);
        percents.push_back(percent);
    }
    void Hide() override { shown.push_back(u"hide"); }
    void Step() override { ++steps; }
    Clock::time_point Now() const override { return Clock::time_point(at); }
};

struct Tick {
    std::chrono::milliseconds at;
    std::uint64_t done;
};

} // namespace

// In the long write nothing appears at 300 ms, the first text comes at 500 ms, the tick at 550 ms
// is too close to it, 600 ms shows again, 650 ms is skipped and 900 ms shows the end. A write
// whose first text would already be the finished one stays hidden.
TEST(ProgressDisplay, ShowsOnlyAfterAMomentAndThenAtAPace)
{
    const std::uint64_t total = 100u << 20;
    struct Case {
        const char* label;
        std::vector<Tick> ticks;
        std::vector<std::u16string> expected;   // after Finish
        std::vector<int> percents;
    } cases[] = {
        {"over within a moment", {{0ms, 0}, {200ms, 50u << 20}, {499ms, total}}, {}, {}},
        {"ends just after a moment: no flash of a full bar", {{0ms, 0}, {400ms, 60u << 20}, {600ms, total}}, {}, {}},
        {"long write",
         {{0ms, 0}, {300ms, 10u << 20}, {500ms, 25u << 20}, {550ms, 30u << 20}, {600ms, 40u << 20},
          {650ms, 45u << 20}, {900ms, total}},
         {u"Embedding the package: 25.0 MiB of 100.0 MiB (25%)", u"Embedding the package: 40.0 MiB of 100.0 MiB (40%)",
          u"Embedding the package: 100.0 MiB of 100.0 MiB (100%)", u"hide"},
         {25, 40, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClockedDisplay display;
        for (const Tick& tick : c.ticks) {
            display.at = tick.at;
            display.Advance(tick.done, total);
        }
        // Finish adds a "hide" just when something was shown, so the two short rows expect an
        // empty list.
        display.Finish();
        EXPECT_EQ(display.shown, c.expected);
        EXPECT_EQ(display.percents, c.percents);
        EXPECT_EQ(display.steps, static_cast<int>(c.ticks.size()));   // every step, shown or not
    }
}

TEST(ProgressDisplay, StartsAfreshAfterFinish)
{
    ClockedDisplay display;
    display.Advance(0, 10);
    display.at = 2000ms;
    display.Finish();
    // The clock of a second write starts at its own first step.
    display.Advance(0, 10);
    // The second write is 400 ms old here. Measured from the first write it would be 2400 ms, and
    // the text would appear.
    display.at = 2400ms;
    display.Advance(5, 10);
    display.Finish();
    EXPECT_TRUE(display.shown.empty());
}

TEST(ProgressDisplay, FiguresAndPercentages)
{
    // The unit is chosen after rounding: 1048575 bytes are 1023.999 KiB, which would print as
    // 1024.0 KiB, so the text moves on to 1.0 MiB.
    const std::pair<std::uint64_t, const char16_t*> sizes[] = {
        {0, u"0 bytes"},          {1023, u"1023 bytes"},       {1024, u"1.0 KiB"},
        {1536, u"1.5 KiB"},       {1048575, u"1.0 MiB"},       {12u << 20, u"12.0 MiB"},
        {5ull << 30, u"5.0 GiB"}, {(1ull << 30) - 1, u"1.0 GiB"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(ByteCountText(bytes), text) << bytes;

    // Percentages are rounded down, so 100 appears at the real end: 999999 of 1000000 gives 99. A
    // total of zero counts as complete. The last row overflows if done * 100 is computed in 32
    // bits.
    const struct {
        std::uint64_t done, total;
        int percent;
    } percents[] = {{0, 100, 0}, {1, 3, 33}, {99, 100, 99}, {999999, 1000000, 99}, {5, 5, 100}, {0, 0, 100},
                    {0xFFFFFFFEull, 0xFFFFFFFFull, 99}};
    for (const auto& p : percents) EXPECT_EQ(ProgressPercent(p.done, p.total), p.percent) << p.done << "/" << p.total;
}
