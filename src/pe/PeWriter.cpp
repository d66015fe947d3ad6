// The rewrite of a PE image with a new resource tree: planned whole, then streamed from its source.
#include "pe/PeWriter.h"

#include "pe/RewritePlan.h"
#include "pe/RewriteStream.h"

namespace pe {

FormatStatus WriteWithResources(const PeImage& image, const ResourceTree& tree, const std::u16string& outPath,
                                platform::Durability durability, platform::MaybeCause* cause)
{
    if (!image.Source()) return FormatStatus::NotOpened;
    RewritePlan plan;
    const FormatStatus rc = PlanRewrite(image, tree, plan);
    if (rc != FormatStatus::Ok) platform::Tell(cause, image.FileCause());
    return rc == FormatStatus::Ok ? WriteRewrite(plan, *image.Source(), outPath, durability, cause) : rc;
}

} // namespace pe
