// The icon files the build draws: the programs' icons and the variety other tests stamp from.
// Each is read here independently of the script that wrote it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ByteFields.h"

namespace {

using bytefields::U16At;
using bytefields::U32At;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadIconFile(const std::string& name)
{
    std::ifstream in(std::string(TEST_BINARY_DIR) + "/icons/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Image {
    unsigned width, height, listedBits, headerBits;
    bool png;
};

// The directory and, for every image, what its own data says; fails the test on a bad layout.
std::vector<Image> Images(const Bytes& file, unsigned expectedType)
{
    std::vector<Image> images;
    EXPECT_GE(file.size(), 6u);
    if (file.size() < 6) return images;
    EXPECT_EQ(U16At(file, 2), expectedType);
    const unsigned count = U16At(file, 4);
    EXPECT_GE(file.size(), 6 + 16u * count);
    for (unsigned i = 0; i < count && 6 + 16 * (i + 1) <= file.size(); ++i) {
        const std::size_t entry = 6 + 16 * i;
        const std::uint32_t size = U32At(file, entry + 8), offset = U32At(file, entry + 12);
        EXPECT_LE(std::uint64_t(offset) + size, file.size()) << "image " << i;
        if (std::uint64_t(offset) + size > file.size() || size < 40) continue;
        Image image{file[entry], file[entry + 1], U16At(file, entry + 6), U16At(file, offset + 14), false};
        image.png = file[offset] == 0x89 && file[offset + 1] == 'P' && file[offset + 2] == 'N' && file[offset + 3] == 'G';
        if (!image.png) {
            // A DIB: 40-byte header, height twice the icon's (colour and mask), then exactly the
            // palette, the colour rows and the 1-bit mask rows, each row padded to 32 bits.
            const unsigned w = image.width, h = image.height, bits = image.headerBits;
            EXPECT_EQ(U32At(file, offset), 40u);
            EXPECT_EQ(U32At(file, offset + 4), w);
            EXPECT_EQ(U32At(file, offset + 8), 2 * h);
            const std::uint32_t palette = bits <= 8 ? 4u << bits : 0;
            const std::uint32_t xorRows = (w * bits + 31) / 32 * 4 * h, andRows = (w + 31) / 32 * 4 * h;
            EXPECT_EQ(size, 40 + palette + xorRows + andRows) << w << "x" << h << "x" << bits;
        }
        images.push_back(image);
    }
    return images;
}

std::string Describe(const std::vector<Image>& images)
{
    std::string text;
    for (const Image& i : images) {
        text += std::to_string(i.width) + "x" + std::to_string(i.height) + "x" +
                (i.png ? std::string("png") : std::to_string(i.headerBits)) + " ";
    }
    return text;
}

const std::string SixImages = "16x16x8 16x16x24 32x32x8 32x32x24 48x48x8 48x48x24 ";
const std::string AlphaImages = "16x16x32 32x32x32 48x48x32 ";

TEST(IconFiles, EachFileHoldsTheImagesItPromises)
{
    const struct {
        const char* file;
        unsigned type;
        std::string images;
    } cases[] = {
        {"installer.ico", 1, AlphaImages},
        {"packwright.ico", 1, SixImages},
        {"test-legacy.ico", 1, SixImages},
        {"test-modern.ico", 1, AlphaImages + "0x0xpng "},
        {"tessel.ico", 1, SixImages},
        {"test-plus4bit.ico", 1, "16x16x4 " + SixImages + "32x32x4 "},
        {"test-no48x24.ico", 1, "16x16x8 16x16x24 32x32x8 32x32x24 48x48x8 "},
        {"test-png48x24.ico", 1, "16x16x8 16x16x24 32x32x8 32x32x24 48x48x8 48x48xpng "},
        {"test-duplicate.ico", 1, SixImages + "32x32x8 "},
        {"test-bitcount0.ico", 1, SixImages},
        {"test-with256png.ico", 1, SixImages + "0x0xpng "},
        {"test-cursor.cur", 2, "32x32x8 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Describe(Images(ReadIconFile(c.file), c.type)), c.images);
    }
}

TEST(IconFiles, DirectoryBitCountsAreTheImagesOwnExceptWhereZeroed)
{
    for (const char* name : {"installer.ico", "test-legacy.ico", "test-modern.ico"}) {
        for (const Image& i : Images(ReadIconFile(name), 1)) {
            if (i.png) continue;   // a PNG image has no header bit count to compare with
            EXPECT_EQ(i.listedBits, i.headerBits) << name;
        }
    }
    for (const Image& i : Images(ReadIconFile("test-bitcount0.ico"), 1)) EXPECT_EQ(i.listedBits, 0u);
}

TEST(IconFiles, ProgramsHaveDistinctPicturesAndTheDuplicateDiffersFromTheFirst)
{
    const Bytes installer = ReadIconFile("installer.ico"), packwright = ReadIconFile("packwright.ico"),
                tessel = ReadIconFile("tessel.ico"), duplicate = ReadIconFile("test-duplicate.ico"),
                legacy = ReadIconFile("test-legacy.ico");
    EXPECT_NE(installer, packwright);
    EXPECT_NE(installer, tessel);
    EXPECT_NE(packwright, tessel);
    // The first 32x32x8 image of test-duplicate.ico is the legacy installer's; the later one is not.
    const auto imageAt = [](const Bytes& f, unsigned index) {
        const std::size_t entry = 6 + 16 * index;
        return Bytes(f.begin() + U32At(f, entry + 12), f.begin() + U32At(f, entry + 12) + U32At(f, entry + 8));
    };
    EXPECT_EQ(imageAt(duplicate, 2), imageAt(legacy, 2));
    EXPECT_NE(imageAt(duplicate, 6), imageAt(legacy, 2));
}

// The 32-bit images carry a real alpha channel: clear outside the picture, opaque inside, and
// the AND mask set exactly where alpha is 0 (so old readers that ignore alpha see the same shape).
TEST(IconFiles, AlphaImagesHaveTransparencyInTheirAlphaChannel)
{
    for (const char* name : {"installer.ico", "test-modern.ico"}) {
        const Bytes file = ReadIconFile(name);
        for (unsigned index = 0; index < 3; ++index) {
            SCOPED_TRACE(std::string(name) + " image " + std::to_string(index));
            const std::size_t entry = 6 + 16 * index, offset = U32At(file, entry + 12);
            const unsigned w = file[entry];
            ASSERT_EQ(U16At(file, offset + 14), 32u);
            const std::size_t pixels = offset + 40, mask = pixels + 4u * w * w, maskStride = (w + 31) / 32 * 4;
            ASSERT_LE(mask + maskStride * w, file.size());
            unsigned clear = 0, opaque = 0;
            for (unsigned y = 0; y < w; ++y) {
                for (unsigned x = 0; x < w; ++x) {
                    const unsigned alpha = file[pixels + 4 * (y * w + x) + 3];
                    const bool masked = file[mask + y * maskStride + x / 8] & (0x80 >> (x % 8));
                    clear += alpha == 0;
                    opaque += alpha == 255;
                    EXPECT_EQ(masked, alpha == 0) << "pixel " << x << "," << y;
                }
            }
            EXPECT_GT(clear, 0u);
            EXPECT_GT(opaque, w * w / 4);
        }
    }
}

TEST(IconFiles, TruncatedFilePromisesMoreThanItHolds)
{
    const Bytes file = ReadIconFile("test-truncated.ico");
    ASSERT_GE(file.size(), 6u + 16 * 6);
    EXPECT_EQ(U16At(file, 4), 6u);
    const std::size_t last = 6 + 16 * 5;
    EXPECT_GT(std::uint64_t(U32At(file, last + 12)) + U32At(file, last + 8), file.size());
}

}  // namespace
