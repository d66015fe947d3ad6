// The stamping operations on a handle, each passed to the stamper it holds.
#include "resources/StamperHandle.h"

using pe::ProgressSink;

namespace resources {

namespace {

// Runs one stamping operation, handing its cause on when it failed.
template <typename Step>
StampResult Stamp(StamperHandle& handle, platform::MaybeCause* cause, Step step)
{
    // Without a stamper the step never runs and `cause` is left as the caller passed it.
    if (!handle) return StampNoStamper;
    // One stamper serves many operations, so a cause left by an earlier one could otherwise be
    // reported for a failure that has none of its own.
    handle->ForgetCause();
    const StampResult result = step(*handle);
    if (result != StampOk) platform::Tell(cause, handle->Cause());
    return result;
}

} // namespace

StampResult CreateStamper(StamperHandle& handle, const std::u16string& targetPath, platform::Durability durability)
{
    // A stamper already in the handle is destroyed, but only once the new one has been built.
    handle = std::make_unique<ResourceStamper>(targetPath, durability);
    return StampOk;
}

StampResult DestroyStamper(StamperHandle& handle)
{
    // Harmless on an empty handle, so destroying twice also gives StampOk. Later operations give
    // StampNoStamper until CreateStamper fills the handle again.
    handle.reset();
    return StampOk;
}

StampResult StampFileResource(StamperHandle& handle, const ResourceType& type, const std::u16string& sourcePath,
                              std::uint32_t id, bool mustExist, ProgressSink* progress, platform::MaybeCause* cause)
{
    // Capturing by reference is sound because Stamp runs the step before it returns and does not
    // keep it.
    return Stamp(handle, cause, [&](const ResourceStamper& stamper) {
        return stamper.StampFileResource(type, sourcePath, id, mustExist, progress);
    });
}

StampResult StampStringEntry(StamperHandle& handle, const std::u16string& text, std::uint32_t stringId,
                             std::uint16_t language, bool mustExist, platform::MaybeCause* cause)
{
    return Stamp(handle, cause, [&](const ResourceStamper& stamper) {
        return stamper.StampStringEntry(text, stringId, language, mustExist);
    });
}

StampResult StampIcons(StamperHandle& handle, const std::u16string& iconPath, std::uint32_t groupId,
                       platform::MaybeCause* cause)
{
    return Stamp(handle, cause, [&](const ResourceStamper& stamper) { return stamper.StampIcons(iconPath, groupId); });
}

StampResult StampVersion(StamperHandle& handle, const std::u16string& versionText, platform::MaybeCause* cause)
{
    // A failure can leave the target partly stamped, since the stamper writes the two strings and
    // the fixed numbers in separate update cycles.
    return Stamp(handle, cause, [&](const ResourceStamper& stamper) { return stamper.StampVersion(versionText); });
}

} // namespace resources
