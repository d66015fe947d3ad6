// Reading .ico directories and matching their images to the entries of an icon group.
#include <gtest/gtest.h>

#include "pe/ByteSource.h"
#include "formats/IconFile.h"
#include "support/FormatStatusPrint.h"
#include "support/ResourceBytes.h"

using resbytes::Bitmap;
using resbytes::IcoImage;

namespace {

// Builds icon files and icon groups in memory and checks how they are parsed and matched to each
// other. GroupEntry and SixEntryGroup describe the wanted images, resbytes::IcoFile turns images
// into file bytes, and Read parses these and checks the status. The parsed entries then go to
// FindIconImage and HasAllIconImages, which match by size and by the bit count found in the image
// data. Other tests damage single fields or cut the bytes short and expect a refusal.
IconGroupEntry GroupEntry(std::uint8_t size, std::uint16_t bitCount, std::uint16_t iconId)
{
    IconGroupEntry entry;
    entry.width = size;
    entry.height = size;
    entry.planes = 1;
    entry.bitCount = bitCount;
    entry.iconId = iconId;
    return entry;
}

// The template's group: 16, 32 and 48 pixels at 8 and 24 bits.
std::vector<IconGroupEntry> SixEntryGroup()
{
    // The order matters: expected indexes are listed per entry, so positions 0 to 2 are the 8-bit
    // sizes and 3 to 5 the 24-bit ones.
    return {GroupEntry(16, 8, 1), GroupEntry(32, 8, 2), GroupEntry(48, 8, 3),
            GroupEntry(16, 24, 4), GroupEntry(32, 24, 5), GroupEntry(48, 24, 6)};
}

// Parses the bytes and checks the status, Ok unless the caller expects a refusal; the entries come
// back either way, so a caller can also check that none were left.
std::vector<IconFileEntry> Read(const std::vector<std::uint8_t>& file, DataFormatStatus expected = DataFormatStatus::Ok)
{
    std::vector<IconFileEntry> entries;
    EXPECT_EQ(ReadIconFile(MemorySource(file), entries), expected);
    return entries;
}

} // namespace

TEST(IconFile, GroupEntriesFindTheFirstImageOfTheirSizeAndBitCount)
{
    // The directory will say 0 while the bitmap's own header still says 24.
    IcoImage noBitCount = Bitmap(32, 24, 0x22);
    noBitCount.directoryBitCount = 0;   // as many older files say
    struct MatchCase {
        const char* label;
        std::vector<IcoImage> images;
        std::vector<int> expected;   // index per entry of the six-entry group, -1 for none
    };
    // Expected numbers are positions in the file: with three 4-bit images in front, the wanted six
    // sit at 3 to 8. Where directory and header disagree the header counts, so an 8-bit bitmap
    // listed as 24-bit matches entry 0 and not entry 3. The 32-pixel PNG is listed as 8-bit, yet
    // entry 1 doesn't take it.
    const MatchCase cases[] = {
        {"six images after 4-bit ones",
         {Bitmap(16, 4, 1), Bitmap(32, 4, 1), Bitmap(48, 4, 1), Bitmap(16, 8, 2), Bitmap(32, 8, 2), Bitmap(48, 8, 2),
          Bitmap(16, 24, 3), Bitmap(32, 24, 3), Bitmap(48, 24, 3)},
         {3, 4, 5, 6, 7, 8}},
        {"without the 48-pixel 24-bit image",
         {Bitmap(16, 8, 2), Bitmap(32, 8, 2), Bitmap(48, 8, 2), Bitmap(16, 24, 3), Bitmap(32, 24, 3)},
         {0, 1, 2, 3, 4, -1}},
        {"the first of two equal images wins",
         {Bitmap(16, 8, 7), Bitmap(16, 8, 8), Bitmap(32, 8, 2), Bitmap(48, 8, 2), Bitmap(16, 24, 3), Bitmap(32, 24, 3),
          Bitmap(48, 24, 3)},
         {0, 2, 3, 4, 5, 6}},
        {"directory bit count 0, headers decide",
         {{16, 16, 0, resbytes::BitmapImage(16, 16, 8, 1)}, {16, 16, 0, resbytes::BitmapImage(16, 16, 24, 1)},
          noBitCount},
         {0, -1, -1, 1, 2, -1}},
        {"a directory that lies about the bit count",
         {{16, 16, 24, resbytes::BitmapImage(16, 16, 8, 1)}}, {0, -1, -1, -1, -1, -1}},
        {"PNG data has no bit count",
         {{16, 16, 32, resbytes::PngImage(16, 16)}, {32, 32, 8, resbytes::PngImage(32, 32)}},
         {-1, -1, -1, -1, -1, -1}},
        {"no images", {}, {-1, -1, -1, -1, -1, -1}},
    };
    const std::vector<IconGroupEntry> group = SixEntryGroup();
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<IconFileEntry> entries = Read(resbytes::IcoFile(c.images));
        // Entries keep the file's order and number, which is what lets the expected indexes refer
        // to images.
        ASSERT_EQ(entries.size(), c.images.size());
        bool all = true;
        for (std::size_t i = 0; i < group.size(); ++i) {
            EXPECT_EQ(FindIconImage(group[i], entries), c.expected[i]) << "group entry " << i;
            // A single -1 in the expected row means the group is incomplete, so the row also gives
            // the answer for HasAllIconImages.
            all = all && c.expected[i] >= 0;
        }
        EXPECT_EQ(HasAllIconImages(group, entries), all);
    }
    EXPECT_TRUE(HasAllIconImages({}, {}));   // a group without entries needs nothing
}

