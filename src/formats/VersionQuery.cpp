// Version information of a file, as the system's version functions give it.
#include "formats/VersionQuery.h"

#include <optional>

#include "pe/PeFormat.h"
#include "formats/ResourceImage.h"
#include "formats/VersionNodes.h"
#include "text/AsciiText.h"

namespace {

// A child whose value runs past it ends the search as a malformed resource would.
bool KeyOrBadValue(const VersionNode& child, std::u16string_view key)
{
    return !child.ValueFits() || EqualIgnoringAsciiCase(child.key, key);
}

// With a null `bytes` only the size is looked up and the data is not read. An empty resource
// counts as none, and `size` stays 0 on every failure.
bool LoadVersionResource(const std::u16string& path, std::vector<std::uint8_t>* bytes, std::uint32_t& size)
{
    size = 0;
    ResourceImage image;
    if (image.Load(path) != FormatStatus::Ok) return false;
    const ResourceData* data = image.Find(ResourceKey::Id(pe::ResourceTypeVersion), ResourceKey::Id(pe::VersionResourceId));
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
    // A failed read must not leave old or partial bytes with the caller.
    buffer.clear();
    return false;
}

bool QueryVersionValue(const std::uint8_t* buffer, std::size_t size, const std::u16string& subBlock,
                       const std::uint8_t*& value, std::uint32_t& length)
{
    value = nullptr;
    length = 0;
    if (!buffer) return false;
    const std::span<const std::uint8_t> bytes(buffer, size);
    std::optional<VersionNode> node = ReadVersionNode(bytes, 0, size);
    if (!node || !node->ValueFits()) return false;
    std::size_t at = 0;
    while (at < subBlock.size()) {
        // Separators are skipped singly, so leading, doubled and trailing ones make no difference,
        // and "\" or an empty path ends at the root node.
        if (subBlock[at] == u'\\') {
            ++at;
            continue;
        }
        std::size_t next = subBlock.find(u'\\', at);
        if (next == std::u16string::npos) next = subBlock.size();
        const std::u16string_view key = std::u16string_view(subBlock).substr(at, next - at);
        node = FindVersionChild(bytes, *node, node->FirstChild(), key, KeyOrBadValue);
        // KeyOrBadValue also stops at a child whose value does not fit, whatever its key, so the
        // node found must be checked again here.
        if (!node || !node->ValueFits()) return false;
        at = next;
    }
    value = node->Value(bytes).data();
    // The stored count, not a byte count: a text value "1.0" reports 4 for its 8 bytes.
    length = node->valueLength;
    return true;
}
