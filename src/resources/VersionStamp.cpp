// The version stamp: ProductVersion and FileVersion of the 040904b0 table, then the fixed numbers.
#include "pe/ByteReader.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceStamperSteps.h"
#include "resources/VersionQuery.h"
#include "resources/VersionRewrite.h"

int ResourceStamper::StampVersion(const std::u16string& versionText) const
{
    // Each step is its own update cycle, so a later failure leaves the earlier steps written.
    if (const int rc = SetVersionString(u"ProductVersion", versionText); rc != StampOk) return rc;
    if (const int rc = SetVersionString(u"FileVersion", versionText); rc != StampOk) return rc;
    return SetFixedVersion(versionText);
}

int ResourceStamper::SetVersionString(const std::u16string& key, const std::u16string& value) const
{
    std::vector<std::uint8_t> rewritten;
    {
        ResourceImage image;
        if (targetPath.empty() || image.Load(targetPath) != 0) return StampTargetNotLoadable;
        const ResourceData* found = image.Find(ResourceKey::Id(ResourceTypeVersion), ResourceKey::Id(VersionResourceId));
        std::vector<std::uint8_t> old;
        if (!found || !image.ReadBytes(*found, old)) return StampResourceMissing;
        if (const FormatStatus status = ReplaceVersionString(old, key, value, rewritten); status != FormatStatus::Ok)
            return StampResultOf(status);
    }
    // Written as U.S. English whatever language the resource was read in.
    return WriteResource(ResourceTypeVersion, VersionResourceId, std::move(rewritten), LanguageEnglishUs)
               ? StampOk
               : StampUpdateFailed;
}

int ResourceStamper::SetFixedVersion(const std::u16string& versionText) const
{
    if (targetPath.empty()) return StampNoTargetPath;
    std::vector<std::uint8_t> buffer;
    if (GetVersionInfoSize(targetPath) == 0 || !GetVersionInfo(targetPath, buffer)) return StampUpdateFailed;
    std::uint32_t ms = 0;
    std::uint32_t ls = 0;
    if (!ParseFixedVersion(versionText, ms, ls)) return StampUpdateFailed;
    // A root without a 52-byte fixed block is refused instead of overwriting its first child.
    if (!WriteFixedVersion(buffer, ms, ls)) return StampUpdateFailed;
    const std::uint8_t* translations = nullptr;
    std::uint32_t length = 0;
    if (!QueryVersionValue(buffer.data(), buffer.size(), u"\\VarFileInfo\\Translation", translations, length) ||
        length < 4)
        return StampUpdateFailed;
    // The language of the first translation entry is the language of the write.
    std::uint16_t language = 0;
    ByteReader(translations, length).ReadU16(language);
    return WriteResource(ResourceTypeVersion, VersionResourceId, std::move(buffer), language) ? StampOk
                                                                                              : StampUpdateFailed;
}
