// The stamper's handle operations, its update cycle, embedded files and string-table entries.
#include "resources/ResourceStamper.h"

#include <limits>

#include "platform/DiagnosticLog.h"
#include "platform/FileIo.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceStamperSteps.h"
#include "resources/ResourceUpdate.h"
#include "resources/StringBlock.h"

namespace {

// Notes the source a file resource could not be read from; a log that cannot be created is skipped.
void WriteOpenFailure(std::uint32_t errorCode, const std::u16string& sourcePath)
{
    const std::string code = std::to_string(errorCode);
    platform::WriteNarrowText(platform::DiagnosticLogPath(),
                              {std::u16string(code.begin(), code.end()) + u"\r\n", u"file " + sourcePath});
}

} // namespace

ResourceKey TypeKey(const ResourceType& type)
{
    return type.isName ? ResourceKey::Name(type.name) : ResourceKey::Id(type.id);
}

int CreateStamper(StamperHandle& handle, const std::u16string& targetPath, platform::Durability durability)
{
    handle = std::make_unique<ResourceStamper>(targetPath, durability);
    return StampOk;
}

int DestroyStamper(StamperHandle& handle)
{
    handle.reset();
    return StampOk;
}

int StampFileResource(StamperHandle& handle, const ResourceType& type, const std::u16string& sourcePath,
                      std::uint32_t id, int mustExist, ProgressSink* progress)
{
    return handle ? handle->StampFileResource(type, sourcePath, id, mustExist, progress) : StampNoStamper;
}

int StampStringEntry(StamperHandle& handle, const std::u16string& text, std::uint32_t stringId,
                     std::uint16_t language, int mustExist)
{
    return handle ? handle->StampStringEntry(text, stringId, language, mustExist) : StampNoStamper;
}

int StampIcons(StamperHandle& handle, const std::u16string& iconPath, std::uint32_t groupId)
{
    return handle ? handle->StampIcons(iconPath, groupId) : StampNoStamper;
}

int StampVersion(StamperHandle& handle, const std::u16string& versionText)
{
    return handle ? handle->StampVersion(versionText) : StampNoStamper;
}

bool ResourceStamper::WriteResource(const ResourceType& type, std::uint32_t id, std::vector<std::uint8_t> data,
                                    std::uint16_t language) const
{
    if (targetPath.empty()) return false;
    ResourceUpdate update;
    if (!update.Begin(targetPath, durability)) return false;
    const bool updated = update.Update(TypeKey(type), NameKey(id), language, std::move(data));
    const bool ended = update.End(!updated);
    return updated && ended;
}

bool ResourceStamper::WriteFileResource(const ResourceType& type, std::uint32_t id, const std::u16string& sourcePath,
                                        std::uint32_t size, std::uint16_t language, ProgressSink* progress) const
{
    if (targetPath.empty()) return false;
    ResourceUpdate update;
    if (!update.Begin(targetPath, durability)) return false;
    const bool updated = update.UpdateFromFile(TypeKey(type), NameKey(id), language, sourcePath, 0, size, progress);
    const bool ended = update.End(!updated);
    return updated && ended;
}

int ResourceStamper::HasResource(const ResourceType& type, std::uint32_t id) const
{
    ResourceImage image;
    if (targetPath.empty() || image.Load(targetPath) != 0) return -1;
    return image.Find(TypeKey(type), NameKey(id)) ? 1 : 0;
}

int ResourceStamper::StampFileResource(const ResourceType& type, const std::u16string& sourcePath, std::uint32_t id,
                                       int mustExist, ProgressSink* progress) const
{
    if (targetPath.empty()) return StampNoTargetPath;
    // A target that cannot be loaded is left for the write to refuse.
    if (mustExist && HasResource(type, id) == 0) return StampResourceMissing;
    platform::InputFile source;
    if (!source.Open(sourcePath)) {
        WriteOpenFailure(platform::OpenFailureCode(sourcePath), sourcePath);
        return StampSourceNotOpened;
    }
    // A resource size has 32 bits; a bigger file is refused rather than cut to its low bits.
    if (source.Size() > std::numeric_limits<std::uint32_t>::max()) return StampSourceNotRead;
    const auto size = static_cast<std::uint32_t>(source.Size());
    source.Close();
    return WriteFileResource(type, id, sourcePath, size, LanguageEnglishUs, progress) ? StampOk : StampUpdateFailed;
}

int ResourceStamper::StampStringEntry(const std::u16string& text, std::uint32_t stringId, std::uint16_t language,
                                      int mustExist) const
{
    if (targetPath.empty()) return StampNoTargetPath;
    const std::uint16_t block = StringBlockId(stringId);
    std::vector<std::uint8_t> buffer(StringBlockBufferSize);
    std::size_t size = 0;
    {
        ResourceImage image;
        if (image.Load(targetPath) != 0) return StampTargetNotLoadable;
        // The block must exist in exactly this language.
        const ResourceData* found = image.FindExact(ResourceKey::Id(ResourceTypeString), ResourceKey::Id(block), language);
        std::vector<std::uint8_t> oldBlock;
        if (found && !image.ReadBytes(*found, oldBlock)) return StampResourceMissing;
        if (!found && mustExist) return StampResourceMissing;
        std::optional<std::span<const std::uint8_t>> old;
        if (found) old = std::span<const std::uint8_t>(oldBlock);
        const FormatStatus built = BuildStringBlock(buffer, old, text, stringId, size);
        if (built != FormatStatus::Ok) return StampResultOf(built);
    }
    buffer.resize(size);
    return WriteResource(ResourceTypeString, block, std::move(buffer), language) ? StampOk : StampUpdateFailed;
}
