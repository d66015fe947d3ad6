// Builds VS_VERSIONINFO blobs for tests, node by node.
#include "support/VersionBlobBuilder.h"

namespace testver {

namespace {

// Grows to the next multiple of 4 with zeros: 38 bytes become 40, 40 stay 40. The count starts at
// this buffer's own first byte, so it matches the resource only if the node is later placed at a
// multiple of 4.
void Pad4(Bytes& b) { b.resize((b.size() + 3) & ~std::size_t(3), 0); }

void Put16(Bytes& b, std::uint16_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

Bytes Utf16Z(const std::u16string& text)
{
    Bytes b;
    for (char16_t c : text) Put16(b, c);
    Put16(b, 0);
    return b;
}

} // namespace

Bytes Node(const std::u16string& key, const Bytes& value, bool text, const std::vector<Bytes>& children,
           std::uint16_t valueLengthField)
{
    Bytes b;
    // Holds the place of wLength, filled in below once the size is known.
    Put16(b, 0);
    Put16(b, valueLengthField);
    Put16(b, text ? 1 : 0);
    const Bytes k = Utf16Z(key);
    b.insert(b.end(), k.begin(), k.end());
    Pad4(b);
    b.insert(b.end(), value.begin(), value.end());
    for (const Bytes& child : children) {
        // Padding goes before a child, not after it, so the last child's end is also the parent's.
        Pad4(b);
        b.insert(b.end(), child.begin(), child.end());
    }
    b[0] = std::uint8_t(b.size());
    b[1] = std::uint8_t(b.size() >> 8);
    return b;
}

Bytes TextNode(const std::u16string& key, const std::u16string& value)
{
    return Node(key, Utf16Z(value), true, {}, static_cast<std::uint16_t>(value.size() + 1));
}

Bytes Build(const VersionBlob& blob)
{
    Bytes fixed;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) fixed.push_back(std::uint8_t(v >> (8 * i)));
    };
    put32(0xFEEF04BD);
    put32(0x00010000);
    put32(blob.fileVersionMS);
    put32(blob.fileVersionLS);
    put32(blob.fileVersionMS);
    put32(blob.fileVersionLS);
    // Seven more words after the six above make 13, the 52 bytes given as the root's value length.
    for (int i = 0; i < 7; ++i) put32(i == 2 ? 0x00040004 : i == 3 ? 1 : 0);
    std::vector<Bytes> strings;
    for (const auto& [key, value] : blob.strings) strings.push_back(TextNode(key, value));
    const Bytes table = Node(blob.tableKey, {}, true, strings, 0);
    const Bytes stringInfo = Node(u"StringFileInfo", {}, true, {table}, 0);
    Bytes pairs;
    // Low byte first: 0x04B00409 is stored as 09 04 B0 04.
    for (std::uint32_t t : blob.translations)
        for (int i = 0; i < 4; ++i) pairs.push_back(std::uint8_t(t >> (8 * i)));
    const Bytes translation = Node(u"Translation", pairs, false, {}, static_cast<std::uint16_t>(pairs.size()));
    const Bytes varInfo = Node(u"VarFileInfo", {}, true, {translation}, 0);
    return Node(u"VS_VERSION_INFO", fixed, false, {stringInfo, varInfo}, 52);
}

} // namespace testver
