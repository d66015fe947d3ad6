// A PE32 or PE32+ file: headers, section table and resource directory, read by offset.
#include "pe/PeImage.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/FileIo.h"
#include "pe/ByteReader.h"

namespace {

constexpr std::uint32_t DosHeaderSize = 64;
constexpr std::uint64_t HeadSize = 4096;
constexpr std::uint32_t SectionHeaderSize = 40;
constexpr std::uint32_t SymbolSize = 18;
constexpr std::uint16_t MagicPe32 = 0x10b;
constexpr std::uint16_t MagicPe32Plus = 0x20b;

bool IsPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// "/123": a long name, an offset into the COFF string table.
bool LongNameOffset(const std::uint8_t* raw, std::uint32_t& offset)
{
    if (raw[0] != '/') return false;
    std::uint64_t value = 0;
    int digits = 0;
    for (int i = 1; i < 8 && raw[i] != 0; ++i) {
        if (raw[i] < '0' || raw[i] > '9') return false;
        value = value * 10 + (raw[i] - '0');
        ++digits;
    }
    if (digits == 0 || value > 0xFFFFFFFFu) return false;
    offset = static_cast<std::uint32_t>(value);
    return true;
}

} // namespace

PeImage::PeImage() = default;
PeImage::~PeImage() = default;

void PeImage::Close()
{
    if (file) file->Close();
    file.reset();
    sections.clear();
    directories.clear();
}

std::uint64_t PeImage::FileSize() const { return file ? file->Size() : 0; }

PeDataDirectory PeImage::Directory(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= directories.size()) return {};
    return directories[static_cast<std::size_t>(index)];
}

int PeImage::Open(const std::u16string& path)
{
    Close();
    auto opened = std::make_shared<platform::InputFile>();
    if (!opened->Open(path)) return PeNotOpened;
    const std::uint64_t fileSize = opened->Size();
    // The headers nearly always lie in the first page: one read serves them all.
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, HeadSize)));
    if (!opened->ReadAt(0, head.data(), head.size())) head.clear();
    const auto read = [&](std::uint64_t offset, void* buffer, std::size_t length) {
        if (offset <= head.size() && length <= head.size() - offset) {
            std::copy_n(head.data() + offset, length, static_cast<std::uint8_t*>(buffer));
            return true;
        }
        return opened->ReadAt(offset, buffer, length);
    };

    std::uint8_t dos[DosHeaderSize];
    if (fileSize < DosHeaderSize || !read(0, dos, sizeof dos)) return PeNotAnImage;
    if (dos[0] != 'M' || dos[1] != 'Z') return PeNotAnImage;
    ntOffset = LoadU32(dos + 0x3c);
    std::uint8_t nt[24];
    if (std::uint64_t(ntOffset) + sizeof nt > fileSize || !read(ntOffset, nt, sizeof nt))
        return PeNotAnImage;
    if (nt[0] != 'P' || nt[1] != 'E' || nt[2] != 0 || nt[3] != 0) return PeNotAnImage;

    const std::uint16_t sectionCount = LoadU16(nt + 6);
    pointerToSymbolTable = LoadU32(nt + 12);
    numberOfSymbols = LoadU32(nt + 16);
    const std::uint16_t optionalSize = LoadU16(nt + 20);

    std::vector<std::uint8_t> optional(optionalSize);
    if (optionalSize < 2 || std::uint64_t(ntOffset) + 24 + optionalSize > fileSize ||
        !read(ntOffset + 24u, optional.data(), optional.size()))
        return PeNotAnImage;
    const std::uint16_t magic = LoadU16(optional.data());
    if (magic != MagicPe32 && magic != MagicPe32Plus) return PeNotAnImage;
    pe32Plus = magic == MagicPe32Plus;
    const std::uint32_t directoryBase = pe32Plus ? 112 : 96;
    if (optionalSize < directoryBase) return PeNotAnImage;

    sectionAlignment = LoadU32(optional.data() + 32);
    fileAlignment = LoadU32(optional.data() + 36);
    sizeOfImage = LoadU32(optional.data() + 56);
    sizeOfHeaders = LoadU32(optional.data() + 60);
    checkSum = LoadU32(optional.data() + 64);
    const std::uint32_t directoryCount = LoadU32(optional.data() + directoryBase - 4);
    if (!IsPowerOfTwo(fileAlignment) || !IsPowerOfTwo(sectionAlignment) || sectionAlignment < fileAlignment)
        return PeBadHeaders;
    if (directoryCount > 16 || directoryBase + std::uint64_t(directoryCount) * 8 > optionalSize) return PeBadHeaders;
    directories.resize(directoryCount);
    for (std::uint32_t i = 0; i < directoryCount; ++i) {
        directories[i].rva = LoadU32(optional.data() + directoryBase + 8 * i);
        directories[i].size = LoadU32(optional.data() + directoryBase + 8 * i + 4);
    }

    sectionTableOffset = ntOffset + 24u + optionalSize;
    const std::uint64_t tableEnd = std::uint64_t(sectionTableOffset) + std::uint64_t(sectionCount) * SectionHeaderSize;
    if (tableEnd > fileSize) return PeBadHeaders;
    std::vector<std::uint8_t> table(static_cast<std::size_t>(tableEnd - sectionTableOffset));
    if (!read(sectionTableOffset, table.data(), table.size())) return PeBadHeaders;

    const std::uint64_t stringTable = std::uint64_t(pointerToSymbolTable) + std::uint64_t(numberOfSymbols) * SymbolSize;
    sections.resize(sectionCount);
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        const std::uint8_t* h = table.data() + std::size_t(i) * SectionHeaderSize;
        PeSection& s = sections[i];
        std::copy(h, h + 8, s.rawName);
        s.virtualSize = LoadU32(h + 8);
        s.virtualAddress = LoadU32(h + 12);
        s.sizeOfRawData = LoadU32(h + 16);
        s.pointerToRawData = LoadU32(h + 20);
        s.pointerToRelocations = LoadU32(h + 24);
        s.pointerToLinenumbers = LoadU32(h + 28);
        s.numberOfRelocations = LoadU16(h + 32);
        s.numberOfLinenumbers = LoadU16(h + 34);
        s.characteristics = LoadU32(h + 36);
        std::size_t length = 0;
        while (length < 8 && h[length] != 0) ++length;
        s.name.assign(reinterpret_cast<const char*>(h), length);

        std::uint32_t longOffset = 0;
        if (pointerToSymbolTable != 0 && LongNameOffset(h, longOffset) && stringTable + longOffset < fileSize) {
            char longName[256];
            const std::uint64_t at = stringTable + longOffset;
            const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof longName, fileSize - at));
            if (opened->ReadAt(at, longName, available)) {
                std::size_t n = 0;
                while (n < available && longName[n] != 0) ++n;
                if (n < available) s.name.assign(longName, n);
            }
        }
        if (s.HasRawData() && std::uint64_t(s.pointerToRawData) + s.sizeOfRawData > fileSize) return PeBadHeaders;
        if (std::uint64_t(s.virtualAddress) + s.MappedSize() > 0xFFFFFFFFu) return PeBadHeaders;
    }
    // The loader refuses sections that overlap in memory. Here an RVA in two sections would be read
    // from one of them while the rewrite replaces the other.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (const PeSection& s : sections)
        if (s.MappedSize() != 0) spans.emplace_back(s.virtualAddress, std::uint64_t(s.virtualAddress) + s.MappedSize());
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second) return PeBadHeaders;
    file = std::move(opened);
    return PeOk;
}

