// A PE32 or PE32+ image: headers, section table and resource directory, read by offset.
#include "pe/PeImage.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/FileIo.h"
#include "pe/ByteReader.h"
#include "pe/ByteSource.h"
#include "pe/PeFormat.h"
#include "pe/WindowedSource.h"
#include "text/AsciiText.h"

using text::StrictDecimal;

namespace pe {

namespace {

// Opens a PE image from a path or a byte source, checks its headers and section table, and answers
// reads by RVA. Both Open calls go through ReadHeaders, and `source` is kept only when that
// returns Ok, so ReadResources and ReadRva refuse an image whose headers failed. SectionOfRva
// searches the section list filled there, and RvaToOffset, ReadRva and the resource walk depend on
// it. DirectoryReader descends from the root table to the leaves and puts each leaf into the
// caller's tree, which ReadResources empties if a step fails.
bool IsPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// "/123": a long name, an offset into the COFF string table.
bool LongNameOffset(const std::uint8_t* raw, std::uint32_t& offset)
{
    if (raw[0] != '/') return false;
    std::u16string digits;
    // The field has no terminator when all eight bytes are used, so "/1234567" ends at the size
    // limit and "/4" at its first zero.
    for (std::uint32_t i = 1; i < pe::SectionNameSize && raw[i] != 0; ++i) digits.push_back(raw[i]);
    const std::optional<std::uint32_t> value = StrictDecimal(digits, 0xFFFFFFFFu);
    if (!value) return false;
    offset = *value;
    return true;
}

} // namespace

PeImage::PeImage() = default;
PeImage::~PeImage() = default;

void PeImage::Close()
{
    // Closed explicitly, because others may still share the source built on this InputFile and
    // would otherwise keep the file open.
    if (file) file->Close();
    file.reset();
    source.reset();
    sections.clear();
    directories.clear();
}

std::uint64_t PeImage::FileSize() const { return source ? source->Size() : 0; }

PeDataDirectory PeImage::Directory(int index) const
{
    // A slot beyond the directories the image declares reads as RVA 0 and size 0, which
    // ReadResources takes as no resources.
    if (index < 0 || static_cast<std::size_t>(index) >= directories.size()) return {};
    return directories[static_cast<std::size_t>(index)];
}

FormatStatus PeImage::Open(const std::u16string& path, platform::MaybeCause* cause)
{
    Close();
    auto opened = std::make_shared<platform::InputFile>();
    if (!opened->Open(path)) {
        platform::Tell(cause, opened->Cause());
        return FormatStatus::NotOpened;
    }
    const FormatStatus rc = Open(std::make_shared<FileSource>(opened));
    // Stored only now: the inner Open starts with Close, which would have closed and dropped a
    // `file` set earlier.
    if (rc == FormatStatus::Ok) file = std::move(opened);
    else platform::Tell(cause, opened->Cause());
    return rc;
}

FormatStatus PeImage::Open(std::shared_ptr<const ByteSource> image)
{
    Close();
    if (!image) return FormatStatus::NotOpened;
    const FormatStatus rc = ReadHeaders(*image);
    if (rc == FormatStatus::Ok) source = std::move(image);
    return rc;
}

FormatStatus PeImage::ReadHeaders(const ByteSource& image)
{
    const std::uint64_t fileSize = image.Size();
    // The headers nearly always lie in the first window.
    const WindowedSource windowed(image);
    ByteReader whole(windowed);

    ByteReader dos = whole.Slice(0, pe::DosHeaderSize);
    std::uint8_t mz[2] = {};
    dos.ReadBytes(mz);
    dos.Seek(pe::DosNtHeadersOffset);
    dos.ReadU32(ntOffset);
    // The reads above are checked together here, so `ntOffset` is used only once the whole DOS
    // header was read.
    if (!dos.Ok() || mz[0] != 'M' || mz[1] != 'Z') return FormatStatus::NotAnImage;

    ByteReader nt = whole.Slice(ntOffset, pe::NtFixedSize);
    std::uint8_t signature[4] = {};
    std::uint16_t sectionCount = 0, optionalSize = 0;
    nt.ReadBytes(signature);
    nt.Seek(pe::NtNumberOfSections);
    nt.ReadU16(sectionCount);
    nt.Seek(pe::NtPointerToSymbolTable);
    // NumberOfSymbols at 16 directly follows this field at 12, so the second read needs no Seek.
    nt.ReadU32(pointerToSymbolTable);
    nt.ReadU32(numberOfSymbols);
    nt.Seek(pe::NtSizeOfOptionalHeader);
    nt.ReadU16(optionalSize);
    if (!nt.Ok() || signature[0] != 'P' || signature[1] != 'E' || signature[2] != 0 || signature[3] != 0)
        return FormatStatus::NotAnImage;

    ByteReader optional = whole.Slice(std::size_t(ntOffset) + pe::NtOptionalHeader, optionalSize);
    std::uint16_t magic = 0;
    if (optionalSize < 2 || !optional.ReadU16(magic)) return FormatStatus::NotAnImage;
    if (magic != pe::MagicPe32 && magic != pe::MagicPe32Plus) return FormatStatus::NotAnImage;
    pe32Plus = magic == pe::MagicPe32Plus;
    const std::uint32_t directoryBase = pe::OptDataDirectories(pe32Plus);
    // NumberOfRvaAndSizes is the last field before the directories, so this one test covers every
    // fixed field read below: 96 bytes in PE32, 112 in PE32+.
    if (optionalSize < directoryBase) return FormatStatus::NotAnImage;

    std::uint32_t directoryCount = 0;
    optional.Seek(pe::OptSectionAlignment);
    optional.ReadU32(sectionAlignment);
    optional.ReadU32(fileAlignment);
    optional.Seek(pe::OptSizeOfImage);
    optional.ReadU32(sizeOfImage);
    optional.ReadU32(sizeOfHeaders);
    optional.ReadU32(checkSum);
    optional.Seek(pe::OptNumberOfRvaAndSizes(pe32Plus));
    optional.ReadU32(directoryCount);
    // A zero alignment fails here too, so neither value can later become a zero unit for AlignUp.
    if (!IsPowerOfTwo(fileAlignment) || !IsPowerOfTwo(sectionAlignment) || sectionAlignment < fileAlignment)
        return FormatStatus::BadHeaders;
    // Checked before the resize, so a bad count never sizes the vector. A PE32 header with 16
    // directories needs 96 + 16 * 8 = 224 bytes.
    if (directoryCount > pe::MaxDataDirectories ||
        directoryBase + std::uint64_t(directoryCount) * pe::DataDirectorySize > optionalSize)
        return FormatStatus::BadHeaders;
    directories.resize(directoryCount);
    for (PeDataDirectory& d : directories) {
        optional.ReadU32(d.rva);
        optional.ReadU32(d.size);
    }
    if (!optional.Ok()) return FormatStatus::NotAnImage;

    // The table starts where the declared optional header size ends, not after the last directory:
    // NT headers at 0x80 with a 224-byte optional header put it at 0x80 + 24 + 224 = 0x178.
    sectionTableOffset = ntOffset + pe::NtOptionalHeader + optionalSize;
    ByteReader table = whole.Slice(sectionTableOffset, std::size_t(sectionCount) * pe::SectionHeaderSize);
    if (!table.Ok()) return FormatStatus::BadHeaders;

    // Summed in 64 bits, as both fields are unchecked. A symbol table at 0x1000 with 10 symbols
    // puts the strings at 0x1000 + 180 = 0x10B4, and the name "/4" at 0x10B8.
    const std::uint64_t stringTable =
        std::uint64_t(pointerToSymbolTable) + std::uint64_t(numberOfSymbols) * pe::CoffSymbolSize;
    sections.resize(sectionCount);
    for (PeSection& s : sections) {
        table.ReadBytes(s.rawName);
        table.ReadU32(s.virtualSize);
        table.ReadU32(s.virtualAddress);
        table.ReadU32(s.sizeOfRawData);
        table.ReadU32(s.pointerToRawData);
        table.ReadU32(s.pointerToRelocations);
        table.ReadU32(s.pointerToLinenumbers);
        table.ReadU16(s.numberOfRelocations);
        table.ReadU16(s.numberOfLinenumbers);
        table.ReadU32(s.characteristics);
        if (!table.Ok()) return FormatStatus::BadHeaders;
        std::size_t length = 0;
        while (length < pe::SectionNameSize && s.rawName[length] != 0) ++length;
        // The raw name is set first and stays, for instance as "/4", whenever the long name cannot
        // be resolved.
        s.name.assign(reinterpret_cast<const char*>(s.rawName), length);

        std::uint32_t longOffset = 0;
        if (pointerToSymbolTable != 0 && LongNameOffset(s.rawName, longOffset) && stringTable + longOffset < fileSize) {
            std::uint8_t longName[256];
            const std::uint64_t at = stringTable + longOffset;
            // Near the end of the file fewer than 256 bytes remain, and asking for more would lose
            // a name that is there.
            const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof longName, fileSize - at));
            // Reads from `image` directly, since the string table can lie far from the headers
            // that `windowed` serves.
            ByteReader text(image, at, available);
            if (text.ReadBytes(std::span<std::uint8_t>(longName, available))) {
                std::size_t n = 0;
                while (n < available && longName[n] != 0) ++n;
                // Without a terminator in the bytes read the name would be cut short, so the raw
                // one is kept.
                if (n < available) s.name.assign(reinterpret_cast<const char*>(longName), n);
            }
        }
        // In 32 bits, pointer 0xFFFFFF00 plus size 0x200 would wrap to 0x100 and pass.
        if (s.HasRawData() && std::uint64_t(s.pointerToRawData) + s.sizeOfRawData > fileSize) return FormatStatus::BadHeaders;
        if (std::uint64_t(s.virtualAddress) + s.MappedSize() > 0xFFFFFFFFu) return FormatStatus::BadHeaders;
    }
    // The loader refuses sections that overlap in memory. Here an RVA in two sections would be read
    // from one of them while the rewrite replaces the other.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    // Spans are half-open, so a section ending at 0x2000 and one starting there do not overlap.
    // Sections that map nothing cannot overlap and are left out.
    for (const PeSection& s : sections)
        if (s.MappedSize() != 0) spans.emplace_back(s.virtualAddress, std::uint64_t(s.virtualAddress) + s.MappedSize());
    // Once sorted by start, any overlap shows up between some pair of neighbours, so one pass is
    // enough.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second) return FormatStatus::BadHeaders;
    return FormatStatus::Ok;
}

