// Serialisation of version nodes, in the layout resource compilers write.
#include "formats/VersionInfoBuilder.h"

#include "BuildVersion.h"
#include "pe/ByteWriter.h"

namespace {

// Turns a version record into the bytes of a version resource. VersionInfoTree builds nodes with
// the Text, Binary and Block factories, and Serialize writes them depth first into one growing
// buffer. Lengths of values are set when a node is made, whereas the length of a whole node is
// known only after its children are written. BuiltInVersionInfo runs the whole path once for the
// program's own record.
constexpr std::uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t FixedInfoStructVersion = 0x00010000;
constexpr std::uint32_t FileFlagsMask = 0x3F;
constexpr std::uint32_t FileOsNtWindows32 = 0x00040004;
constexpr std::uint32_t FileTypeApplication = 1;

// Each node must start at a multiple of 4, because padding is counted from the start of the whole
// buffer. A node with the key "Translation" and a 4-byte value has 6 + 22 + 2 = 30 bytes up to its
// terminator, 2 of padding and the value, so its length is 36.
void Serialize(const VersionItem& node, ByteWriter& out)
{
    const std::size_t start = out.Size();
    out.PutU16(0);   // wLength, patched below
    out.PutU16(node.valueLength);
    out.PutU16(node.type);
    out.PutUtf16(node.key);
    out.PutU16(0);
    out.PadTo(4);
    out.PutBytes(node.value.data(), node.value.size());
    for (const VersionItem& child : node.children) {
        // Padding goes in before a child, not after it, so it counts in the parent's length but
        // not in that of the preceding sibling.
        out.PadTo(4);
        Serialize(child, out);
    }
    out.PatchU16At(start, static_cast<std::uint16_t>(out.Size() - start));
}

std::u16string Ascii(const char* text)
{
    std::u16string out;
    for (; *text; ++text) out.push_back(static_cast<char16_t>(*text));
    return out;
}

} // namespace

VersionItem VersionItem::Text(std::u16string key, const std::u16string& text)
{
    VersionItem node;
    node.key = std::move(key);
    node.type = 1;
    // Counted in UTF-16 units with the terminator: "1.0" gives 4, though the value takes 8 bytes.
    node.valueLength = static_cast<std::uint16_t>(text.size() + 1);
    ByteWriter value;
    value.PutUtf16(text);
    value.PutU16(0);
    node.value = value.Take();
    return node;
}

VersionItem VersionItem::Binary(std::u16string key, std::vector<std::uint8_t> bytes)
{
    VersionItem node;
    node.key = std::move(key);
    node.type = 0;
    node.valueLength = static_cast<std::uint16_t>(bytes.size());
    node.value = std::move(bytes);
    return node;
}

VersionItem VersionItem::Block(std::u16string key, std::vector<VersionItem> children)
{
    VersionItem node;
    node.key = std::move(key);
    // A block has no value of its own, so its value length stays 0 and its children follow the
    // padded key.
    node.type = 1;
    node.children = std::move(children);
    return node;
}

std::vector<std::uint8_t> SerializeVersionItem(const VersionItem& node)
{
    ByteWriter out;
    Serialize(node, out);
    return out.Take();
}

std::vector<std::uint8_t> FixedFileInfo(std::uint32_t fileMs, std::uint32_t fileLs, std::uint32_t productMs,
                                        std::uint32_t productLs)
{
    ByteWriter out;
    // The order is the stored layout: thirteen 32-bit fields, 52 bytes in all.
    for (const std::uint32_t field : {FixedInfoSignature, FixedInfoStructVersion, fileMs, fileLs, productMs, productLs,
                                      FileFlagsMask, 0u, FileOsNtWindows32, FileTypeApplication, 0u, 0u, 0u})
        out.PutU32(field);
    return out.Take();
}

VersionItem VersionInfoTree(const VersionRecord& record)
{
    const auto high = [](const std::array<std::uint16_t, 4>& v) { return std::uint32_t{v[0]} << 16 | v[1]; };
    const auto low = [](const std::array<std::uint16_t, 4>& v) { return std::uint32_t{v[2]} << 16 | v[3]; };
    std::vector<VersionItem> strings;
    for (const auto& [key, value] : record.strings) strings.push_back(VersionItem::Text(key, value));
    ByteWriter translations;
    for (const std::uint32_t entry : record.translations) translations.PutU32(entry);

    VersionItem root = VersionItem::Binary(
        u"VS_VERSION_INFO", FixedFileInfo(high(record.fileVersion), low(record.fileVersion),
                                          high(record.productVersion), low(record.productVersion)));
    root.children.push_back(
        VersionItem::Block(u"StringFileInfo", {VersionItem::Block(record.tableKey, std::move(strings))}));
    root.children.push_back(
        VersionItem::Block(u"VarFileInfo", {VersionItem::Binary(u"Translation", translations.Take())}));
    return root;
}

const std::vector<std::uint8_t>& BuiltInVersionInfo()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::uint8_t> blob = [] {
        VersionRecord record;
        record.fileVersion = {PACKWRIGHT_VERSION_MAJOR, PACKWRIGHT_VERSION_MINOR, PACKWRIGHT_VERSION_PATCH,
                              PACKWRIGHT_VERSION_BUILD};
        record.productVersion = record.fileVersion;
        const std::u16string versionText = Ascii(PACKWRIGHT_PRODUCT_VERSION_TEXT);
        record.strings = {
            {u"FileDescription", u"Packwright installer generator"},
            {u"FileVersion", versionText},
            {u"InternalName", u"Packwright"},
            {u"OriginalFileName", u"packwright"},
            {u"ProductName", u"Packwright"},
            {u"ProductVersion", versionText},
        };
        return SerializeVersionItem(VersionInfoTree(record));
    }();
    return blob;
}
