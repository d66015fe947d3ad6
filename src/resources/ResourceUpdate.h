// One resource update cycle on an executable: begin, replace or add, then commit or discard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "pe/FormatStatus.h"
#include "pe/ResourceTree.h"

namespace pe {
class PeImage;
}

namespace resources {

class ResourceUpdate {
public:
    ResourceUpdate();
    ~ResourceUpdate();   // discards a cycle that was not ended
    ResourceUpdate(const ResourceUpdate&) = delete;
    ResourceUpdate& operator=(const ResourceUpdate&) = delete;

    // Reads the target's resources, keeping all of them. Not Ok when the target is missing or is
    // not a PE image we can rewrite; nothing is written then. The platform picks from `durability`
    // how the new file is written and renamed over the target.
    pe::FormatStatus Begin(const std::u16string& path, platform::Durability durability = platform::Durability::Synced);
    // Replaces the resource of equal type, name and language (keeping its code page), else adds it.
    // Zero bytes store a zero-byte resource, not a deletion.
    bool Update(const pe::ResourceKey& type, const pe::ResourceKey& name, std::uint16_t language,
                std::vector<std::uint8_t> bytes);
    // The same with the range [offset, offset + size) of an open file, read only while the target
    // is written; the file must not change until End. `progress` hears how far its bytes are written.
    bool UpdateFromFile(const pe::ResourceKey& type, const pe::ResourceKey& name, std::uint16_t language,
                        std::shared_ptr<platform::InputFile> source, std::uint64_t offset, std::uint32_t size,
                        pe::ProgressSink* progress = nullptr);
    // Commits (writes a sibling file and renames it over the target) or discards. Ok when the
    // commit succeeded, or for a discard of a begun cycle; NotOpened when no cycle was begun. The
    // target is unchanged on failure.
    pe::FormatStatus End(bool discard);
    // Why the last Begin or End failed, where a file operation tells it.
    const platform::MaybeCause& Cause() const { return cause; }

    bool Active() const { return active; }
    // The target's resources as read by Begin, with this cycle's edits: what the steps of the cycle
    // read, so that the target is parsed once per cycle.
    const pe::ResourceTree& Tree() const { return tree; }

private:
    std::unique_ptr<pe::PeImage> image;
    pe::ResourceTree tree;
    std::u16string targetPath;
    platform::Durability targetDurability = platform::Durability::Synced;
    bool active = false;
    platform::MaybeCause cause;
};

} // namespace resources