// A range must fit in one section's backed bytes, the smaller of raw and mapped size: raw 0x400
// with VirtualSize 0x234 backs 0x234, so file padding does not count.
int PeImage::SectionOfRva(std::uint32_t rva, std::uint32_t length) const
{
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const PeSection& s = sections[i];
        // Only bytes backed by the file: the mapped part beyond SizeOfRawData reads as zeros.
        const std::uint32_t backed = std::min(s.sizeOfRawData, s.MappedSize());
        if (!s.HasRawData() || rva < s.virtualAddress) continue;
        const std::uint64_t into = rva - s.virtualAddress;
        // With 0x200 bytes backed, an offset of 0x1F0 allows length 0x10 but not 0x11. The 64-bit
        // sum keeps a huge length from wrapping.
        if (into + length <= backed) return static_cast<int>(i);
    }
    return -1;
}

bool PeImage::RvaToOffset(std::uint32_t rva, std::uint32_t length, std::uint64_t& offset) const
{
    const int index = SectionOfRva(rva, length);
    if (index < 0) return false;
    const PeSection& s = sections[static_cast<std::size_t>(index)];
    // For a section at RVA 0x2000 with raw data at 0x400, RVA 0x2010 gives 0x410.
    offset = std::uint64_t(s.pointerToRawData) + (rva - s.virtualAddress);
    return true;
}

