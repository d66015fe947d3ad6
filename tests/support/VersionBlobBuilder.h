// Builds VS_VERSIONINFO blobs for tests, node by node.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testver {

using Bytes = std::vector<std::uint8_t>;

// One node: wLength covers header, key, value and children, without trailing padding.
// Text values are UTF-16 with terminator and wValueLength in units; binary ones in bytes.
Bytes Node(const std::u16string& key, const Bytes& value, bool text, const std::vector<Bytes>& children,
           std::uint16_t valueLengthField);
Bytes TextNode(const std::u16string& key, const std::u16string& value);

struct VersionBlob {
    std::uint32_t fileVersionMS = 0x00010002, fileVersionLS = 0x00030004;
    std::u16string tableKey = u"040904b0";
    std::vector<std::pair<std::u16string, std::u16string>> strings = {{u"ProductVersion", u"1.2.3.4"},
                                                                      {u"FileVersion", u"1.2.3.4"}};
    std::vector<std::uint32_t> translations = {0x04B00409};
};
Bytes Build(const VersionBlob& blob);

} // namespace testver
