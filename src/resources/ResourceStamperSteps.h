// The stamper object and its steps, for the public stamping operations and their tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/IconFile.h"
#include "resources/ResourceStamper.h"
#include "pe/ResourceTree.h"

using pe::LanguageEnglishUs;
inline constexpr std::uint16_t VersionResourceId = 1;

// The key the resource tree uses for a stamper type.
ResourceKey TypeKey(const ResourceType& type);
// Resource names are integer ids; only the low 16 bits count.
inline ResourceKey NameKey(std::uint32_t id) { return ResourceKey::Id(static_cast<std::uint16_t>(id)); }

class ResourceStamper {
public:
    explicit ResourceStamper(std::u16string target, platform::Durability durability = platform::Durability::Synced)
        : targetPath(std::move(target)), durability(durability) {}
    const std::u16string& TargetPath() const { return targetPath; }

    // One complete update cycle that replaces or adds the resource; false leaves the target as it was.
    bool WriteResource(const ResourceType& type, std::uint32_t id, std::vector<std::uint8_t> data,
                       std::uint16_t language) const;
    // The same for the whole of a file of `size` bytes, which is streamed into the target, never held.
    bool WriteFileResource(const ResourceType& type, std::uint32_t id, const std::u16string& sourcePath,
                           std::uint32_t size, std::uint16_t language, ProgressSink* progress = nullptr) const;
    // 1 when the target holds (type, id) in any language, 0 when not, -1 when it cannot be loaded.
    int HasResource(const ResourceType& type, std::uint32_t id) const;

    int StampFileResource(const ResourceType& type, const std::u16string& sourcePath, std::uint32_t id,
                          int mustExist, ProgressSink* progress = nullptr) const;
    int StampStringEntry(const std::u16string& text, std::uint32_t stringId, std::uint16_t language,
                         int mustExist) const;

    int StampVersion(const std::u16string& versionText) const;
    int SetVersionString(const std::u16string& key, const std::u16string& value) const;
    int SetFixedVersion(const std::u16string& versionText) const;

    int StampIcons(const std::u16string& iconPath, std::uint32_t groupId) const;
    // The entries of the target's icon group; StampResourceMissing when the target cannot be loaded,
    // has no such group, or the group is shorter than its count says.
    int ReadIconGroup(std::uint32_t groupId, std::vector<IconGroupEntry>& group) const;

private:
    std::u16string targetPath;
    platform::Durability durability;
};
