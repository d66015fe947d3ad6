// Builds small PE32 / PE32+ images for tests, from a table of sections.
#include "support/PeBuilder.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "pe/RsrcLayout.h"

namespace testpe {

namespace {

// Lays out PE images from an Image description and, separately, checks finished bytes against the
// rules such a layout keeps. Build takes the section addresses from SectionRva, fills the headers,
// appends raw data, symbols, overlay and certificate in file order, and computes the checksum
// last. WithResources adds a resource section, whose address must be known before ResourceSection
// can create its data. CheckImage works from the bytes alone, without the Image, and hands the
// resource tables to Walk; both add their findings to one list of texts, which stays empty when no
// rule is broken.
std::uint32_t Align(std::uint64_t value, std::uint32_t unit)
{
    // The sum is formed in 64 bits, so a value near 4 GB does not wrap before the division. With
    // unit 0x200, 0x201 becomes 0x400 and 0x200 stays; the unit must not be 0.
    return static_cast<std::uint32_t>((value + unit - 1) / unit * unit);
}

// Stores the low 16 bits, low byte first. A field past the end grows the buffer with zeros.
void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

constexpr std::uint32_t NtOffset = 0x80;

// A virtualSize of 0 stands for the length of the data; any other value wins, even one smaller
// than the data.
std::uint32_t VirtualSpan(const Section& s)
{
    return s.virtualSize != 0 ? s.virtualSize : static_cast<std::uint32_t>(s.data.size());
}

} // namespace

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string ToString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes Text(const std::string& text) { return ToBytes(text); }

// Adds up the sections before the index and does not look at the indexed one. With headers of
// 0x400 and an alignment of 0x1000, a first section of 0x300 bytes lies at 0x1000 and the second
// at 0x2000. An empty section counts as one byte, so that no two sections share an address.
std::uint32_t SectionRva(const Image& image, int index)
{
    std::uint32_t rva = Align(image.sizeOfHeaders, image.sectionAlignment);
    for (int i = 0; i < index; ++i) rva = Align(rva + std::max<std::uint32_t>(VirtualSpan(image.sections[i]), 1), image.sectionAlignment);
    return rva;
}

// Sections without raw data take no room in the file. For such a section this still gives the
// running position, whereas Build writes a pointer of 0 in its header.
std::uint32_t SectionPointer(const Image& image, int index)
{
    std::uint32_t raw = Align(image.sizeOfHeaders, image.fileAlignment);
    for (int i = 0; i < index; ++i)
        if (image.sections[i].rawData) raw += Align(image.sections[i].data.size(), image.fileAlignment);
    return raw;
}

// The sizeOfHeaders given must cover the section table, because the signature and the section
// names are stored by plain index, which does not grow the buffer.
Bytes Build(const Image& image)
{
    Bytes out(image.sizeOfHeaders, 0);
    out[0] = 'M';
    out[1] = 'Z';
    Put32(out, 0x3c, NtOffset);
    out[NtOffset] = 'P';
    out[NtOffset + 1] = 'E';
    // The 16 data directories take 128 bytes, after 96 bytes of other fields in PE32 and 112 in
    // PE32+.
    const std::uint32_t optionalSize = image.pe32Plus ? 240 : 224;
    // The signature takes 4 bytes and the file header 20.
    const std::uint32_t optional = NtOffset + 24;
    const std::uint32_t table = optional + optionalSize;

    // String table for long section names.
    Bytes strings(4, 0);
    std::vector<std::string> rawNames;
    for (const Section& s : image.sections) {
        if (s.name.size() <= 8) {
            rawNames.push_back(s.name);
            continue;
        }
        // A section header has room for 8 bytes of name, so a longer one is replaced by its offset
        // in the string table. Offsets count the leading 4-byte size field: a first long name of
        // 11 characters becomes "/4" and the next one "/16".
        rawNames.push_back("/" + std::to_string(strings.size()));
        strings.insert(strings.end(), s.name.begin(), s.name.end());
        strings.push_back(0);
    }
    Put32(strings, 0, static_cast<std::uint32_t>(strings.size()));
    // The string table is found only through the end of the symbol table, so one long name is
    // enough to need a symbol table position, even with no symbols.
    const bool symbols = image.symbolCount > 0 || strings.size() > 4;

    std::uint32_t raw = Align(image.sizeOfHeaders, image.fileAlignment);
    std::uint32_t initialized = 0, code = 0;
    std::vector<std::uint32_t> pointers, rvas;
    for (std::size_t i = 0; i < image.sections.size(); ++i) {
        const Section& s = image.sections[i];
        rvas.push_back(SectionRva(image, int(i)));
        const std::uint32_t rawSize = s.rawData ? Align(s.data.size(), image.fileAlignment) : 0;
        pointers.push_back(rawSize ? raw : 0);
        raw += rawSize;
        // 0x40 marks initialized data and 0x20 code; a section with both flags counts in both
        // sums.
        if (s.characteristics & 0x40) initialized += rawSize;
        if (s.characteristics & 0x20) code += rawSize;
    }
    std::uint32_t imageEnd = Align(image.sizeOfHeaders, image.sectionAlignment);
    if (!image.sections.empty())
        imageEnd = Align(rvas.back() + std::max<std::uint32_t>(VirtualSpan(image.sections.back()), 1), image.sectionAlignment);

    Put16(out, NtOffset + 4, image.pe32Plus ? 0x8664 : 0x14c);
    Put16(out, NtOffset + 6, static_cast<std::uint32_t>(image.sections.size()));
    Put16(out, NtOffset + 20, optionalSize);
    Put16(out, NtOffset + 22, image.pe32Plus ? 0x22 : 0x102);
    Put16(out, optional, image.pe32Plus ? 0x20b : 0x10b);
    Put32(out, optional + 4, code);
    Put32(out, optional + 8, initialized);
    // PE32+ has no BaseOfData field, so its 8-byte ImageBase starts 4 bytes earlier; the upper
    // half stays 0.
    if (image.pe32Plus) {
        Put32(out, optional + 24, 0x40000000);   // ImageBase (low half)
    } else {
        Put32(out, optional + 28, 0x400000);
    }
    Put32(out, optional + 32, image.sectionAlignment);
    Put32(out, optional + 36, image.fileAlignment);
    Put16(out, optional + 40, 4);   // OS version
    Put16(out, optional + 48, 4);   // subsystem version
    Put32(out, optional + 56, imageEnd);
    Put32(out, optional + 60, image.sizeOfHeaders);
    Put16(out, optional + 68, 3);   // console
    // The stack and heap sizes before this point are 8 bytes wide in PE32+ and 4 in PE32, which
    // moves the directories by 16. The count of directories sits just before them.
    const std::uint32_t directoryBase = optional + (image.pe32Plus ? 112 : 96);
    Put32(out, directoryBase - 4, 16);
    for (const auto& [index, ref] : image.directories) {
        // A directory that names a section the image does not have makes at() throw.
        Put32(out, directoryBase + 8 * index, rvas.at(std::size_t(ref.section)) + ref.offset);
        Put32(out, directoryBase + 8 * index + 4, ref.size);
    }
    for (std::size_t i = 0; i < image.sections.size(); ++i) {
        const Section& s = image.sections[i];
        const std::uint32_t h = table + 40 * std::uint32_t(i);
        for (std::size_t c = 0; c < rawNames[i].size() && c < 8; ++c) out[h + c] = std::uint8_t(rawNames[i][c]);
        Put32(out, h + 8, VirtualSpan(s));
        Put32(out, h + 12, rvas[i]);
        Put32(out, h + 16, s.rawData ? Align(s.data.size(), image.fileAlignment) : 0);
        Put32(out, h + 20, pointers[i]);
        Put32(out, h + 36, s.characteristics);
    }
    // Raw data starts at the aligned end of the headers, the same position from which the pointers
    // above were counted.
    out.resize(Align(image.sizeOfHeaders, image.fileAlignment), 0);
    for (std::size_t i = 0; i < image.sections.size(); ++i) {
        const Section& s = image.sections[i];
        if (!s.rawData || s.data.empty()) continue;
        out.insert(out.end(), s.data.begin(), s.data.end());
        const bool last = i + 1 == image.sections.size();
        // Without padding the header still gives the rounded size: 0x300 bytes at an alignment of
        // 0x200 are announced as 0x400.
        if (!last || image.padLastSection) out.resize(Align(out.size(), image.fileAlignment), 0);
    }
    if (symbols) {
        Put32(out, NtOffset + 12, static_cast<std::uint32_t>(out.size()));
        Put32(out, NtOffset + 16, image.symbolCount);
        // Symbol records are 18 bytes each, and the string table must follow the last one
        // directly, as its position is worked out from the symbol count.
        for (std::uint32_t i = 0; i < image.symbolCount; ++i) {
            Bytes symbol(18, 0);
            symbol[0] = 's';
            symbol[1] = std::uint8_t('0' + i % 10);
            out.insert(out.end(), symbol.begin(), symbol.end());
        }
        out.insert(out.end(), strings.begin(), strings.end());
    }
    out.insert(out.end(), image.overlay.begin(), image.overlay.end());
    if (!image.certificate.empty()) {
        // The certificate directory, number 4, holds a file offset and not an RVA, and the
        // certificate starts on an 8-byte boundary.
        out.resize(Align(out.size(), 8), 0);
        Put32(out, directoryBase + 8 * 4, static_cast<std::uint32_t>(out.size()));
        Put32(out, directoryBase + 8 * 4 + 4, static_cast<std::uint32_t>(image.certificate.size()));
        out.insert(out.end(), image.certificate.begin(), image.certificate.end());
    }
    // The checksum covers the whole file including its length, so nothing may be changed or
    // appended after this step.
    if (image.checksum) {
        Put32(out, optional + 64, 0);
        Put32(out, optional + 64, ReferenceChecksum(out));
    }
    return out;
}

// The layout is built for one address, so the rva must be the one the section finally gets. A tree
// that cannot be laid out gives an empty result.
Bytes ResourceSection(const ResourceTree& tree, std::uint32_t rva)
{
    RsrcLayout layout;
    if (!BuildRsrcLayout(tree, rva, layout)) return {};
    Bytes out = layout.directory;
    for (const RsrcLayout::Blob& blob : layout.blobs) {
        // Zeros fill the gap up to the blob. Blobs must come in rising order of offset, since a
        // resize to a lower one would cut off data already written.
        out.resize(blob.offset, 0);
        std::vector<std::uint8_t> data;
        blob.data->Read(data);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

Image WithResources(const ResourceTree& tree, bool pe32Plus)
{
    Image image;
    image.pe32Plus = pe32Plus;
    Section text{".text", Bytes(0x300, 0xCC), 0x60000020};
    image.sections.push_back(text);
    image.sections.push_back({".rsrc", {}});
    // The address depends only on the .text section before it, so it is already final while this
    // section is still empty.
    image.sections[1].data = ResourceSection(tree, SectionRva(image, 1));
    image.directories[2] = {1, 0, static_cast<std::uint32_t>(image.sections[1].data.size())};
    return image;
}

// Adds the file up as 16-bit words with the carries folded back in, takes the stored CheckSum out
// again and adds the file length. The result is therefore the same before and after the field is
// filled.
std::uint32_t ReferenceChecksum(const Bytes& file)
{
    const std::uint32_t field = U32At(file, 0x3c) + 24 + 64;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < file.size(); i += 2) {
        // The last byte of a file with an odd length counts as a word with a high byte of 0.
        const std::uint32_t word = file[i] | (i + 1 < file.size() ? std::uint32_t(file[i + 1]) << 8 : 0);
        sum += word;
        // The carry returns at the low end: 0xFFFF + 2 = 0x10001 becomes 2.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // Take the stored field back out, with borrow.
    const std::uint32_t stored = U32At(file, field);
    for (std::uint32_t half : {stored & 0xFFFF, stored >> 16}) {
        // The extra 1 undoes a folded carry: taking 5 from a sum of 2 gives 0xFFFC, and adding 5
        // to that folds back to 2.
        if ((sum & 0xFFFF) < half) sum = ((sum & 0xFFFF) - half - 1) & 0xFFFF;
        else sum = ((sum & 0xFFFF) - half) & 0xFFFF;
    }
    return (sum & 0xFFFF) + static_cast<std::uint32_t>(file.size());
}

namespace {

// Checks a resource directory tree by recursion. The caller sets the address, file offset and size
// of the section before it starts Table at offset 0 and level 0; the file and the list are held by
// reference and must outlive the walk.
struct Walk {
    Walk(const Bytes& file, std::vector<std::string>& problems) : file(file), problems(problems) {}
    const Bytes& file;
    std::vector<std::string>& problems;
    std::uint32_t rsrcRva = 0, rsrcOffset = 0, rsrcSize = 0, rootRva = 0;
    std::set<std::uint32_t> seen;

    void Problem(const std::string& text) { problems.push_back(text); }

    // Gives the name as stored, each UTF-16 unit cut to its low byte, and converts nothing to
    // upper case; Table checks the letters. The length in front counts units, not bytes.
    std::string UpperName(std::uint32_t offset)
    {
        const std::uint32_t at = rsrcOffset + offset;
        const std::uint16_t length = U16At(file, at);
        std::string name;
        for (std::uint16_t i = 0; i < length; ++i) name.push_back(char(U16At(file, at + 2 + 2 * i)));
        return name;
    }

    void Table(std::uint32_t offset, int level)
    {
        // A table reached a second time is reported and not entered, which also ends the walk when
        // tables point back at each other.
        if (level > 2 || !seen.insert(offset).second || offset + 16 > rsrcSize) {
            Problem("bad table at " + std::to_string(offset));
            return;
        }
        const std::uint32_t at = rsrcOffset + offset;
        if (U32At(file, at + 4) != 0) Problem("time stamp not 0");
        const std::uint16_t named = U16At(file, at + 12), ids = U16At(file, at + 14);
        std::string lastName;
        // Starting below 0 lets an id of 0 pass as the first one.
        std::int64_t lastId = -1;
        for (std::uint32_t i = 0; i < std::uint32_t(named) + ids; ++i) {
            const std::uint32_t entry = at + 16 + 8 * i;
            const std::uint32_t nameField = U32At(file, entry), target = U32At(file, entry + 4);
            const bool isName = (nameField & 0x80000000u) != 0;
            if (isName != (i < named)) Problem("named and id entries mixed");
            if (isName) {
                const std::string name = UpperName(nameField & 0x7FFFFFFF);
                for (char c : name)
                    if (c >= 'a' && c <= 'z') Problem("name not upper-case: " + name);
                // The comparison is strict, so a repeated name is reported as well as a wrong
                // order; the ids below are held to the same rule.
                if (i > 0 && !(lastName < name)) Problem("names not sorted: " + lastName + ", " + name);
                lastName = name;
            } else {
                if (std::int64_t(nameField & 0xFFFF) <= lastId) Problem("ids not ascending");
                lastId = nameField & 0xFFFF;
            }
            // Levels 0 and 1 must lead to further tables, marked by the high bit of the target;
            // level 2 must lead to data entries.
            if (level < 2) {
                if (!(target & 0x80000000u)) Problem("leaf above language level");
                else Table(target & 0x7FFFFFFF, level + 1);
            } else {
                if (target & 0x80000000u) Problem("table at language level");
                if (target + 16 > rsrcSize) Problem("data entry outside");
                const std::uint32_t dataRva = U32At(file, rsrcOffset + target), size = U32At(file, rsrcOffset + target + 4);
                // The ends are compared in 64 bits, so a huge size cannot wrap round and appear to
                // fit.
                if (dataRva < rsrcRva || dataRva + std::uint64_t(size) > rsrcRva + std::uint64_t(rsrcSize))
                    Problem("data outside the section");
                if ((dataRva - rsrcRva) % 8 != 0) Problem("data not 8-aligned");
            }
        }
    }
};

} // namespace

std::vector<std::string> CheckImage(const Bytes& file)
{
    std::vector<std::string> problems;
    auto problem = [&](const std::string& text) { problems.push_back(text); };
    const std::uint32_t nt = U32At(file, 0x3c);
    // The signature is "PE" and two zero bytes, read as a little-endian number. Without it the
    // other fields mean nothing, so this is the only problem returned.
    if (file.size() < 64 || U32At(file, nt) != 0x4550) return {"not a PE file"};
    const std::uint16_t count = U16At(file, nt + 6);
    const std::uint32_t optional = nt + 24;
    const bool plus = U16At(file, optional) == 0x20b;
    const std::uint32_t sa = U32At(file, optional + 32), fa = U32At(file, optional + 36);
    const std::uint32_t table = optional + U16At(file, nt + 20);
    const std::uint32_t directories = optional + (plus ? 112 : 96);
    const std::uint32_t headersSize = U32At(file, optional + 60);
    if (table + 40u * count > headersSize) problem("section table past SizeOfHeaders");
    // Each section has to start where the one before it ends after rounding, the first one right
    // after the headers. The last such end must equal SizeOfImage.
    std::uint32_t expectedRva = Align(headersSize, sa), end = 0;
    std::uint64_t initialized = 0;
    std::uint32_t rsrcIndex = 0xFFFF;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint32_t h = table + 40 * i;
        const std::uint32_t vs = U32At(file, h + 8), va = U32At(file, h + 12), rawSize = U32At(file, h + 16),
                            pointer = U32At(file, h + 20);
        if (va != expectedRva) problem("section " + std::to_string(i) + " not adjacent");
        if (va % sa) problem("section VA not aligned");
        if (rawSize % fa || pointer % fa) problem("raw data not aligned in section " + std::to_string(i));
        if (std::uint64_t(pointer) + rawSize > file.size()) problem("raw data past the end");
        if (U32At(file, h + 36) & 0x40) initialized += rawSize;
        const std::uint32_t span = vs ? vs : rawSize;
        expectedRva = Align(va + std::uint64_t(span), sa);
        end = expectedRva;
        // Directory 2, the resources, must start exactly at a section. The test for 0 keeps an
        // absent directory from matching.
        if (va == U32At(file, directories + 16) && va != 0) rsrcIndex = i;
    }
    if (U32At(file, optional + 56) != end) problem("SizeOfImage " + std::to_string(U32At(file, optional + 56)) +
                                                 " != " + std::to_string(end));
    if (U32At(file, optional + 8) != initialized) problem("SizeOfInitializedData is not the sum of the initialized sections");
    const std::uint32_t stored = U32At(file, optional + 64);
    // A stored 0 means that no checksum was set, which is accepted.
    if (stored != 0 && stored != ReferenceChecksum(file)) problem("CheckSum does not match");
    if (U32At(file, directories + 8 * 2) != 0) {
        if (rsrcIndex == 0xFFFF) {
            problem("directory 2 is not the start of a section");
        } else {
            const std::uint32_t h = table + 40 * rsrcIndex;
            Walk walk{file, problems};
            walk.rsrcRva = U32At(file, h + 12);
            walk.rsrcOffset = U32At(file, h + 20);
            // Only bytes that are both in the file and within the virtual size count as part of
            // the resource section.
            walk.rsrcSize = std::min(U32At(file, h + 8), U32At(file, h + 16));
            if (U32At(file, directories + 8 * 2 + 4) > U32At(file, h + 8)) problem("directory 2 larger than its section");
            walk.Table(0, 0);
        }
    }
    return problems;
}

// Compares the common length and lists at most `limit` differing bytes; a difference in size comes
// first and does not count towards the limit. Bytes 01 02 against 01 03 04 give "sizes 2 != 3;
// offset 0x1: 02 != 03; ", and equal inputs give an empty text.
std::string FirstDifferences(const Bytes& a, const Bytes& b, int limit)
{
    std::string text;
    if (a.size() != b.size()) text = "sizes " + std::to_string(a.size()) + " != " + std::to_string(b.size()) + "; ";
    for (std::size_t i = 0; i < std::min(a.size(), b.size()) && limit > 0; ++i)
        if (a[i] != b[i]) {
            char line[64];
            std::snprintf(line, sizeof line, "offset 0x%zx: %02x != %02x; ", i, a[i], b[i]);
            text += line;
            --limit;
        }
    return text;
}

} // namespace testpe
