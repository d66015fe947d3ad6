// String-table blocks as BuildStringBlock assembles them.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "formats/StringBlock.h"
#include "support/FormatStatusPrint.h"
#include "support/ResourceBytes.h"

namespace {

using Entries = std::array<std::u16string, 16>;

// Checks how one string is written into a string-table block, which is sixteen UTF-16 strings,
// each after a 16-bit length. BuildStringBlock takes the old block, if there is one, replaces the
// entry that the string id selects and reports the size used. Expected blocks come from
// resbytes::StringBlock or are spelled out byte by byte. Further tests fill the buffer to its last
// byte and pass old blocks whose lengths don't add up.
struct BlockCase {
    const char* label;
    // No value means that there is no old block yet; this differs from an old block of zero bytes,
    // which is refused.
    std::optional<Entries> old;
    std::uint32_t stringId;
    std::u16string text;
    Entries expected;
};

Entries With(std::initializer_list<std::pair<int, std::u16string>> entries)
{
    // Entries not named stay empty strings, and each of these still takes a length word of 0 in
    // the block.
    Entries out;
    for (const auto& [index, text] : entries) out[static_cast<std::size_t>(index)] = text;
    return out;
}

} // namespace

TEST(StringBlock, ReplacesOneEntryAndKeepsTheOthers)
{
    // The entry is the id modulo 16: 512 is 32 * 16, so 512 is entry 0, 516 is 4, 519 is 7 and 527
    // is 15.
    const BlockCase cases[] = {
        {"no old block: only the written entry", std::nullopt, 519, u"Display", With({{7, u"Display"}})},
        {"516 after 519 keeps 519", With({{7, u"Display"}}), 516, u"pkg", With({{4, u"pkg"}, {7, u"Display"}})},
        {"second write replaces", With({{4, u"pkg"}, {7, u"First"}}), 519, u"Second",
         With({{4, u"pkg"}, {7, u"Second"}})},
        {"empty text empties the entry", With({{4, u"pkg"}, {7, u"Old"}}), 519, u"", With({{4, u"pkg"}})},
        {"first entry of a block", With({{15, u"last"}}), 512, u"first", With({{0, u"first"}, {15, u"last"}})},
        {"last entry of a block", With({{0, u"first"}}), 527, u"last", With({{0, u"first"}, {15, u"last"}})},
        {"units beyond ASCII", std::nullopt, 519, u"G\u00e9n\u00e9rateur \u65e5\u672c",
         With({{7, u"G\u00e9n\u00e9rateur \u65e5\u672c"}})},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared outside the if because the span in old points into these bytes until the build
        // is done.
        std::vector<std::uint8_t> oldBytes;
        std::optional<std::span<const std::uint8_t>> old;
        if (c.old) {
            oldBytes = resbytes::StringBlock(*c.old);
            old = std::span<const std::uint8_t>(oldBytes);
        }
        std::vector<std::uint8_t> buffer(StringBlockBufferSize);
        std::size_t size = 0;
        ASSERT_EQ(BuildStringBlock(buffer, old, c.text, c.stringId, size), DataFormatStatus::Ok);
        // The buffer has the largest size a block may take; only the reported part belongs to the
        // block and is compared.
        buffer.resize(size);
        EXPECT_EQ(buffer, resbytes::StringBlock(c.expected));
    }
}

TEST(StringBlock, HoldsTheBytesWindowsResourceCompilersWrite)
{
    // Block 33 with "pkg" as 516 and "Display" as 519, as windres writes it: 52 bytes.
    const std::vector<std::uint8_t> expected = {
        0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 'p', 0, 'k', 0, 'g', 0, 0, 0, 0, 0,
        7, 0, 'D', 0, 'i', 0, 's', 0, 'p', 0, 'l', 0, 'a', 0, 'y', 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> first(StringBlockBufferSize);
    std::size_t size = 0;
    ASSERT_EQ(BuildStringBlock(first, std::nullopt, u"pkg", 516, size), DataFormatStatus::Ok);
    // Trimmed to the real size because these bytes are the old block of the second write. The
    // result is sixteen length words, 32 bytes, plus 3 and 7 units of text, 20 bytes.
    first.resize(size);
    std::vector<std::uint8_t> second(StringBlockBufferSize);
    ASSERT_EQ(BuildStringBlock(second, std::span<const std::uint8_t>(first), u"Display", 519, size), DataFormatStatus::Ok);
    second.resize(size);
    EXPECT_EQ(second, expected);
    EXPECT_EQ(StringBlockId(516), 33);
    EXPECT_EQ(StringBlockId(519), 33);
    // Block numbers start at 1 and change every sixteen ids: 15 / 16 + 1 is 1, 16 / 16 + 1 is 2,
    // and 519 / 16 + 1 is 33.
    EXPECT_EQ(StringBlockId(15), 1);
    EXPECT_EQ(StringBlockId(16), 2);
}

TEST(StringBlock, ABlockThatWouldNotFitItsBufferIsRefusedWithoutOverrun)
{
    Entries full;
    // Each entry takes 2 + 2 * 259 = 520 bytes, so sixteen take 8320, the whole buffer. One more
    // unit in a single entry needs 8322.
    for (std::u16string& entry : full) entry.assign(259, u'x');
    struct FitCase {
        const char* label;
        std::u16string text;
        DataFormatStatus expected;
    };
    // 70000 units are also more than a 16-bit length word can state, so the size has to be checked
    // before the length is narrowed.
    const FitCase cases[] = {
        {"sixteen entries of 259 units fill it exactly", std::u16string(259, u'y'), DataFormatStatus::Ok},
        {"one unit more does not fit", std::u16string(260, u'y'), DataFormatStatus::DoesNotFit},
        {"a text longer than any block", std::u16string(70000, u'y'), DataFormatStatus::DoesNotFit},
    };
    const std::vector<std::uint8_t> old = resbytes::StringBlock(full);
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Guard bytes after the buffer show any write past its end.
        std::vector<std::uint8_t> storage(StringBlockBufferSize + 64, 0xA5);
        std::size_t size = 0;
        // The span covers just the first part of the storage, so the guard bytes lie right behind
        // the end the function is told about.
        EXPECT_EQ(BuildStringBlock(std::span<std::uint8_t>(storage.data(), StringBlockBufferSize),
                                   std::span<const std::uint8_t>(old), c.text, 519, size),
                  c.expected);
        // A refusal must report size 0, so a caller can't take a partly filled buffer for a block.
        EXPECT_EQ(size, c.expected == DataFormatStatus::Ok ? StringBlockBufferSize : 0u);
        for (std::size_t i = StringBlockBufferSize; i < storage.size(); ++i) ASSERT_EQ(storage[i], 0xA5) << i;
    }
}

TEST(StringBlock, AnOldBlockWhoseEntriesRunPastItsEndIsRefused)
{
    std::vector<std::uint8_t> truncated = resbytes::StringBlock(With({{7, u"Display"}}));
    // The block has 32 + 14 = 46 bytes, and 26 remain. Entry 7 has its length word at 14 and its
    // text would run from 16 to 30, past the cut.
    truncated.resize(truncated.size() - 20);
    // The first length claims 65535 units, but only one follows.
    const std::vector<std::uint8_t> lying = {0xFF, 0xFF, 'a', 0};
    for (const auto& old : {truncated, lying, std::vector<std::uint8_t>{}}) {
        std::vector<std::uint8_t> buffer(StringBlockBufferSize);
        std::size_t size = 0;
        EXPECT_EQ(BuildStringBlock(buffer, std::span<const std::uint8_t>(old), u"x", 516, size), DataFormatStatus::BadStringBlock);
    }
}
