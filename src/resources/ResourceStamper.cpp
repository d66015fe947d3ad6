// The stamper's update cycle, embedded files and string-table entries.
#include "resources/ResourceStamper.h"

#include <limits>

#include "platform/DiagnosticLog.h"
#include "platform/FileIo.h"
#include "formats/LoaderSearch.h"
#include "formats/StringBlock.h"
#include "resources/ResourceUpdate.h"

using pe::FormatStatus;
using pe::LanguageEnglishUs;
using pe::ProgressSink;
using pe::ResourceData;
using pe::ResourceKey;
using pe::ResourceTypeString;
using formats::BuildStringBlock;
using formats::DataFormatStatus;
using formats::FindAsLoader;
using formats::StringBlockBufferSize;
using formats::StringBlockId;

namespace resources {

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

StampResult ResourceStamper::Begin(ResourceUpdate& update) const
{
    if (targetPath.empty()) return StampTargetNotLoadable;
    const FormatStatus begun = update.Begin(targetPath, durability);
    if (begun != FormatStatus::Ok) cause = update.Cause();
    return StampResultOf(begun);
}

StampResult ResourceStamper::End(ResourceUpdate& update, bool edited) const
{
    // A commit that fails for whatever reason, a target that changed meanwhile included, wrote nothing.
    const FormatStatus ended = update.End(!edited);
    if (ended != FormatStatus::Ok) cause = update.Cause();
    return edited && ended == FormatStatus::Ok ? StampOk : StampUpdateFailed;
}

StampResult ResourceStamper::StampFileResource(const ResourceType& type, const std::u16string& sourcePath,
                                               std::uint32_t id, bool mustExist, ProgressSink* progress) const
{
    if (targetPath.empty()) return StampNoTargetPath;
    ResourceUpdate update;
    // A target that cannot be loaded is left for the write to refuse, after the source's own checks.
    const bool begun = Begin(update) == StampOk;
    if (begun && mustExist && !FindAsLoader(update.Tree(), TypeKey(type), NameKey(id))) return StampResourceMissing;
    auto source = std::make_shared<platform::InputFile>();
    if (!source->Open(sourcePath)) {
        cause = source->Cause();
        WriteOpenFailure(platform::OpenFailureCode(sourcePath), sourcePath);
        return StampSourceNotOpened;
    }
    // A resource size has 32 bits; a bigger file is refused rather than cut to its low bits.
    if (source->Size() > std::numeric_limits<std::uint32_t>::max()) return StampSourceNotRead;
    if (!begun) return StampUpdateFailed;
    const auto size = static_cast<std::uint32_t>(source->Size());
    return End(update, update.UpdateFromFile(TypeKey(type), NameKey(id), LanguageEnglishUs, std::move(source), 0,
                                             size, progress));
}

StampResult ResourceStamper::StampStringEntry(const std::u16string& text, std::uint32_t stringId,
                                              std::uint16_t language, bool mustExist) const
{
    if (targetPath.empty()) return StampNoTargetPath;
    ResourceUpdate update;
    if (const StampResult begun = Begin(update); begun != StampOk) return begun;
    const std::uint16_t block = StringBlockId(stringId);
    // The block must exist in exactly this language.
    const ResourceData* found = update.Tree().Find(ResourceKey::Id(ResourceTypeString), ResourceKey::Id(block), language);
    std::vector<std::uint8_t> oldBlock;
    if (found && !found->Read(oldBlock)) return StampResourceMissing;
    if (!found && mustExist) return StampResourceMissing;
    std::optional<std::span<const std::uint8_t>> old;
    if (found) old = std::span<const std::uint8_t>(oldBlock);
    std::vector<std::uint8_t> buffer(StringBlockBufferSize);
    std::size_t size = 0;
    const DataFormatStatus built = BuildStringBlock(buffer, old, text, stringId, size);
    if (built != DataFormatStatus::Ok) return StampResultOf(built);
    buffer.resize(size);
    return End(update, update.Update(ResourceKey::Id(ResourceTypeString), ResourceKey::Id(block), language,
                                     std::move(buffer)));
}

} // namespace resources