bool PeImage::ReadRva(std::uint32_t rva, void* buffer, std::uint32_t length) const
{
    // `buffer` must have room for `length` bytes. A range that runs past the section's backed
    // bytes fails whole rather than being filled with zeros.
    std::uint64_t offset = 0;
    return source && RvaToOffset(rva, length, offset) &&
           source->ReadAt(offset, std::span<std::uint8_t>(static_cast<std::uint8_t*>(buffer), length));
}

namespace {

// Walks the three levels of the resource directory. Each table is read once: a table reached twice
// is a cycle or a shared subtree, which no linker writes, so it is refused rather than followed.
class DirectoryReader {
public:
    // Dereferences the image's source, so the image must be open, and it and `tree` must outlive
    // the reader.
    DirectoryReader(const PeImage& image, std::uint32_t rootRva, ResourceTree& tree)
        : image(image), source(*image.Source()), rootRva(rootRva), tree(tree) {}

    // Levels 0, 1 and 2 hold types, names and languages. `type` is null at level 0 and `name`
    // until level 2; they point at keys in the callers' loops, which live until the recursion
    // returns.
    FormatStatus ReadTable(std::uint32_t offset, int level, const ResourceKey* type, const ResourceKey* name)
    {
        if (!visited.insert(offset).second) return FormatStatus::BadResources;
        ByteReader header = At(offset, pe::ResourceTableSize);
        std::uint16_t named = 0, ids = 0;
        header.Seek(pe::ResourceTableNamedCount);
        header.ReadU16(named);
        header.ReadU16(ids);
        if (!header.Ok()) return FormatStatus::BadResources;
        // Two 16-bit counts give at most 131070 entries, so the byte length below fits in 32 bits.
        const std::uint32_t count = std::uint32_t(named) + ids;
        ByteReader entries = At(offset + pe::ResourceTableSize, count * pe::ResourceEntrySize);
        // An empty table may end exactly where the section's bytes do; it has no entries to read,
        // so a failed reader does not matter.
        if (count != 0 && !entries.Ok()) return FormatStatus::BadResources;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t nameField = 0, target = 0;
            entries.ReadU32(nameField);
            entries.ReadU32(target);
            ResourceKey key;
            if (nameField & pe::ResourceHighBit) {
                // A language must be a numeric id, so a named entry at level 2 is refused.
                if (level == 2 || !ReadName(nameField & pe::ResourceOffsetMask, key)) return FormatStatus::BadResources;
            } else {
                key.id = static_cast<std::uint16_t>(nameField);
            }
            const bool isTable = (target & pe::ResourceHighBit) != 0;
            // The first two levels must lead to tables and the third to a leaf, which also limits
            // the recursion to three calls.
            if (isTable != (level < 2)) return FormatStatus::BadResources;
            FormatStatus rc = FormatStatus::Ok;
            if (level == 0) rc = ReadTable(target & pe::ResourceOffsetMask, 1, &key, nullptr);
            else if (level == 1) rc = ReadTable(target & pe::ResourceOffsetMask, 2, type, &key);
            else rc = ReadLeaf(target, *type, *name, key.id);
            if (rc != FormatStatus::Ok) return rc;
        }
        return FormatStatus::Ok;
    }

private:
    // A reader over [offset, offset + length) of the directory, which must lie in what one section
    // backs in the file; a failed reader otherwise.
    ByteReader At(std::uint32_t offset, std::uint32_t length) const
    {
        std::uint64_t at = 0;
        // Tested in 64 bits before adding, as a root at 0xFFFFF000 plus offset 0x2000 would wrap
        // to a low RVA.
        if (std::uint64_t(rootRva) + offset > 0xFFFFFFFFu || !image.RvaToOffset(rootRva + offset, length, at))
            return ByteReader::Failed();
        return ByteReader(source, at, length);
    }

