// StampIcons on a real target: the group's images replaced from .ico files, or nothing written.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "resources/StamperHandle.h"
#include "resources/ResourceStamper.h"
#include "resources/ResourceUpdate.h"
#include "support/FileHelpers.h"
#include "support/FormatStatusPrint.h"
#include "support/ResourceBytes.h"
#include "support/StampFixture.h"

using resbytes::Bitmap;
using resbytes::IcoImage;
using stampfixture::FileBytes;

namespace {

const ResourceKey IconType = ResourceKey::Id(ResourceTypeIcon);
const ResourceKey GroupType = ResourceKey::Id(ResourceTypeGroupIcon);

// Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and so do not fit a
// function that returns a path; a failed write marks the test as failed and the path still comes
// back.
std::u16string WriteIco(const std::u16string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::u16string path = platform::JoinPath(testfiles::NewFolder(u"ico"), name);
    EXPECT_TRUE(stampfixture::WriteBytes(path, bytes));
    return path;
}

// The order matters to the callers: 16, 32 and 48 pixels at 8 bits come first, then the same sizes
// at 24 bits, so the last element is the 48-pixel 24-bit image that the refusal test drops or
// alters.
std::vector<IcoImage> SixImages(std::uint8_t fill)
{
    std::vector<IcoImage> images;
    for (const std::uint16_t bits : {8, 24})
        for (const int size : {16, 32, 48}) images.push_back(Bitmap(size, bits, fill));
    return images;
}

} // namespace

TEST(IconStamp, TheGroupsImagesAreReplacedByTheirMatches)
{
    StamperHandle handle;
    const std::u16string target = stampfixture::CopyOfTarget(u"icons");
    CreateStamper(handle, target);
    std::vector<IconGroupEntry> group;
    {
        // The inner scope destroys this reader before StampIcons works on the same file; the
        // entries in `group` live on.
        ResourceUpdate resources;
        ASSERT_EQ(resources.Begin(target), FormatStatus::Ok);
        ASSERT_EQ(ResourceStamper::ReadIconGroup(resources.Tree(), 100, group), StampOk);
    }
    ASSERT_EQ(group.size(), 6u);
    const auto groupBefore = stampfixture::Resource(target, GroupType, ResourceKey::Id(100), 1033);

    // 4-bit images come first and are ignored.
    std::vector<IcoImage> images = {Bitmap(16, 4, 9), Bitmap(32, 4, 9)};
    for (const IcoImage& image : SixImages(0x5A)) images.push_back(image);
    ASSERT_EQ(StampIcons(handle, WriteIco(u"plus4.ico", resbytes::IcoFile(images)), 100), StampOk);
    // The expected bytes are built from each entry's own width, height and bit count, so an image
    // of the right fill stored under another entry's id would still fail.
    for (const IconGroupEntry& entry : group) {
        SCOPED_TRACE(entry.iconId);
        EXPECT_EQ(stampfixture::Resource(target, IconType, ResourceKey::Id(entry.iconId), 1033),
                  resbytes::BitmapImage(entry.width, entry.height, entry.bitCount, 0x5A));
    }
    // The group directory itself is kept as it was, byte counts included.
    EXPECT_EQ(stampfixture::Resource(target, GroupType, ResourceKey::Id(100), 1033), groupBefore);
}

TEST(IconStamp, IconFilesThatCannotServeTheGroupWriteNothing)
{
    std::vector<IcoImage> without48x24 = SixImages(1);
    without48x24.pop_back();
    std::vector<IcoImage> png48x24 = SixImages(1);
    // Just the data is swapped, so the image keeps the size and bit count that Bitmap gave it and
    // the refusal has to come from the PNG content.
    png48x24.back().data = resbytes::PngImage(48, 48);
    std::vector<std::uint8_t> truncated = resbytes::IcoFile(SixImages(1));
    // A 48-pixel 24-bit image needs at least 48 * 48 * 3 = 6912 bytes of pixels, so losing 100
    // bytes cuts into image data and leaves the directory whole.
    truncated.resize(truncated.size() - 100);
    struct RefusedCase {
        const char* label;
        std::u16string icoPath;
        std::uint32_t groupId;
        int expected;
    };
    const std::u16string folder = testfiles::NewFolder(u"ico-refused");
    const RefusedCase cases[] = {
        {"no 48-pixel 24-bit image", WriteIco(u"no48.ico", resbytes::IcoFile(without48x24)), 100,
         StampIconImagesMissing},
        {"48-pixel 24-bit image stored as PNG", WriteIco(u"png.ico", resbytes::IcoFile(png48x24)), 100,
         StampIconImagesMissing},
        {"cursor file", WriteIco(u"c.cur", resbytes::IcoFile(SixImages(1), 2)), 100, StampNotAnIconFile},
        {"truncated image data", WriteIco(u"cut.ico", truncated), 100, StampNotAnIconFile},
        {"missing .ico file", platform::JoinPath(folder, u"missing.ico"), 100, StampSourceNotOpened},
        {"no icon group 101", WriteIco(u"six.ico", resbytes::IcoFile(SixImages(1))), 101, StampResourceMissing},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh copy for each row keeps a row that wrongly writes from changing what the next
        // one starts with.
        const std::u16string target = stampfixture::CopyOfTarget(u"icons-refused");
        const std::vector<std::uint8_t> before = FileBytes(target);
        StamperHandle handle;
        CreateStamper(handle, target);
        EXPECT_EQ(StampIcons(handle, c.icoPath, c.groupId), c.expected);
        EXPECT_EQ(FileBytes(target), before);
    }
}

TEST(IconStamp, AGroupWithoutEntriesNeedsNoImages)
{
    const std::u16string target = stampfixture::CopyOfTarget(u"icons-empty");
    ASSERT_TRUE(stampfixture::Change(target, GroupType, ResourceKey::Id(100), 1033, resbytes::IconGroup({})));
    const std::vector<std::uint8_t> before = FileBytes(target);
    StamperHandle handle;
    CreateStamper(handle, target);
    EXPECT_EQ(StampIcons(handle, WriteIco(u"none.ico", resbytes::IcoFile({})), 100), StampOk);
    // Success here means there was nothing to do: the target must not even be rewritten with equal
    // resources in another layout.
    EXPECT_EQ(FileBytes(target), before);
    // A group shorter than its count is not in the expected form.
    ASSERT_TRUE(stampfixture::Change(target, GroupType, ResourceKey::Id(100), 1033, std::vector<std::uint8_t>{0, 0, 1, 0, 3, 0}));
    // The six bytes are reserved 0, type 1 and count 3 with no entry after them. The .ico holds
    // all six images, so the result can be put down to the group alone.
    EXPECT_EQ(StampIcons(handle, WriteIco(u"six.ico", resbytes::IcoFile(SixImages(1))), 100), StampResourceMissing);
}
