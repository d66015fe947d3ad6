// A version resource for tests, built by the program's own version builder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/VersionInfoBuilder.h"

using VersionStrings = std::vector<std::pair<std::u16string, std::u16string>>;

// File and product version `version`, one 040904b0 table with `strings` and the U.S. English translation.
inline std::vector<std::uint8_t> SampleVersionResource(
    VersionStrings strings = {{u"ProductVersion", u"1.2.3.4"}, {u"FileVersion", u"1.2.3.4"}},
    std::array<std::uint16_t, 4> version = {1, 2, 3, 4})
{
    VersionRecord record;
    record.fileVersion = record.productVersion = version;
    record.strings = std::move(strings);
    return SerializeVersionItem(VersionInfoTree(record));
}
