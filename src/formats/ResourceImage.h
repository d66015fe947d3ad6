// Read access to the resources of an executable file, as the loader gives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pe/FormatStatus.h"
#include "pe/ResourceTree.h"

namespace pe {
class PeImage;
}

namespace formats {

class ResourceImage {
public:
    ResourceImage();
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    // Opens the file and reads its resource directory (not the resource data); not Ok when the file
    // is missing or is not a PE image we can read.
    // A valid image without resources loads with an empty tree.
    pe::FormatStatus Load(const std::u16string& path);
    // Releases the file; the tree and every ResourceData taken from it become invalid.
    void Close();

    // As the loader's search without a language: neutral (0), then 1033, then the first language.
    const pe::ResourceData* Find(const pe::ResourceKey& type, const pe::ResourceKey& name) const;
    // That language only.
    const pe::ResourceData* FindExact(const pe::ResourceKey& type, const pe::ResourceKey& name, std::uint16_t language) const;
    bool ReadBytes(const pe::ResourceData& data, std::vector<std::uint8_t>& out) const { return data.Read(out); }
    const pe::ResourceTree& Tree() const { return tree; }
    const pe::PeImage& Image() const { return *image; }

private:
    std::unique_ptr<pe::PeImage> image;
    pe::ResourceTree tree;
};

} // namespace formats