TEST(IconFile, DirectoryFieldsAreReadAsStored)
{
    const std::vector<std::uint8_t> file =
        resbytes::IcoFile({{0, 0, 32, resbytes::BitmapImage(256, 256, 32, 1)}, Bitmap(16, 8, 2)});
    const std::vector<IconFileEntry> entries = Read(file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].width, 0);   // 256 is stored as 0 and compared so
    // The first image follows the 6-byte header and two directory entries of 16 bytes: offset 38.
    EXPECT_EQ(entries[0].imageOffset, 6u + 32u);
    EXPECT_EQ(entries[0].imageBitCount, 32);
    // The images lie back to back, without padding between them.
    EXPECT_EQ(entries[1].imageOffset, entries[0].imageOffset + entries[0].bytesInImage);
    EXPECT_EQ(entries[1].bytesInImage, resbytes::BitmapImage(16, 16, 8, 2).size());
}

TEST(IconFile, FilesThatAreNoIconsOrAreCutShortAreRefused)
{
    const std::vector<std::uint8_t> good = resbytes::IcoFile({Bitmap(16, 8, 2), Bitmap(32, 24, 3)});
    std::vector<std::uint8_t> countTooHigh = good;
    // Byte 4 is the low byte of the image count, after two reserved bytes and two for the type;
    // the directory now claims 200 entries where two were written.
    countTooHigh[4] = 200;
    std::vector<std::uint8_t> offsetPastEnd = good;
    // The image offset is the little-endian field at bytes 12 to 15 of an entry. Setting its
    // lowest and highest byte gives at least 0x7F0000F0, far past the end but still positive as a
    // signed 32-bit number.
    offsetPastEnd[6 + 12] = 0xF0;
    offsetPastEnd[6 + 15] = 0x7F;
    std::vector<std::uint8_t> sizePastEnd = good;
    sizePastEnd[6 + 16 + 11] = 0xFF;   // bytes in image of the second entry, high byte
    struct RefusedCase {
        const char* label;
        std::vector<std::uint8_t> file;
    };
    // The second argument of IcoFile is the type word, 1 for icons and 2 for cursors. The cut
    // directory keeps 20 bytes: the header and 14 of the first entry's 16.
    const RefusedCase cases[] = {
        {"cursor file", resbytes::IcoFile({Bitmap(16, 8, 2)}, 2)},
        {"type 0", resbytes::IcoFile({Bitmap(16, 8, 2)}, 0)},
        {"empty file", {}},
        {"header cut", {0, 0, 1}},
        {"directory shorter than its count", countTooHigh},
        {"directory cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"image offset past the end", offsetPastEnd},
        {"image size past the end", sizePastEnd},
        {"last image cut", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A refused file must leave no entries behind, not even those read before the fault.
        EXPECT_TRUE(Read(c.file, DataFormatStatus::NotAnIconFile).empty());
    }
    // An image too short for a header is no error; it just has no bit count.
    const std::vector<IconFileEntry> tiny = Read(resbytes::IcoFile({{16, 16, 8, {40, 0, 0, 0}}}));
    ASSERT_EQ(tiny.size(), 1u);
    // The four bytes hold just the header's size field, and the 8 in the directory isn't used in
    // place of the missing bit count.
    EXPECT_FALSE(tiny[0].imageBitCount.has_value());
}

TEST(IconFile, GroupDirectoriesMustHoldTheirEntries)
{
    const std::vector<std::uint8_t> group = resbytes::IconGroup(SixEntryGroup());
    std::vector<IconGroupEntry> entries;
    ASSERT_EQ(ParseIconGroup(group, entries), DataFormatStatus::Ok);
    ASSERT_EQ(entries.size(), 6u);
    // The last entry is checked because a wrong entry size would shift its fields the furthest.
    EXPECT_EQ(entries[5].width, 48);
    EXPECT_EQ(entries[5].bitCount, 24);
    EXPECT_EQ(entries[5].iconId, 6);
    // Six entries of 14 bytes after a 6-byte header make 90 bytes; with 89 the last entry is
    // incomplete and the group is refused.
    EXPECT_EQ(ParseIconGroup(std::vector<std::uint8_t>(group.begin(), group.end() - 1), entries), DataFormatStatus::BadIconGroup);
    EXPECT_EQ(ParseIconGroup(std::vector<std::uint8_t>{0, 0, 1}, entries), DataFormatStatus::BadIconGroup);
    // A count of zero is valid and gives an empty list, even in a vector that earlier calls have
    // used.
    EXPECT_EQ(ParseIconGroup(resbytes::IconGroup({}), entries), DataFormatStatus::Ok);
    EXPECT_TRUE(entries.empty());
}
