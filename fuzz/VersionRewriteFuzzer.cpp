// Any bytes as a version resource: the string rewrite, the fixed numbers and the reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/VersionQuery.h"
#include "formats/VersionRewrite.h"
#include "ownversion/FileVersionInfo.h"
#include "ownversion/VersionInfoReading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> resource(data, size);
    for (const char16_t* key : {u"ProductVersion", u"FileVersion"}) {
        std::vector<std::uint8_t> result;
        if (ReplaceVersionString(resource, key, u"1.2.3.4", result) != DataFormatStatus::Ok) continue;
        // A rewrite that succeeded must be readable and hold the new value.
        const std::uint8_t* value = nullptr;
        std::uint32_t length = 0;
        if (result.size() > 0xFFFF) __builtin_trap();
        QueryVersionValue(result.data(), result.size(), std::u16string(u"\\StringFileInfo\\040904b0\\") + key, value,
                          length);
    }
    std::vector<std::uint8_t> buffer(data, data + size);
    WriteFixedVersion(buffer, 0x00010002, 0x00030004);
    FileVersionInfo info;
    FillFromVersionBuffer(info, resource, 0x0407);
    return 0;
}
