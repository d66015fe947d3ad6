// The stamper: writes resources into one executable, one complete update cycle per resource.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "pe/PeFormat.h"
#include "pe/ResourceTree.h"
#include "formats/IconFile.h"
#include "resources/StampResult.h"

namespace pe {
class ProgressSink;
}

namespace resources {

class ResourceUpdate;

// A resource type: a predefined id or a text name such as "BIN".
struct ResourceType {
    ResourceType(std::uint16_t typeId) : id(typeId) {}
    ResourceType(std::u16string typeName) : isName(true), name(std::move(typeName)) {}
    bool isName = false;
    std::uint16_t id = 0;
    std::u16string name;
};

// The key the resource tree uses for a stamper type.
pe::ResourceKey TypeKey(const ResourceType& type);
// Resource names are integer ids; only the low 16 bits count.
inline pe::ResourceKey NameKey(std::uint32_t id) { return pe::ResourceKey::Id(static_cast<std::uint16_t>(id)); }

// Every step is one complete update cycle on the target: it reads what it needs from the cycle's
// own parse of the target, so nothing is kept open between steps.
class ResourceStamper {
public:
    explicit ResourceStamper(std::u16string target, platform::Durability durability = platform::Durability::Synced)
        : targetPath(std::move(target)), durability(durability) {}
    const std::u16string& TargetPath() const { return targetPath; }

    StampResult StampFileResource(const ResourceType& type, const std::u16string& sourcePath, std::uint32_t id,
                                  bool mustExist, pe::ProgressSink* progress = nullptr) const;
    StampResult StampStringEntry(const std::u16string& text, std::uint32_t stringId, std::uint16_t language,
                                 bool mustExist) const;

    StampResult StampVersion(const std::u16string& versionText) const;
    StampResult SetVersionString(const std::u16string& key, const std::u16string& value) const;
    StampResult SetFixedVersion(const std::u16string& versionText) const;

    StampResult StampIcons(const std::u16string& iconPath, std::uint32_t groupId) const;
    // The entries of icon group `groupId` among `resources`; StampResourceMissing when there is no
    // such group, or it is shorter than its count says.
    static StampResult ReadIconGroup(const pe::ResourceTree& resources, std::uint32_t groupId,
                                     std::vector<formats::IconGroupEntry>& group);
    // Why the step that failed last did, where a file operation or the content of a file tells it;
    // each stamping operation on a handle starts without one.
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

} // namespace resources
