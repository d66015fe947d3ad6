// The stamping operations on a handle, each passed to the stamper it holds.
#include "resources/StamperHandle.h"

StampResult CreateStamper(StamperHandle& handle, const std::u16string& targetPath, platform::Durability durability)
{
    handle = std::make_unique<ResourceStamper>(targetPath, durability);
    return StampOk;
}

StampResult DestroyStamper(StamperHandle& handle)
{
    handle.reset();
    return StampOk;
}

StampResult StampFileResource(StamperHandle& handle, const ResourceType& type, const std::u16string& sourcePath,
                              std::uint32_t id, bool mustExist, ProgressSink* progress)
{
    return handle ? handle->StampFileResource(type, sourcePath, id, mustExist, progress) : StampNoStamper;
}

StampResult StampStringEntry(StamperHandle& handle, const std::u16string& text, std::uint32_t stringId,
                             std::uint16_t language, bool mustExist)
{
    return handle ? handle->StampStringEntry(text, stringId, language, mustExist) : StampNoStamper;
}

StampResult StampIcons(StamperHandle& handle, const std::u16string& iconPath, std::uint32_t groupId)
{
    return handle ? handle->StampIcons(iconPath, groupId) : StampNoStamper;
}

StampResult StampVersion(StamperHandle& handle, const std::u16string& versionText)
{
    return handle ? handle->StampVersion(versionText) : StampNoStamper;
}
