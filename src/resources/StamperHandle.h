// The stamping operations on a handle to a stamper, each refused without one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileIo.h"
#include "resources/ResourceStamper.h"
#include "resources/StampResult.h"

namespace pe {
class ProgressSink;
}

namespace resources {

using StamperHandle = std::unique_ptr<ResourceStamper>;

// `durability` says how the platform writes the target's new versions (FileMove.h). Every stamping
// operation below sets `cause` (when given) on failure to why, where that is known.
StampResult CreateStamper(StamperHandle& handle, const std::u16string& targetPath,
                          platform::Durability durability = platform::Durability::Synced);
StampResult DestroyStamper(StamperHandle& handle);

// The whole source file as resource (type, id), language 1033; `progress` hears how far its bytes are written.
StampResult StampFileResource(StamperHandle& handle, const ResourceType& type, const std::u16string& sourcePath,
                              std::uint32_t id, bool mustExist, pe::ProgressSink* progress = nullptr,
                              platform::MaybeCause* cause = nullptr);
// One string-table entry in one language, keeping the other fifteen entries of its block.
StampResult StampStringEntry(StamperHandle& handle, const std::u16string& text, std::uint32_t stringId,
                             std::uint16_t language, bool mustExist, platform::MaybeCause* cause = nullptr);
// The images of the target's icon group `groupId`, from an .ico file.
StampResult StampIcons(StamperHandle& handle, const std::u16string& iconPath, std::uint32_t groupId,
                       platform::MaybeCause* cause = nullptr);
// ProductVersion, FileVersion and the fixed version numbers.
StampResult StampVersion(StamperHandle& handle, const std::u16string& versionText,
                         platform::MaybeCause* cause = nullptr);

} // namespace resources
