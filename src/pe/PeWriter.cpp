// The rewrite of a PE image with a new resource tree: planned whole, then streamed from its source.
#include "pe/PeImage.h"

#include "pe/RewritePlan.h"
#include "pe/RewriteStream.h"

FormatStatus PeImage::WriteWithResources(const ResourceTree& tree, const std::u16string& outPath,
                                         platform::Durability durability, platform::MaybeCause* cause) const
{
    if (!source) return FormatStatus::NotOpened;
    RewritePlan plan;
    const FormatStatus rc = PlanRewrite(*this, tree, plan);
    if (rc != FormatStatus::Ok) platform::Tell(cause, FileCause());
    return rc == FormatStatus::Ok ? WriteRewrite(plan, *source, outPath, durability, cause) : rc;
}
