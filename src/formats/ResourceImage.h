// Read access to the resources of an executable file, as the loader gives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pe/FormatStatus.h"
#include "pe/ResourceTree.h"

class PeImage;

class ResourceImage {
public:
    ResourceImage();
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    // Opens the file and reads its resource directory (not the resource data); not Ok when the file
    // is missing or is not a PE image we can read.
    // A valid image without resources loads with an empty tree.
    FormatStatus Load(const std::u16string& path);
    // Releases the file; the tree and every ResourceData taken from it become invalid.
    void Close();

    // As the loader's search without a language: neutral (0), then 1033, then the first language.
    const ResourceData* Find(const ResourceKey& type, const ResourceKey& name) const;
    // That language only.
    const ResourceData* FindExact(const ResourceKey& type, const ResourceKey& name, std::uint16_t language) const;
    bool ReadBytes(const ResourceData& data, std::vector<std::uint8_t>& out) const { return data.Read(out); }
    const ResourceTree& Tree() const { return tree; }
    const PeImage& Image() const { return *image; }

private:
    std::unique_ptr<PeImage> image;
    ResourceTree tree;
};
