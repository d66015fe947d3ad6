// The version stamp: ProductVersion and FileVersion of the 040904b0 table, then the fixed numbers.
#include "pe/ByteReader.h"
#include "formats/LoaderSearch.h"
#include "formats/VersionQuery.h"
#include "formats/VersionRewrite.h"
#include "resources/ResourceStamper.h"
#include "resources/ResourceUpdate.h"

namespace {
const ResourceKey VersionType = ResourceKey::Id(ResourceTypeVersion);
const ResourceKey VersionName = ResourceKey::Id(VersionResourceId);
} // namespace

StampResult ResourceStamper::StampVersion(const std::u16string& versionText) const
{
    // Each step is its own update cycle, so a later failure leaves the earlier steps written.
    if (const StampResult rc = SetVersionString(u"ProductVersion", versionText); rc != StampOk) return rc;
    if (const StampResult rc = SetVersionString(u"FileVersion", versionText); rc != StampOk) return rc;
    return SetFixedVersion(versionText);
}

StampResult ResourceStamper::SetVersionString(const std::u16string& key, const std::u16string& value) const
{
    ResourceUpdate update;
    if (const StampResult begun = Begin(update); begun != StampOk) return begun;
    const ResourceData* found = FindAsLoader(update.Tree(), VersionType, VersionName);
    std::vector<std::uint8_t> old;
    if (!found || !found->Read(old)) return StampResourceMissing;
    std::vector<std::uint8_t> rewritten;
    if (const DataFormatStatus status = ReplaceVersionString(old, key, value, rewritten); status != DataFormatStatus::Ok)
        return StampResultOf(status);
    // Written as U.S. English whatever language the resource was read in.
    return End(update, update.Update(VersionType, VersionName, LanguageEnglishUs, std::move(rewritten)));
}

StampResult ResourceStamper::SetFixedVersion(const std::u16string& versionText) const
{
    if (targetPath.empty()) return StampNoTargetPath;
    // Any failure here, reading the version information included, is a failed update.
    ResourceUpdate update;
    if (Begin(update) != StampOk) return StampUpdateFailed;
    // The whole resource as the two string steps left it; writing it back does not grow it.
    const ResourceData* found = FindAsLoader(update.Tree(), VersionType, VersionName);
    std::vector<std::uint8_t> buffer;
    if (!found || found->Size() == 0 || !found->Read(buffer)) return StampUpdateFailed;
    std::uint32_t ms = 0;
    std::uint32_t ls = 0;
    if (!ParseFixedVersion(versionText, ms, ls)) return StampUpdateFailed;
    // A root without a 52-byte fixed block is refused instead of overwriting its first child.
    if (!WriteFixedVersion(buffer, ms, ls)) return StampUpdateFailed;
    const std::uint8_t* translations = nullptr;
    std::uint32_t length = 0;
    if (!QueryVersionValue(buffer.data(), buffer.size(), u"\\VarFileInfo\\Translation", translations, length))
        return StampUpdateFailed;
    // The language of the first translation entry is the language of the write.
    std::uint16_t language = 0;
    if (ByteReader entry(translations, length); length < 4 || !entry.ReadU16(language)) return StampUpdateFailed;
    return End(update, update.Update(VersionType, VersionName, language, std::move(buffer)));
}
