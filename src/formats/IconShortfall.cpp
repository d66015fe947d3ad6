// Naming the icon images a file lacks, and the ones it has instead.
#include "formats/IconShortfall.h"

#include "text/Texts.h"
#include "platform/ConsoleMessage.h"
#include "platform/Utf.h"

using text::FormatMessageId;
using text::LoadText;
using text::TextId;

namespace formats {

namespace {

// Finds the group entries for which FindIconImage gives no image and turns them into console lines
// for the user. IconShortfallLines gathers comma-separated lists through Append, with ImageName
// and FileImageName wording each item, and then wraps the lists in messages. Directory sizes go
// through Pixels before they are printed, so a stored 0 appears as 256.
std::u16string Number(unsigned value)
{
    return platform::FromUtf8(std::to_string(value));
}

// A width or height of 0 in a directory stands for 256.
std::u16string Pixels(std::uint8_t size)
{
    return Number(size == 0 ? 256u : size);
}

std::u16string ImageName(std::uint8_t width, std::uint8_t height, const std::u16string& depth)
{
    return FormatMessageId(TextId::IconImageFormat, {Pixels(width), Pixels(height), depth});
}

// PNG data carries no bit count here, so it is named by size alone: width and height 0 give
// "256x256 PNG". For other images the count from the image's own header goes before the one in the
// directory, which serves only when no header could be read.
std::u16string FileImageName(const IconFileEntry& image)
{
    if (image.png) return Pixels(image.width) + u"x" + Pixels(image.height) + u" PNG";
    return ImageName(image.width, image.height, Number(image.imageBitCount.value_or(image.directoryBitCount)));
}

void Append(std::u16string& list, const std::u16string& item)
{
    if (!list.empty()) list += u", ";
    list += item;
}

} // namespace

std::vector<std::u16string> IconShortfallLines(const std::u16string& iconPath, const std::vector<IconGroupEntry>& group,
                                               const std::vector<IconFileEntry>& images)
{
    std::u16string lacking, png;
    for (const IconGroupEntry& entry : group) {
        // Index 0 is a match too, so the test is for a negative result.
        if (FindIconImage(entry, images) >= 0) continue;
        Append(lacking, ImageName(entry.width, entry.height, Number(entry.bitCount)));
        for (const IconFileEntry& image : images)
            if (image.png && image.width == entry.width && image.height == entry.height) Append(png, FileImageName(image));
    }
    // An empty group also ends here, since nothing was gathered.
    if (lacking.empty()) return {};
    std::u16string present;
    for (const IconFileEntry& image : images) Append(present, FileImageName(image));
    std::vector<std::u16string> lines;
    lines.push_back(platform::ConsoleMessage(u"", TextId::IconLacksNote, {iconPath, lacking}));
    lines.push_back(platform::ConsoleMessage(u"", TextId::IconHasNote, {iconPath, present}));
    if (!png.empty()) lines.push_back(platform::ConsoleMessage(u"", TextId::IconPngNote, {png}));
    lines.push_back(platform::ConsoleMessage(u"", TextId::IconConvertNote, {LoadText(TextId::IconConvertCommand)}));
    return lines;
}

} // namespace formats
