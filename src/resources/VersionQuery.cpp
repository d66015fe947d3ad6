// Version information of a file, as the system's version functions give it.
#include "resources/VersionQuery.h"

#include "pe/ByteReader.h"
#include "pe/PeFormat.h"
#include "resources/ResourceImage.h"

namespace {

constexpr std::uint16_t VersionResourceId = 1;

std::size_t Align4(std::size_t value) { return (value + 3) & ~std::size_t(3); }

char16_t FoldAscii(char16_t unit) { return (unit >= u'A' && unit <= u'Z') ? char16_t(unit + 32) : unit; }

bool SameKey(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// One node of a VS_VERSIONINFO tree, all offsets from the start of the buffer.
struct VersionNode {
    std::size_t start = 0;
    std::size_t end = 0;        // start + wLength
    std::uint16_t valueLength = 0;
    std::uint16_t type = 0;
    std::u16string key;
    std::size_t value = 0;      // where the value starts
    std::size_t children = 0;   // where the first child starts
};

// Reads the node at `start`, which must end by `limit`; the node header must fit in wLength.
bool ReadNode(const std::uint8_t* buffer, std::size_t limit, std::size_t start, VersionNode& node)
{
    if (start > limit || limit - start < 6) return false;
    const std::uint16_t length = LoadU16(buffer + start);
    if (length > limit - start) return false;
    ByteReader reader(buffer + start, length);
    std::uint16_t ignored = 0;
    reader.ReadU16(ignored);
    reader.ReadU16(node.valueLength);
    reader.ReadU16(node.type);
    if (!reader.ReadUtf16Z(node.key)) return false;   // also when wLength ends before the key does
    node.start = start;
    node.end = start + length;
    node.value = start + Align4(reader.Offset());
    const std::size_t valueBytes = node.type == 1 ? std::size_t(node.valueLength) * 2 : node.valueLength;
    if (node.value > node.end || valueBytes > node.end - node.value) {
        // The header fits, but the value runs past the node: only an empty value is acceptable.
        if (valueBytes != 0) return false;
        node.value = node.end;
    }
    node.children = std::min(node.end, Align4(node.value + valueBytes));
    return true;
}

bool FindChild(const std::uint8_t* buffer, const VersionNode& parent, const std::u16string& key, VersionNode& found)
{
    std::size_t at = parent.children;
    while (at < parent.end) {
        VersionNode child;
        if (!ReadNode(buffer, parent.end, at, child)) return false;
        if (SameKey(child.key, key)) {
            found = child;
            return true;
        }
        // wLength covers at least the header, so every step moves forward.
        at = Align4(child.end);
    }
    return false;
}

bool LoadVersionResource(const std::u16string& path, std::vector<std::uint8_t>* bytes, std::uint32_t& size)
{
    size = 0;
    ResourceImage image;
    if (image.Load(path) != 0) return false;
    const ResourceData* data = image.Find(ResourceKey::Id(pe::ResourceTypeVersion), ResourceKey::Id(VersionResourceId));
    if (!data || data->Size() == 0) return false;
    if (bytes && !image.ReadBytes(*data, *bytes)) return false;
    size = data->Size();
    return true;
}

} // namespace

std::uint32_t GetVersionInfoSize(const std::u16string& path)
{
    std::uint32_t size = 0;
    return LoadVersionResource(path, nullptr, size) ? size : 0;
}

bool GetVersionInfo(const std::u16string& path, std::vector<std::uint8_t>& buffer)
{
    std::uint32_t size = 0;
    if (LoadVersionResource(path, &buffer, size)) return true;
    buffer.clear();
    return false;
}

bool QueryVersionValue(const std::uint8_t* buffer, std::size_t size, const std::u16string& subBlock,
                       const std::uint8_t*& value, std::uint32_t& length)
{
    value = nullptr;
    length = 0;
    if (!buffer) return false;
    VersionNode node;
    if (!ReadNode(buffer, size, 0, node)) return false;
    std::size_t at = 0;
    while (at < subBlock.size()) {
        if (subBlock[at] == u'\\') {
            ++at;
            continue;
        }
        std::size_t next = subBlock.find(u'\\', at);
        if (next == std::u16string::npos) next = subBlock.size();
        VersionNode child;
        if (!FindChild(buffer, node, subBlock.substr(at, next - at), child)) return false;
        node = child;
        at = next;
    }
    value = buffer + node.value;
    length = node.valueLength;
    return true;
}
