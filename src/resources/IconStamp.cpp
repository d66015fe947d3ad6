// The icon stamp: the images of the target's icon group replaced from an .ico file.
#include "platform/ConsoleMessage.h"
#include "platform/FailureCause.h"
#include "platform/FileIo.h"
#include "pe/ByteSource.h"
#include "formats/IconShortfall.h"
#include "formats/LoaderSearch.h"
#include "resources/ResourceStamper.h"
#include "resources/ResourceUpdate.h"

using text::TextId;
using pe::FileSource;
using pe::LanguageEnglishUs;
using pe::ResourceData;
using pe::ResourceKey;
using pe::ResourceTree;
using pe::ResourceTypeGroupIcon;
using pe::ResourceTypeIcon;
using formats::DataFormatStatus;
using formats::FindAsLoader;
using formats::FindIconImage;
using formats::HasAllIconImages;
using formats::IconShortfallLines;
using formats::IconFileEntry;
using formats::IconGroupEntry;
using formats::ParseIconGroup;
using formats::ReadIconFile;

namespace resources {

StampResult ResourceStamper::ReadIconGroup(const ResourceTree& resources, std::uint32_t groupId,
                                           std::vector<IconGroupEntry>& group)
{
    group.clear();
    const ResourceData* found = FindAsLoader(resources, ResourceKey::Id(ResourceTypeGroupIcon), NameKey(groupId));
    std::vector<std::uint8_t> directory;
    if (!found || !found->Read(directory) || ParseIconGroup(directory, group) != DataFormatStatus::Ok)
        return StampResourceMissing;
    return StampOk;
}

StampResult ResourceStamper::StampIcons(const std::u16string& iconPath, std::uint32_t groupId) const
{
    if (targetPath.empty()) return StampNoTargetPath;
    // The group is read in the cycle that writes the first image.
    ResourceUpdate update;
    if (Begin(update) != StampOk) return StampResourceMissing;
    std::vector<IconGroupEntry> group;
    if (const StampResult rc = ReadIconGroup(update.Tree(), groupId, group); rc != StampOk) return rc;
    platform::InputFile file;
    if (!file.Open(iconPath)) {
        cause = file.Cause();
        return StampSourceNotOpened;
    }
    const FileSource source(file);
    std::vector<IconFileEntry> images;
    if (const DataFormatStatus status = ReadIconFile(source, images); status != DataFormatStatus::Ok) {
        // A failed read has its own cause; anything else is the file's content.
        cause = status == DataFormatStatus::ReadFailed ? file.Cause()
                                                       : platform::TextFailure(iconPath, TextId::NotAnIconFileReason);
        return StampResultOf(status);
    }
    // Every image must be there before the first one is written.
    if (!HasAllIconImages(group, images)) {
        for (const std::u16string& line : IconShortfallLines(iconPath, group, images)) platform::QueueConsoleLine(line);
        return StampIconImagesMissing;
    }
    for (const IconGroupEntry& entry : group) {
        const IconFileEntry& image = images[static_cast<std::size_t>(FindIconImage(entry, images))];
        std::vector<std::uint8_t> data(image.bytesInImage);
        if (!source.ReadAt(image.imageOffset, data)) {
            cause = file.Cause();
            return StampSourceNotRead;
        }
        // The images after the first begin cycles of their own.
        if (!update.Active() && Begin(update) != StampOk) return StampUpdateFailed;
        const bool edited = update.Update(ResourceKey::Id(ResourceTypeIcon), NameKey(entry.iconId), LanguageEnglishUs,
                                          std::move(data));
        if (const StampResult rc = End(update, edited); rc != StampOk) return rc;
    }
    return StampOk;
}

} // namespace resources
