// The rewrite of a PE image with a new resource tree.
#pragma once

#include <string>

#include "platform/FileIo.h"
#include "pe/FormatStatus.h"
#include "pe/PeImage.h"
#include "pe/ResourceTree.h"

namespace pe {

// Writes a copy of `image` to `outPath` whose resources are exactly `tree`, streaming from the
// image's source. `outPath` must not be the image's own path.
FormatStatus WriteWithResources(const PeImage& image, const ResourceTree& tree, const std::u16string& outPath,
                                platform::Durability durability = platform::Durability::Synced,
                                platform::MaybeCause* cause = nullptr);

} // namespace pe