int PeImage::SectionOfRva(std::uint32_t rva, std::uint32_t length) const
{
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const PeSection& s = sections[i];
        // Only bytes backed by the file: the mapped part beyond SizeOfRawData reads as zeros.
        const std::uint32_t backed = std::min(s.sizeOfRawData, s.MappedSize());
        if (!s.HasRawData() || rva < s.virtualAddress) continue;
        const std::uint64_t into = rva - s.virtualAddress;
        if (into + length <= backed) return static_cast<int>(i);
    }
    return -1;
}

bool PeImage::RvaToOffset(std::uint32_t rva, std::uint32_t length, std::uint64_t& offset) const
{
    const int index = SectionOfRva(rva, length);
    if (index < 0) return false;
    const PeSection& s = sections[static_cast<std::size_t>(index)];
    offset = std::uint64_t(s.pointerToRawData) + (rva - s.virtualAddress);
    return true;
}

bool PeImage::ReadRva(std::uint32_t rva, void* buffer, std::uint32_t length) const
{
    std::uint64_t offset = 0;
    return file && RvaToOffset(rva, length, offset) && file->ReadAt(offset, buffer, length);
}

namespace {

// Walks the three levels of the resource directory. Each table is read once: a table reached twice
// is a cycle or a shared subtree, which no linker writes, so it is refused rather than followed.
class DirectoryReader {
public:
    DirectoryReader(const PeImage& image, std::uint32_t rootRva, ResourceTree& tree)
        : image(image), rootRva(rootRva), tree(tree) {}

