// The stamper object and its steps, for the public stamping operations and their tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/IconFile.h"
#include "resources/ResourceStamper.h"
#include "pe/ResourceTree.h"

class ResourceUpdate;

using pe::LanguageEnglishUs;
using pe::VersionResourceId;

// The key the resource tree uses for a stamper type.
ResourceKey TypeKey(const ResourceType& type);
// Resource names are integer ids; only the low 16 bits count.
inline ResourceKey NameKey(std::uint32_t id) { return ResourceKey::Id(static_cast<std::uint16_t>(id)); }

// Every step is one complete update cycle on the target: it reads what it needs from the cycle's
// own parse of the target, so nothing is kept open between steps.
class ResourceStamper {
public:
    explicit ResourceStamper(std::u16string target, platform::Durability durability = platform::Durability::Synced)
        : targetPath(std::move(target)), durability(durability) {}
    const std::u16string& TargetPath() const { return targetPath; }

    // Replaces or adds the resource; StampUpdateFailed leaves the target as it was.
    StampResult WriteResource(const ResourceType& type, std::uint32_t id, std::vector<std::uint8_t> data,
                              std::uint16_t language) const;
    // 1 when the target holds (type, id) in any language, 0 when not, -1 when it cannot be loaded.
    int HasResource(const ResourceType& type, std::uint32_t id) const;

    StampResult StampFileResource(const ResourceType& type, const std::u16string& sourcePath, std::uint32_t id,
                                  bool mustExist, ProgressSink* progress = nullptr) const;
    StampResult StampStringEntry(const std::u16string& text, std::uint32_t stringId, std::uint16_t language,
                                 bool mustExist) const;

    StampResult StampVersion(const std::u16string& versionText) const;
    StampResult SetVersionString(const std::u16string& key, const std::u16string& value) const;
    StampResult SetFixedVersion(const std::u16string& versionText) const;

    StampResult StampIcons(const std::u16string& iconPath, std::uint32_t groupId) const;
    // The entries of icon group `groupId` among `resources`; StampResourceMissing when there is no
    // such group, or it is shorter than its count says.
    static StampResult ReadIconGroup(const ResourceTree& resources, std::uint32_t groupId,
                                     std::vector<IconGroupEntry>& group);
    // Why the step that failed last did, where a file operation or the content of a file tells it;
    // each public stamping operation starts without one.
    const platform::MaybeCause& Cause() const { return cause; }
    void ForgetCause() const { cause.reset(); }

private:
    // Starts a cycle on the target: StampOk, or StampTargetNotLoadable when the path is empty or the
    // target cannot be read.
    StampResult Begin(ResourceUpdate& update) const;
    // Ends the cycle, committing it when `edited`: StampOk only for a commit that succeeded.
    StampResult End(ResourceUpdate& update, bool edited) const;

    std::u16string targetPath;
    platform::Durability durability;
    mutable platform::MaybeCause cause;   // the steps are const to their callers
};
