// The stamping operations on a handle to a stamper, each refused without one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileIo.h"
#include "resources/ResourceStamper.h"
#include "resources/StampResult.h"

class ProgressSink;
using StamperHandle = std::unique_ptr<ResourceStamper>;

// Scratch: the target is a temporary copy of our own, whose cycles need not wait for the disk.
StampResult CreateStamper(StamperHandle& handle, const std::u16string& targetPath,
                          platform::Durability durability = platform::Durability::Synced);
StampResult DestroyStamper(StamperHandle& handle);

// The whole source file as resource (type, id), language 1033; `progress` hears how far its bytes are written.
StampResult StampFileResource(StamperHandle& handle, const ResourceType& type, const std::u16string& sourcePath,
                              std::uint32_t id, bool mustExist, ProgressSink* progress = nullptr);
// One string-table entry in one language, keeping the other fifteen entries of its block.
StampResult StampStringEntry(StamperHandle& handle, const std::u16string& text, std::uint32_t stringId,
                             std::uint16_t language, bool mustExist);
// The images of the target's icon group `groupId`, from an .ico file.
StampResult StampIcons(StamperHandle& handle, const std::u16string& iconPath, std::uint32_t groupId);
// ProductVersion, FileVersion and the fixed version numbers.
StampResult StampVersion(StamperHandle& handle, const std::u16string& versionText);