    int ReadTable(std::uint32_t offset, int level, const ResourceKey* type, const ResourceKey* name)
    {
        if (!visited.insert(offset).second) return PeBadResources;
        std::uint8_t header[16];
        if (!Read(offset, header, sizeof header)) return PeBadResources;
        const std::uint32_t count = std::uint32_t(LoadU16(header + 12)) + LoadU16(header + 14);
        std::vector<std::uint8_t> entries(std::size_t(count) * 8);
        if (count != 0 && !Read(offset + 16, entries.data(), static_cast<std::uint32_t>(entries.size())))
            return PeBadResources;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t nameField = LoadU32(entries.data() + 8 * i);
            const std::uint32_t target = LoadU32(entries.data() + 8 * i + 4);
            ResourceKey key;
            if (nameField & 0x80000000u) {
                if (level == 2 || !ReadName(nameField & 0x7FFFFFFFu, key)) return PeBadResources;
            } else {
                key.id = static_cast<std::uint16_t>(nameField);
            }
            const bool isTable = (target & 0x80000000u) != 0;
            if (isTable != (level < 2)) return PeBadResources;
            int rc = PeOk;
            if (level == 0) rc = ReadTable(target & 0x7FFFFFFFu, 1, &key, nullptr);
            else if (level == 1) rc = ReadTable(target & 0x7FFFFFFFu, 2, type, &key);
            else rc = ReadLeaf(target, *type, *name, key.id);
            if (rc != PeOk) return rc;
        }
        return PeOk;
    }

private:
    // The tables, names and leaf entries lie close together, so they are read through a window of
    // the section rather than one small read each.
    bool Read(std::uint32_t offset, void* buffer, std::uint32_t length)
    {
        if (std::uint64_t(rootRva) + offset > 0xFFFFFFFFu) return false;
        const std::uint32_t rva = rootRva + offset;
        if (rva < windowRva || std::uint64_t(rva) + length > std::uint64_t(windowRva) + window.size()) {
            if (!Fill(rva, length)) return image.ReadRva(rva, buffer, length);
        }
        std::copy_n(window.data() + (rva - windowRva), length, static_cast<std::uint8_t*>(buffer));
        return true;
    }

    // Loads up to WindowSize bytes from `rva`, never past what its section backs in the file.
    bool Fill(std::uint32_t rva, std::uint32_t length)
    {
        const int index = image.SectionOfRva(rva, length);
        if (index < 0) return false;
        const PeSection& s = image.Sections()[static_cast<std::size_t>(index)];
        const std::uint32_t backed = std::min(s.sizeOfRawData, s.MappedSize());
        const std::uint32_t available = s.virtualAddress + backed - rva;
        const std::uint32_t size = std::max(length, std::min(available, WindowSize));
        window.resize(size);
        windowRva = rva;
        if (image.ReadRva(rva, window.data(), size)) return true;
        window.clear();
        return false;
    }

    bool ReadName(std::uint32_t offset, ResourceKey& key)
    {
        std::uint8_t lengthBytes[2];
        if (!Read(offset, lengthBytes, 2)) return false;
        const std::uint16_t units = LoadU16(lengthBytes);
        std::vector<std::uint8_t> text(std::size_t(units) * 2);
        if (units != 0 && !Read(offset + 2, text.data(), static_cast<std::uint32_t>(text.size()))) return false;
        key.isName = true;
        ByteReader reader(text.data(), text.size());
        return reader.ReadUtf16(units, key.name);
    }

    int ReadLeaf(std::uint32_t offset, const ResourceKey& type, const ResourceKey& name, std::uint16_t language)
    {
        std::uint8_t entry[16];
        if (!Read(offset, entry, sizeof entry)) return PeBadResources;
        const std::uint32_t dataRva = LoadU32(entry);
        const std::uint32_t size = LoadU32(entry + 4);
        const std::uint32_t codePage = LoadU32(entry + 8);
        std::uint64_t fileOffset = 0;
        if (size != 0 && !image.RvaToOffset(dataRva, size, fileOffset)) return PeBadResources;
        tree.Put(type, name, language, ResourceData::FromFile(image.File(), fileOffset, size, codePage));
        return PeOk;
    }

    const PeImage& image;
    std::uint32_t rootRva;
    ResourceTree& tree;
    std::set<std::uint32_t> visited;
    static constexpr std::uint32_t WindowSize = 64u << 10;
    std::vector<std::uint8_t> window;
    std::uint32_t windowRva = 0;
};

} // namespace

int PeImage::ReadResources(ResourceTree& tree) const
{
    tree.Clear();
    if (!file) return PeNotOpened;
    const PeDataDirectory resources = Directory(PeDirectoryResource);
    if (resources.rva == 0) return PeOk;
    DirectoryReader reader(*this, resources.rva, tree);
    const int rc = reader.ReadTable(0, 0, nullptr, nullptr);
    if (rc != PeOk) tree.Clear();
    return rc;
}
