// The layout of a new resource section: its directory bytes and where each data blob goes.
#include "pe/RsrcLayout.h"

#include "pe/ByteWriter.h"
#include "pe/PeFormat.h"

namespace {

// Turns a resource tree into directory bytes and a list of blob positions, without copying blob
// data. A first pass sums the sizes of tables, data entries and strings, so the start of every
// region is known before a byte is written. A second pass writes the regions front to back with
// running offsets. Both passes must walk the tree in the same order, as offsets and contents are
// matched by position.
std::uint64_t TableSize(std::size_t entries) { return pe::ResourceTableSize + std::uint64_t(pe::ResourceEntrySize) * entries; }

bool IsNamed(const ResourceKey& key) { return key.isName; }
bool IsNamed(std::uint16_t) { return false; }

// Language keys are plain numbers, so their tables count 0 named entries. The 16 bytes written
// here must agree with TableSize.
template <class Map> void PutTableHeader(ByteWriter& out, const Map& entries)
{
    std::uint16_t named = 0;
    for (const auto& entry : entries)
        if (IsNamed(entry.first)) ++named;
    out.PutU32(0);   // Characteristics
    out.PutU32(0);   // TimeDateStamp
    out.PutU16(0);   // MajorVersion
    out.PutU16(0);   // MinorVersion
    out.PutU16(named);
    out.PutU16(static_cast<std::uint16_t>(entries.size() - named));
}

} // namespace

bool BuildRsrcLayout(const ResourceTree& tree, std::uint32_t sectionRva, RsrcLayout& layout)
{
    layout = RsrcLayout();
    const ResourceTree::Types& types = tree.AllTypes();

    // Measure.
    std::uint64_t nameTablesStart = TableSize(types.size());
    std::uint64_t languageTablesStart = nameTablesStart;
    std::size_t leaves = 0;
    std::uint64_t stringBytes = 0;
    bool namesFit = true;
    for (const auto& [type, names] : types) {
        if (type.name.size() > 0xFFFF) namesFit = false;
        languageTablesStart += TableSize(names.size());
        if (type.isName) stringBytes += 2 + 2 * std::uint64_t(type.name.size());
        for (const auto& [name, languages] : names) {
            leaves += languages.size();
            if (name.name.size() > 0xFFFF) namesFit = false;
            if (name.isName) stringBytes += 2 + 2 * std::uint64_t(name.name.size());
        }
    }
    std::uint64_t dataEntriesStart = languageTablesStart;
    for (const auto& [type, names] : types)
        for (const auto& [name, languages] : names) dataEntriesStart += TableSize(languages.size());
    const std::uint64_t stringsStart = dataEntriesStart + std::uint64_t(pe::ResourceDataEntrySize) * leaves;
    // With one type, name and language, all by number, the tables take 3 * 24 = 72 bytes and the
    // data entry ends at 88, which is the directory size.
    const std::uint64_t directorySize = pe::AlignUp(stringsStart + stringBytes, 8);

    std::uint64_t end = directorySize;
    layout.blobs.reserve(leaves);
    // The blobs point into the tree, which must outlive the layout unchanged. After a 5-byte blob
    // at 88, ending at 93, the next starts at 96; the last gets no padding.
    tree.ForEach([&](const ResourceKey&, const ResourceKey&, std::uint16_t, const ResourceData& data) {
        const std::uint64_t at = pe::AlignUp(end, 8);
        layout.blobs.push_back({&data, static_cast<std::uint32_t>(at)});
        end = at + data.Size();
    });
    // Blob offsets narrowed above may have wrapped in an oversized section, but are discarded
    // here. The directory stays below 2 GiB because the high bit of its offsets is a flag.
    if (!namesFit || end > 0xFFFFFFFFu || std::uint64_t(sectionRva) + end > 0xFFFFFFFFu || directorySize > 0x7FFFFFFFu) {
        layout = RsrcLayout();
        return false;
    }
    layout.size = static_cast<std::uint32_t>(end);

    // Fill, with every offset known.
    ByteWriter out;
    std::uint64_t nextString = stringsStart;
    // Hands out string offsets in call order, types first and then names, so putName must write
    // the strings in that order.
    auto nameField = [&](const ResourceKey& key) {
        if (!key.isName) return std::uint32_t(key.id);
        const auto at = static_cast<std::uint32_t>(nextString);
        nextString += 2 + 2 * std::uint64_t(key.name.size());
        return at | pe::ResourceHighBit;
    };

    PutTableHeader(out, types);
    // Runs on from the name tables into the language tables without a reset, as these follow
    // directly.
    std::uint64_t nextTable = nameTablesStart;
    for (const auto& [type, names] : types) {
        out.PutU32(nameField(type));
        out.PutU32(static_cast<std::uint32_t>(nextTable) | pe::ResourceHighBit);
        nextTable += TableSize(names.size());
    }
    for (const auto& [type, names] : types) {
        PutTableHeader(out, names);
        for (const auto& [name, languages] : names) {
            out.PutU32(nameField(name));
            out.PutU32(static_cast<std::uint32_t>(nextTable) | pe::ResourceHighBit);
            nextTable += TableSize(languages.size());
        }
    }
    std::uint64_t nextEntry = dataEntriesStart;
    for (const auto& [type, names] : types)
        for (const auto& [name, languages] : names) {
            PutTableHeader(out, languages);
            for (const auto& [language, data] : languages) {
                out.PutU32(language);
                out.PutU32(static_cast<std::uint32_t>(nextEntry));   // a leaf: high bit clear
                nextEntry += pe::ResourceDataEntrySize;
            }
        }
    std::size_t blob = 0;
    // Blobs are matched to entries by position, so ForEach must visit the leaves in the order of
    // the nested loops above.
    tree.ForEach([&](const ResourceKey&, const ResourceKey&, std::uint16_t, const ResourceData& data) {
        out.PutU32(sectionRva + layout.blobs[blob++].offset);   // DataRVA: an RVA, not an offset
        out.PutU32(data.Size());
        out.PutU32(data.codePage);
        out.PutU32(0);
    });
    auto putName = [&](const ResourceKey& key) {
        if (!key.isName) return;
        out.PutU16(static_cast<std::uint16_t>(key.name.size()));
        out.PutUtf16(key.name);
    };
    for (const auto& [type, names] : types) putName(type);
    for (const auto& [type, names] : types)
        for (const auto& [name, languages] : names) putName(name);
    out.PadTo(8);
    layout.directory = out.Take();
    // A mismatch means the measured offsets do not fit the bytes written.
    return layout.directory.size() == directorySize;
}
