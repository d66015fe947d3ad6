// The checked reader over memory and over sources read through a window: the same values, the same
// bounds, and one read of the source per window rather than one per field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "pe/ByteReader.h"
#include "pe/ByteSource.h"
#include "pe/WindowedSource.h"

using namespace pe;

namespace {

constexpr std::size_t Window = WindowedSource::WindowSize;

// Bytes that are not in memory as far as readers can tell, counting how often they are asked.
class CountingSource : public ByteSource {
public:
    explicit CountingSource(std::vector<std::uint8_t> content) : bytes(std::move(content)) {}
    std::uint64_t Size() const override { return bytes.size(); }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        ++reads;
        if (failing || offset > bytes.size() || out.size() > bytes.size() - offset) return false;
        std::copy_n(bytes.begin() + std::ptrdiff_t(offset), out.size(), out.begin());
        return true;
    }

    std::vector<std::uint8_t> bytes;
    mutable int reads = 0;
    bool failing = false;
};

// Byte i is the low byte of i * 7 + i / 256, so that no two neighbouring words look alike.
std::vector<std::uint8_t> Pattern(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 7 + i / 256);
    return bytes;
}

std::uint32_t Expected32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

} // namespace

TEST(ByteReader, BoundsAndStickyFailure)
{
    const std::uint8_t bytes[] = {0x34, 0x12, 'A', 0, 'B', 0, 0, 0, 0xFF};
    ByteReader reader(bytes, sizeof bytes);
    std::uint16_t word = 0;
    std::u16string text;
    ASSERT_TRUE(reader.ReadU16(word));
    EXPECT_EQ(word, 0x1234);
    ASSERT_TRUE(reader.ReadUtf16Z(text));
    EXPECT_EQ(text, u"AB");
    EXPECT_TRUE(reader.AlignTo(4));
    EXPECT_EQ(reader.Offset(), 8u);
    std::uint32_t dword = 0;
    EXPECT_FALSE(reader.ReadU32(dword));
    EXPECT_FALSE(reader.ReadU16(word));   // sticky, although 1 byte is left
    EXPECT_FALSE(reader.Ok());

    ByteReader unterminated(bytes + 2, 3);
    EXPECT_FALSE(unterminated.ReadUtf16Z(text));
    EXPECT_FALSE(ByteReader(bytes, sizeof bytes).Slice(8, 2).Ok());
    ByteReader counted(bytes, sizeof bytes);
    EXPECT_FALSE(counted.ReadUtf16(SIZE_MAX / 2 + 1, text));   // a count that overflows when doubled
}

TEST(ByteReader, ReadsTheSameOverMemoryAndThroughAWindowAcrossItsEdges)
{
    std::vector<std::uint8_t> bytes = Pattern(2 * Window + 9);
    const std::uint8_t text[] = {'A', 0, 'B', 0, 0, 0};   // "AB" and its NUL across the first window edge
    std::copy(std::begin(text), std::end(text), bytes.begin() + std::ptrdiff_t(Window - 3));
    const MemorySource memory(bytes);
    const CountingSource file(bytes);
    const WindowedSource windowed(file);
    // Fields that end just before, straddle and start just after each window edge.
    const std::size_t offsets[] = {0, Window - 4, Window - 3, Window - 1, Window, 2 * Window - 2, 2 * Window + 5};
    for (const ByteSource* source : {static_cast<const ByteSource*>(&memory), static_cast<const ByteSource*>(&windowed)}) {
        SCOPED_TRACE(source == &memory ? "memory" : "windowed file");
        ByteReader reader(*source);
        ASSERT_EQ(reader.Size(), bytes.size());
        for (const std::size_t at : offsets) {
            std::uint32_t value = 0;
            ASSERT_TRUE(reader.Seek(at));
            ASSERT_TRUE(reader.ReadU32(value)) << at;
            EXPECT_EQ(value, Expected32(bytes, at)) << at;
            EXPECT_EQ(reader.Offset(), at + 4);
        }
        std::u16string read;
        ASSERT_TRUE(reader.Seek(Window - 3));
        ASSERT_TRUE(reader.ReadUtf16Z(read));
        EXPECT_EQ(read, u"AB");
        EXPECT_EQ(reader.Offset(), Window + 3);
        // A slice keeps its own bounds although the source goes on.
        ByteReader slice = reader.Slice(Window - 6, 10);
        std::uint32_t first = 0, second = 0, third = 0;
        EXPECT_TRUE(slice.ReadU32(first) && slice.ReadU32(second));
        EXPECT_EQ(second, Expected32(bytes, Window - 2));
        EXPECT_FALSE(slice.ReadU32(third));
        std::uint8_t rest[2] = {};
        EXPECT_FALSE(slice.ReadBytes(rest));   // sticky, although 2 bytes are left
    }
    EXPECT_EQ(ByteReader(memory).Data(), bytes.data());   // memory is read in place
    EXPECT_EQ(ByteReader(windowed).Data(), nullptr);
}

