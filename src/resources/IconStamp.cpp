// The icon stamp: the images of the target's icon group replaced from an .ico file.
#include "platform/FailureCause.h"
#include "platform/FileIo.h"
#include "pe/ByteSource.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceStamperSteps.h"

namespace {
constexpr int NotAnIconFileText = 647;
} // namespace

int ResourceStamper::ReadIconGroup(std::uint32_t groupId, std::vector<IconGroupEntry>& group) const
{
    group.clear();
    ResourceImage image;
    if (targetPath.empty() || image.Load(targetPath) != 0) return StampResourceMissing;
    const ResourceData* found = image.Find(ResourceKey::Id(ResourceTypeGroupIcon), NameKey(groupId));
    std::vector<std::uint8_t> directory;
    if (!found || !image.ReadBytes(*found, directory) || ParseIconGroup(directory, group) != FormatStatus::Ok)
        return StampResourceMissing;
    return StampOk;
}

int ResourceStamper::StampIcons(const std::u16string& iconPath, std::uint32_t groupId) const
{
    if (targetPath.empty()) return StampNoTargetPath;
    std::vector<IconGroupEntry> group;
    if (const int rc = ReadIconGroup(groupId, group); rc != StampOk) return rc;
    platform::InputFile file;
    if (!file.Open(iconPath)) return StampSourceNotOpened;
    const FileSource source(file);
    std::vector<IconFileEntry> images;
    if (const FormatStatus status = ReadIconFile(source, images); status != FormatStatus::Ok) {
        // A failed read has recorded its own cause; anything else is the file's content.
        if (status != FormatStatus::ReadFailed) platform::RecordFailureText(iconPath, NotAnIconFileText);
        return StampResultOf(status);
    }
    // Every image must be there before the first one is written.
    if (!HasAllIconImages(group, images)) return StampIconImagesMissing;
    for (const IconGroupEntry& entry : group) {
        const IconFileEntry& image = images[static_cast<std::size_t>(FindIconImage(entry, images))];
        std::vector<std::uint8_t> data(image.bytesInImage);
        if (!source.ReadAt(image.imageOffset, data)) return StampSourceNotRead;
        if (!WriteResource(ResourceTypeIcon, entry.iconId, std::move(data), LanguageEnglishUs)) return StampUpdateFailed;
    }
    return StampOk;
}