    bool ReadName(std::uint32_t offset, ResourceKey& key)
    {
        std::uint16_t units = 0;
        if (!At(offset, 2).ReadU16(units)) return false;
        key.isName = true;
        // The name is a 16-bit count followed by that many units. A count of 0 is accepted as an
        // empty name without looking at the bytes after it.
        return units == 0 || At(offset + 2, std::uint32_t(units) * 2).ReadUtf16(units, key.name);
    }

    FormatStatus ReadLeaf(std::uint32_t offset, const ResourceKey& type, const ResourceKey& name, std::uint16_t language)
    {
        ByteReader entry = At(offset, pe::ResourceDataEntrySize);
        std::uint32_t dataRva = 0, size = 0, codePage = 0;
        entry.ReadU32(dataRva);
        entry.ReadU32(size);
        entry.ReadU32(codePage);
        if (!entry.Ok()) return FormatStatus::BadResources;
        std::uint64_t fileOffset = 0;
        // The data's address is an RVA of the image, not an offset from the directory as for
        // tables and names, so it bypasses At. Empty data need no valid address and keep file
        // offset 0.
        if (size != 0 && !image.RvaToOffset(dataRva, size, fileOffset)) return FormatStatus::BadResources;
        // Given the image's own source, not the windowed one, which ends with this reader.
        tree.Put(type, name, language, ResourceData::FromSource(image.Source(), fileOffset, size, codePage));
        return FormatStatus::Ok;
    }

    const PeImage& image;
    // The tables, names and leaf entries lie close together.
    const WindowedSource source;
    std::uint32_t rootRva;
    ResourceTree& tree;
    // Offsets of tables only, so entries may share a name or a leaf.
    std::set<std::uint32_t> visited;
};

} // namespace

FormatStatus PeImage::ReadResources(ResourceTree& tree) const
{
    // Cleared before the first check, so the caller's old entries are gone even when the image is
    // not open.
    tree.Clear();
    if (!source) return FormatStatus::NotOpened;
    const PeDataDirectory resources = Directory(pe::DirectoryResource);
    if (resources.rva == 0) return FormatStatus::Ok;
    DirectoryReader reader(*this, resources.rva, tree);
    const FormatStatus rc = reader.ReadTable(0, 0, nullptr, nullptr);
    // Leaves read before the failure are dropped, so a partial tree is not mistaken for the whole.
    if (rc != FormatStatus::Ok) tree.Clear();
    return rc;
}

} // namespace pe
