// Read access to the resources of an executable file, as the loader gives it.
#include "formats/ResourceImage.h"

#include "pe/PeImage.h"
#include "formats/LoaderSearch.h"

// Holds an image and the resource tree read from it, and answers lookups from that tree after
// Load. Close empties both, and Load can be called again.
ResourceImage::ResourceImage() : image(std::make_unique<PeImage>()) {}
ResourceImage::~ResourceImage() = default;

FormatStatus ResourceImage::Load(const std::u16string& path)
{
    // Drops the earlier file first, so its resources cannot mix with the new ones.
    Close();
    FormatStatus rc = image->Open(path);
    if (rc == FormatStatus::Ok) rc = image->ReadResources(tree);
    if (rc != FormatStatus::Ok) {
        // A failed load leaves no half-read tree behind.
        Close();
        return rc;
    }
    return FormatStatus::Ok;
}

void ResourceImage::Close()
{
    tree.Clear();
    image->Close();
}

const ResourceData* ResourceImage::Find(const ResourceKey& type, const ResourceKey& name) const
{
    return FindAsLoader(tree, type, name);
}

const ResourceData* ResourceImage::FindExact(const ResourceKey& type, const ResourceKey& name,
                                             std::uint16_t language) const
{
    return tree.Find(type, name, language);
}
