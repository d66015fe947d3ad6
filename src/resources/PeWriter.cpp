// The rewrite of a PE image with a new resource tree.
#include "resources/PeImage.h"

int PeImage::WriteWithResources(const ResourceTree& tree, const std::u16string& outPath) const
{
    (void)tree;
    (void)outPath;
    return PeLayoutRefused;
}
