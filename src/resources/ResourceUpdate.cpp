// One resource update cycle on an executable: begin, replace or add, then commit or discard.
#include "resources/ResourceUpdate.h"

#include "platform/FileIo.h"
#include "platform/FileMove.h"
#include "platform/Platform.h"
#include "pe/PeImage.h"
#include "pe/PeWriter.h"

using pe::FormatStatus;
using pe::PeImage;
using pe::ProgressSink;
using pe::ResourceData;
using pe::ResourceKey;
using pe::WriteWithResources;

namespace resources {

// Carries one executable through an edit cycle. Begin parses the resources into `tree`, the two
// update methods change only that tree, and End writes image and tree to a sibling file that is
// renamed over the target. `active` gates the cycle: updates and End are refused until a Begin
// succeeds, and End clears it whatever the outcome, so one object can run several cycles in turn.
ResourceUpdate::ResourceUpdate() : image(std::make_unique<PeImage>()) {}

ResourceUpdate::~ResourceUpdate()
{
    if (active) End(true);
}

FormatStatus ResourceUpdate::Begin(const std::u16string& path, platform::Durability durability)
{
    // A cycle still open is discarded, so its edits are dropped, not written to the earlier
    // target.
    if (active) End(true);
    cause.reset();
    FormatStatus status = image->Open(path, &cause);
    if (status == FormatStatus::Ok) status = image->ReadResources(tree);
    if (status != FormatStatus::Ok) {
        // ReadResources is given no place for a cause, so the image is asked for one before it is
        // closed.
        if (!cause) cause = image->FileCause();
        tree.Clear();
        image->Close();
        return status;
    }
    targetPath = path;
    targetDurability = durability;
    active = true;
    return FormatStatus::Ok;
}

bool ResourceUpdate::Update(const ResourceKey& type, const ResourceKey& name, std::uint16_t language,
                            std::vector<std::uint8_t> bytes)
{
    if (!active || bytes.size() > 0xFFFFFFFFu) return false;
    ResourceData* existing = tree.Find(type, name, language);
    // Looked up before Put replaces the entry; a new resource gets code page 0.
    const std::uint32_t codePage = existing ? existing->codePage : 0;
    tree.Put(type, name, language, ResourceData::FromBytes(std::move(bytes), codePage));
    return true;
}

bool ResourceUpdate::UpdateFromFile(const ResourceKey& type, const ResourceKey& name, std::uint16_t language,
                                    std::shared_ptr<platform::InputFile> source, std::uint64_t offset,
                                    std::uint32_t size, ProgressSink* progress)
{
    // The offset is tested first so that the subtraction cannot wrap. With a 100-byte file, offset
    // 90 and size 20 are refused because 20 > 10.
    if (!active || !source || offset > source->Size() || size > source->Size() - offset) return false;
    ResourceData* existing = tree.Find(type, name, language);
    const std::uint32_t codePage = existing ? existing->codePage : 0;
    ResourceData data = ResourceData::FromFile(std::move(source), offset, size, codePage);
    data.progress = progress;
    tree.Put(type, name, language, std::move(data));
    return true;
}

FormatStatus ResourceUpdate::End(bool discard)
{
    if (!active) return FormatStatus::NotOpened;
    FormatStatus status = FormatStatus::Ok;
    cause.reset();
    if (!discard) {
        const std::u16string temp = platform::SiblingTempPath(targetPath);
        status = WriteWithResources(*image, tree, temp, targetDurability, &cause);
        // The new file must be complete and the target released before it is renamed over.
        tree.Clear();
        image->Close();
        // Must precede the rename, after which `targetPath` names the new file and the old
        // permissions are gone.
        if (status == FormatStatus::Ok) platform::CopyPermissions(targetPath, temp);
        if (status == FormatStatus::Ok && !platform::RenameNewVersion(temp, targetPath, targetDurability, &cause))
            status = FormatStatus::WriteFailed;
        if (status != FormatStatus::Ok) platform::RemoveFile(temp);
    }
    // A discard has released nothing yet. A failed commit ends the cycle too, so a retry needs a
    // new Begin and the edits again.
    tree.Clear();
    image->Close();
    targetPath.clear();
    active = false;
    return status;
}

} // namespace resources
