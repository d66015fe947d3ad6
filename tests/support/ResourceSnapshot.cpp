// Every resource of a file as comparable values, for tests that check what a rewrite kept.
#include "support/ResourceSnapshot.h"

#include "platform/Utf.h"
#include "formats/ResourceImage.h"

namespace testpe {

// Flattens a file's resource tree into a sorted map, so that two files can be compared resource by
// resource, whatever their layout on disk. SnapshotResources fills the map under the keys made
// here, and SnapshotDifferences compares two such maps.
std::string SnapshotKey(const std::u16string& type, const std::u16string& name, std::uint16_t language)
{
    return ToUtf8(type) + "/" + ToUtf8(name) + "/" + std::to_string(language);
}

Snapshot SnapshotResources(const std::u16string& path, FormatStatus* rc)
{
    Snapshot snapshot;
    ResourceImage image;
    const FormatStatus loaded = image.Load(path);
    // Set before the early return, since an empty snapshot alone does not tell a failed load from
    // a file without resources.
    if (rc) *rc = loaded;
    if (loaded != FormatStatus::Ok) return snapshot;
    image.Tree().ForEach([&](const ResourceKey& type, const ResourceKey& name, std::uint16_t language,
                             const ResourceData& data) {
        SnapshotEntry entry;
        entry.codePage = data.codePage;
        image.ReadBytes(data, entry.bytes);
        snapshot[SnapshotKey(type.Describe(), name.Describe(), language)] = entry;
    });
    return snapshot;
}

std::string SnapshotDifferences(const Snapshot& a, const Snapshot& b)
{
    std::string text;
    // This pass finds missing and changed keys, the next one keys that only `b` has. Equal
    // snapshots give an empty string.
    for (const auto& [key, entry] : a) {
        const auto other = b.find(key);
        if (other == b.end()) text += "only in first: " + key + "\n";
        else if (!(other->second == entry)) text += "differs: " + key + "\n";
    }
    for (const auto& [key, entry] : b)
        if (a.find(key) == a.end()) text += "only in second: " + key + "\n";
    return text;
}

} // namespace testpe