TEST(ByteReader, PastTheEndOfASourceFailsAndStaysFailed)
{
    const std::vector<std::uint8_t> bytes = Pattern(Window + 3);
    const CountingSource file(bytes);
    const WindowedSource windowed(file);
    struct Case {
        const char* label;
        std::size_t offset;   // in the source
        std::size_t length;   // of the reader
        std::size_t reads;    // 32-bit reads that fit before one that does not
    };
    const Case cases[] = {
        {"the whole source", 0, bytes.size(), (Window + 3) / 4},
        {"ending at the window edge", Window - 8, 8, 2},
        {"ending past the window edge", Window - 8, 10, 2},
        {"starting at the window edge", Window, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ByteReader reader(windowed, c.offset, c.length);
        ASSERT_TRUE(reader.Ok());
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < c.reads; ++i) ASSERT_TRUE(reader.ReadU32(value)) << i;
        EXPECT_FALSE(reader.ReadU32(value));
        std::uint8_t byte = 0;
        EXPECT_FALSE(reader.ReadU8(byte));
        EXPECT_FALSE(reader.Seek(0));
        EXPECT_FALSE(reader.Slice(0, 0).Ok());
        EXPECT_FALSE(reader.Ok());
    }
    // A range that is not all in the source gives a failed reader.
    EXPECT_FALSE(ByteReader(windowed, bytes.size() - 2, 3).Ok());
    EXPECT_FALSE(ByteReader(windowed, bytes.size() + 1, 0).Ok());
    EXPECT_FALSE(ByteReader(windowed, 1, UINT64_MAX).Ok());
    EXPECT_TRUE(ByteReader(windowed, bytes.size(), 0).Ok());
}

TEST(WindowedSource, SmallReadsCostOneReadOfTheSourcePerWindow)
{
    const std::vector<std::uint8_t> bytes = Pattern(4 * Window);
    const CountingSource file(bytes);
    const WindowedSource windowed(file);
    // Every field at an odd offset, so that one straddles each window edge.
    ByteReader reader(windowed);
    reader.Skip(1);
    std::uint32_t value = 0;
    std::size_t fields = 0;
    while (reader.Remaining() >= 4) {
        ASSERT_TRUE(reader.ReadU32(value));
        ASSERT_EQ(value, Expected32(bytes, 1 + 4 * fields++));
    }
    EXPECT_EQ(fields, (bytes.size() - 1) / 4);
    EXPECT_LE(file.reads, 5);

    // A read larger than the window goes to the source as it is.
    std::vector<std::uint8_t> big(Window + 1);
    const int before = file.reads;
    ASSERT_TRUE(windowed.ReadAt(3, big));
    EXPECT_EQ(file.reads, before + 1);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), bytes.begin() + 3));
    EXPECT_FALSE(windowed.ReadAt(bytes.size() - 1, std::span<std::uint8_t>(big.data(), 2)));
}

TEST(WindowedSource, AFailingSourceFailsTheReader)
{
    CountingSource file(Pattern(100));
    file.failing = true;
    const WindowedSource windowed(file);
    ByteReader reader(windowed);
    std::uint16_t word = 0;
    EXPECT_FALSE(reader.ReadU16(word));
    file.failing = false;
    EXPECT_FALSE(reader.ReadU16(word));   // sticky, although the source reads again
    EXPECT_TRUE(ByteReader(windowed).ReadU16(word));
}
