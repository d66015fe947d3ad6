// Planning a rewrite: where the new resources go, what moves, and which header fields get which
// values, checked on the plan alone before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "pe/ByteSource.h"
#include "pe/PeFormat.h"
#include "pe/PeImage.h"
#include "pe/RewritePlan.h"
#include "support/FormatStatusPrint.h"
#include "support/PeBuilder.h"

using namespace testpe;

namespace {

constexpr std::uint32_t NtOffset = 0x80;   // where the builder puts the PE signature
constexpr std::uint32_t Optional = NtOffset + pe::NtOptionalHeader;
// Entries lie DataDirectorySize bytes apart from here, so an entry's file offset is this plus its
// index times that size.
constexpr std::uint32_t Directories = Optional + pe::OptDataDirectories(true);
constexpr std::uint32_t DebugEntryAt = 0x100;   // into .text

// Builds bytes that depend on position, so moved or truncated data shows up. Filled(3, 1) gives 1,
// 6, 11; the cast wraps at 256, and as the step 5 is odd, no value repeats within 256 bytes.
Bytes Filled(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 5);
    return bytes;
}

// Two small resources are always present; binSize sets how far the tree grows. Zero leaves BIN out
// altogether, which is the tree the test images start with.
ResourceTree Tree(std::size_t binSize)
{
    ResourceTree tree;
    tree.Put(ResourceKey::Id(6), ResourceKey::Id(1), 1033, ResourceData::FromBytes(Filled(80, 1)));
    tree.Put(ResourceKey::Id(16), ResourceKey::Id(1), 1033, ResourceData::FromBytes(Filled(120, 2)));
    if (binSize != 0)
        tree.Put(ResourceKey::Name(u"BIN"), ResourceKey::Id(300), 1033, ResourceData::FromBytes(Filled(binSize, 3)));
    return tree;
}

// Base relocations of one page, with a single DIR64 fix-up.
Bytes RelocationBlock(std::uint32_t page)
{
    // Little-endian layout: four bytes of page RVA, four of block size (12), then two 16-bit
    // entries. The first is 0xA010, type 10 at offset 0x10 of the page; the second stays zero and
    // pads the block to a multiple of four.
    Bytes block(12, 0);
    for (int i = 0; i < 4; ++i) block[i] = std::uint8_t(page >> (8 * i));
    block[4] = 12;
    block[8] = 0x10;
    block[9] = 0xA0;
    return block;
}

// Selects what follows the resource section, which decides whether that section can grow where it
// is.
enum class After { Nothing, Reloc, RelocFixingRsrc, RelocAndDebug, Data };

// Sections are pushed in a fixed order, because directories and addresses refer to them by index:
// 0 is .text, 1 the resources, 2 .reloc or .data, and 3 .debug_info. Each section must be in the
// list before its RVA or file pointer is asked for.
Image LayoutImage(After after)
{
    Image image = WithResources(Tree(0));
    if (after == After::Reloc || after == After::RelocAndDebug || after == After::RelocFixingRsrc) {
        // Index 1 puts the fix-up inside the resource section itself, so relocations depend on
        // where its contents lie; index 0 keeps it in .text.
        const int page = after == After::RelocFixingRsrc ? 1 : 0;
        image.sections.push_back({".reloc", RelocationBlock(SectionRva(image, page)), 0x42000040});
        image.directories[pe::DirectoryBaseReloc] = {2, 0, 12};
    }
    if (after == After::RelocAndDebug) {
        image.sections.push_back({".debug_info", Filled(700, 9), 0x42000040});
        image.symbolCount = 2;
        // A debug entry in .text whose record lies in .debug_info, which moves.
        Bytes& text = image.sections[0].data;
        // The record starts 16 bytes into .debug_info. The entry stores that place twice, as an
        // RVA and as a file offset, and the two can move by different amounts. LayoutTable expects
        // the same 16 after planning.
        const std::uint32_t recordRva = SectionRva(image, 3) + 16, recordPointer = SectionPointer(image, 3) + 16;
        text[DebugEntryAt + 12] = 2;    // CodeView
        text[DebugEntryAt + 16] = 24;   // SizeOfData
        for (int i = 0; i < 4; ++i) {
            text[DebugEntryAt + pe::DebugAddressOfRawData + i] = std::uint8_t(recordRva >> (8 * i));
            text[DebugEntryAt + pe::DebugPointerToRawData + i] = std::uint8_t(recordPointer >> (8 * i));
        }
        image.directories[pe::DirectoryDebug] = {0, DebugEntryAt, pe::DebugEntrySize};
    }
    if (after == After::Data) image.sections.push_back({".data", Filled(64, 11), 0xC0000040});
    image.overlay = Text("overlay");
    return image;
}

// Rounds up by division, so unit need not be a power of two but must not be zero. With unit 0x200,
// 0x201 becomes 0x400, while 0x200 and 0 stay as they are.
std::uint64_t AlignUp(std::uint64_t value, std::uint64_t unit) { return (value + unit - 1) / unit * unit; }

// The planned bytes at exactly `at`, or none.
Bytes PatchAt(const RewritePlan& plan, std::uint64_t at)
{
    // Matches only a patch that starts at this offset; a field inside a longer patch is not found.
    // Section headers are therefore looked up whole and then read by field.
    const auto found = plan.patches.find(at);
    return found == plan.patches.end() ? Bytes() : found->second;
}

std::uint32_t Patched32(const RewritePlan& plan, std::uint64_t at)
{
    const Bytes bytes = PatchAt(plan, at);
    EXPECT_EQ(bytes.size(), 4u) << "no 4-byte patch at " << at;
    return U32At(bytes, 0);
}

// An image in memory; the bytes stay here while the image reads them.
struct Opened {
    Bytes bytes;
    PeImage image;
};

// Returns void and fills a parameter because a gtest ASSERT can only be used in a void function.
// The bytes are stored in opened before the source is made from them, so opened has to outlive
// every use of the image.
void Open(const Bytes& bytes, Opened& opened)
{
    opened.bytes = bytes;
    ASSERT_EQ(opened.image.Open(std::make_shared<MemorySource>(opened.bytes)), FormatStatus::Ok);
}

int SectionIndex(const std::vector<PeSection>& sections, const std::string& name)
{
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (sections[i].name == name) return int(i);
    return -1;
}

} // namespace

// Each row builds an image, plans a rewrite with a tree of the given size, and works out the
// expected layout from the input sections, so that the plan is compared with independent
// arithmetic.
TEST(RewritePlan, LayoutTable)
{
    enum class Place { InPlace, Appended };
    struct Case {
        const char* label;
        After after;
        std::size_t binSize;
        Place place;
        std::vector<std::string> shifted;   // sections whose RVA moves up behind the grown resources
        bool certificate = false;
    };
    // The same 9000-byte resource leads to different layouts: .reloc and .debug_info may move up
    // to make room, but with .data behind, or a fix-up pointing into the resources, a new section
    // is expected instead.
    const Case cases[] = {
        {"last, fits its raw size", After::Nothing, 100, Place::InPlace, {}},
        {"last, grows across section alignment", After::Nothing, 9000, Place::InPlace, {}},
        {"reloc after, fits the gap", After::Reloc, 100, Place::InPlace, {}},
        {"reloc after, moves up", After::Reloc, 9000, Place::InPlace, {".reloc"}},
        {"debug data after, moves up", After::RelocAndDebug, 9000, Place::InPlace, {".reloc", ".debug_info"}},
        {"data after, fits the gap", After::Data, 100, Place::InPlace, {}},
        {"data after, appends", After::Data, 9000, Place::Appended, {}},
        {"reloc fixing the resources, appends", After::RelocFixingRsrc, 9000, Place::Appended, {}},
        {"certificate dropped, in place", After::Nothing, 9000, Place::InPlace, {}, true},
        {"certificate dropped, appends", After::Data, 9000, Place::Appended, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Image built = LayoutImage(c.after);
        if (c.certificate) built.certificate = Text("\x08\x00\x00\x00\x00\x02\x02\x00 signature");
        Opened in;
        Open(Build(built), in);
        const std::vector<PeSection>& before = in.image.Sections();
        const ResourceTree tree = Tree(c.binSize);
        RewritePlan plan;
        ASSERT_EQ(PlanRewrite(in.image, tree, plan), FormatStatus::Ok);
        EXPECT_EQ(plan.appended, c.place == Place::Appended);
        const std::uint32_t size = plan.layout.size;
        // The virtual size is the exact byte count, while the raw size is rounded up to the file
        // alignment: 0x250 bytes at alignment 0x200 take 0x400 in the file.
        const std::uint64_t newRaw = AlignUp(size, built.fileAlignment);

        const int oldIndex = SectionIndex(before, ".rsrc");
        const PeSection& oldRsrc = before[std::size_t(oldIndex)];
        // Appending adds one header at the end of the table, so the old indexes stay valid in both
        // cases.
        ASSERT_EQ(plan.sections.size(), before.size() + (plan.appended ? 1 : 0));
        const PeSection& rsrc = plan.appended ? plan.sections.back() : plan.sections[std::size_t(oldIndex)];
        EXPECT_EQ(std::string(rsrc.rawName, rsrc.rawName + 5), ".rsrc");
        EXPECT_EQ(rsrc.virtualSize, size);
        EXPECT_EQ(rsrc.sizeOfRawData, newRaw);

        // The two maxima are taken separately, since the section that ends last in the file need
        // not be the one that ends last in memory.
        std::uint64_t rawEnd = 0, virtualEnd = 0;
        for (const PeSection& s : before) {
            rawEnd = std::max<std::uint64_t>(rawEnd, s.pointerToRawData + s.sizeOfRawData);
            virtualEnd = std::max<std::uint64_t>(virtualEnd, s.virtualAddress + s.MappedSize());
        }
        // Signed, because the resources may also shrink. It stays 0 when appending, as the new
        // section goes behind all stored section data.
        std::int64_t fileShift = 0;   // of every section stored after the resources
        if (plan.appended) {
            EXPECT_EQ(rsrc.virtualAddress, AlignUp(virtualEnd, built.sectionAlignment));
            EXPECT_EQ(rsrc.pointerToRawData, AlignUp(rawEnd, built.fileAlignment));
            EXPECT_EQ(plan.resourcePadding, rsrc.pointerToRawData - rawEnd);
            // The old section stays where it was, renamed so that no reader takes it for resources.
            const PeSection& dead = plan.sections[std::size_t(oldIndex)];
            // The name fills all eight bytes of the field and leaves no room for a terminator, so
            // it is compared by length.
            EXPECT_EQ(std::string(dead.rawName, dead.rawName + 8), ".oldrsrc");
            EXPECT_EQ(dead.pointerToRawData, oldRsrc.pointerToRawData);
            EXPECT_EQ(dead.sizeOfRawData, oldRsrc.sizeOfRawData);
            // The field is 16 bits wide, so the patch is two bytes, low byte first.
            EXPECT_EQ(PatchAt(plan, NtOffset + pe::NtNumberOfSections), (Bytes{std::uint8_t(plan.sections.size()), 0}));
            ASSERT_FALSE(plan.edits.empty());
            // Start equal to end means that nothing is replaced: the padding and the new section
            // are inserted after the last section's data.
            const RewritePlan::Edit& insert = plan.edits.front();
            EXPECT_EQ(insert.start, rawEnd);
            EXPECT_EQ(insert.end, rawEnd);
            EXPECT_EQ(insert.newLength, plan.resourcePadding + newRaw);
            EXPECT_TRUE(insert.resources);
        } else {
            EXPECT_EQ(rsrc.virtualAddress, oldRsrc.virtualAddress);
            EXPECT_EQ(rsrc.pointerToRawData, oldRsrc.pointerToRawData);
            EXPECT_EQ(plan.resourcePadding, 0u);
            EXPECT_TRUE(PatchAt(plan, NtOffset + pe::NtNumberOfSections).empty()) << "the section count is left alone";
            ASSERT_FALSE(plan.edits.empty());
            // The edit covers the old section's whole raw extent, whatever part of it was in use.
            const RewritePlan::Edit& replace = plan.edits.front();
            EXPECT_EQ(replace.start, oldRsrc.pointerToRawData);
            EXPECT_EQ(replace.end, oldRsrc.pointerToRawData + oldRsrc.sizeOfRawData);
            EXPECT_EQ(replace.newLength, newRaw);
            EXPECT_TRUE(replace.resources);
            // If the raw size goes from 0x400 to 0x2600, for example, everything stored behind it
            // moves by 0x2200.
            fileShift = std::int64_t(newRaw) - oldRsrc.sizeOfRawData;
        }

        // Every other section keeps its place, but for the file shift behind the resources and one
        // RVA shift, the smallest in whole section alignments that clears the grown resources.
        std::uint32_t rvaShift = 0;
        if (!c.shifted.empty()) {
            // The shift is measured on the first moved section and then required of all the listed
            // ones, so the distances between them are kept.
            const PeSection& first = before[std::size_t(SectionIndex(before, c.shifted.front()))];
            rvaShift = plan.sections[std::size_t(SectionIndex(before, c.shifted.front()))].virtualAddress -
                       first.virtualAddress;
            // With section alignment 0x1000, a section at 0x4000 and resources ending at 0x5300,
            // the shift must be 0x2000: 0x6000 clears the end, and one unit less, 0x5000, would
            // overlap.
            EXPECT_EQ(rvaShift % built.sectionAlignment, 0u);
            EXPECT_GE(first.virtualAddress + rvaShift, std::uint64_t(rsrc.virtualAddress) + size);
            EXPECT_LT(first.virtualAddress + rvaShift - built.sectionAlignment,
                      std::uint64_t(rsrc.virtualAddress) + size);
        }
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (int(i) == oldIndex) continue;
            SCOPED_TRACE(before[i].name);
            const PeSection& was = before[i];
            const PeSection& now = plan.sections[i];
            // Decided by file position, not table index. The RVA shift is checked apart from it,
            // by name, since a section can move in the file and keep its address.
            const bool behind = was.pointerToRawData > oldRsrc.pointerToRawData;
            EXPECT_EQ(now.pointerToRawData, was.pointerToRawData + (behind ? fileShift : 0));
            const bool shifted = std::find(c.shifted.begin(), c.shifted.end(), was.name) != c.shifted.end();
            EXPECT_EQ(now.virtualAddress, was.virtualAddress + (shifted ? rvaShift : 0));
            EXPECT_EQ(now.sizeOfRawData, was.sizeOfRawData);
            EXPECT_EQ(now.virtualSize, was.virtualSize);
        }

        // The header fields that follow from the new table.
        const auto directory = [](int index) { return Directories + pe::DataDirectorySize * index; };
        // A directory entry is an RVA followed by a size four bytes later. The size is the exact
        // one, without file padding.
        EXPECT_EQ(Patched32(plan, directory(pe::DirectoryResource)), rsrc.virtualAddress);
        EXPECT_EQ(Patched32(plan, directory(pe::DirectoryResource) + 4), size);
        const int reloc = SectionIndex(before, ".reloc");
        // The table starts at offset 0 of .reloc, so the two addresses are equal. The patch is
        // expected even where .reloc does not move.
        if (reloc >= 0) {
            EXPECT_EQ(Patched32(plan, directory(pe::DirectoryBaseReloc)),
                      plan.sections[std::size_t(reloc)].virtualAddress);
        }
        std::uint64_t newVirtualEnd = 0;
        for (const PeSection& s : plan.sections)
            newVirtualEnd = std::max<std::uint64_t>(newVirtualEnd, s.virtualAddress + s.MappedSize());
        EXPECT_EQ(Patched32(plan, Optional + pe::OptSizeOfImage), AlignUp(newVirtualEnd, built.sectionAlignment));
        // An appended section adds its full raw size because the old one remains in the image;
        // growth in place adds only the difference.
        const std::int64_t initializedGrowth = plan.appended ? std::int64_t(newRaw) : fileShift;
        EXPECT_EQ(Patched32(plan, Optional + pe::OptSizeOfInitializedData),
                  U32At(in.bytes, Optional + pe::OptSizeOfInitializedData) + initializedGrowth);
        EXPECT_EQ(Patched32(plan, Optional + pe::OptCheckSum), 0u) << "the CheckSum is summed as zero";
        for (std::size_t i = 0; i < plan.sections.size(); ++i) {
            // Every header is patched as a whole, including those of sections that keep their
            // values.
            const Bytes header = PatchAt(plan, in.image.SectionTableOffset() + pe::SectionHeaderSize * i);
            ASSERT_EQ(header.size(), pe::SectionHeaderSize) << i;
            EXPECT_EQ(U32At(header, pe::SectionVirtualSize), plan.sections[i].virtualSize);
            EXPECT_EQ(U32At(header, pe::SectionVirtualAddress), plan.sections[i].virtualAddress);
            EXPECT_EQ(U32At(header, pe::SectionSizeOfRawData), plan.sections[i].sizeOfRawData);
            EXPECT_EQ(U32At(header, pe::SectionPointerToRawData), plan.sections[i].pointerToRawData);
            EXPECT_EQ(U32At(header, pe::SectionCharacteristics), plan.sections[i].characteristics);
        }

        if (c.after == After::RelocAndDebug) {
            // The symbol table follows the data it describes; the debug entry follows its record.
            EXPECT_EQ(Patched32(plan, NtOffset + pe::NtPointerToSymbolTable),
                      in.image.PointerToSymbolTable() + fileShift);
            const PeSection& debugInfo = plan.sections[std::size_t(SectionIndex(before, ".debug_info"))];
            // The entry itself lies in .text, ahead of the resources, so its own file offset is
            // unchanged; only the two addresses stored in it are new.
            const std::uint64_t entry = before[0].pointerToRawData + DebugEntryAt;
            EXPECT_EQ(Patched32(plan, entry + pe::DebugAddressOfRawData), debugInfo.virtualAddress + 16);
            EXPECT_EQ(Patched32(plan, entry + pe::DebugPointerToRawData), debugInfo.pointerToRawData + 16);
        }

        // In this directory the first field is a file offset, not an RVA, which is why it is
        // compared with edit offsets directly below.
        const PeDataDirectory certificate = in.image.Directory(pe::DirectoryCertificate);
        EXPECT_EQ(certificate.size != 0, c.certificate);
        // Both fields are expected to be patched to zero whether or not the input had a
        // certificate.
        EXPECT_EQ(Patched32(plan, directory(pe::DirectoryCertificate)), 0u);
        EXPECT_EQ(Patched32(plan, directory(pe::DirectoryCertificate) + 4), 0u);
        // An edit without resources can only be the certificate's removal; its new length of 0
        // deletes the range.
        const auto dropped = std::find_if(plan.edits.begin(), plan.edits.end(),
                                          [](const RewritePlan::Edit& e) { return !e.resources; });
        if (c.certificate) {
            ASSERT_NE(dropped, plan.edits.end());
            EXPECT_EQ(dropped->start, certificate.rva);
            EXPECT_EQ(dropped->end, std::uint64_t(certificate.rva) + certificate.size);
            EXPECT_EQ(dropped->newLength, 0u);
        } else {
            EXPECT_EQ(dropped, plan.edits.end());
        }
        const auto byStart = [](const RewritePlan::Edit& a, const RewritePlan::Edit& b) { return a.start < b.start; };
        EXPECT_TRUE(std::is_sorted(plan.edits.begin(), plan.edits.end(), byStart));
    }
}

// Inputs that open without error but cannot be planned: each must give its own status and leave
// the output plan empty.
TEST(RewritePlan, RefusalsLeaveNoPlan)
{
    struct Case {
        const char* label;
        std::function<Bytes()> make;
        std::size_t binSize;
        FormatStatus rc;
    };
    const Case cases[] = {
        {"data after, no room for another section header",
         [] {
             Image image = LayoutImage(After::Data);
             // With a 240-byte optional header the section table starts at 0x80 + 24 + 240 =
             // 0x188, and three 40-byte headers end exactly at 0x200. The appended section's
             // header would not fit.
             image.sizeOfHeaders = 0x200;
             return Build(image);
         },
         9000, FormatStatus::LayoutRefused},
        {"data after, a certificate inside the sections",
         [] {
             Bytes bytes = Build(LayoutImage(After::Data));
             // Edited in the built bytes so that the directory claims 0x400 to 0x410. Dropping
             // that range would cut into section data.
             const std::uint32_t certificate = Directories + pe::DataDirectorySize * pe::DirectoryCertificate;
             bytes[certificate + 1] = 0x04;   // file offset 0x400: the start of .text
             bytes[certificate + 4] = 16;
             return bytes;
         },
         9000, FormatStatus::LayoutRefused},
        {"the image would pass 2 GiB",
         [] {
             Image image = WithResources(Tree(0));
             // This section takes up address space but no file data. It leaves less than
             // 0x80000000 - 0x7FFB0000 = 0x50000 bytes below 2 GiB, and the 0x60000-byte resource
             // cannot fit there.
             image.sections.insert(image.sections.begin() + 1, {".bss", {}, 0xC0000080, 0x7FFB0000, false});
             // The insertion moved the resources to index 2 and to a higher address. Resource data
             // entries hold RVAs, so the section is built again for its new place, and the
             // directory is pointed at it.
             image.sections[2].data = ResourceSection(Tree(0), SectionRva(image, 2));
             image.directories[2] = {2, 0, static_cast<std::uint32_t>(image.sections[2].data.size())};
             return Build(image);
         },
         0x60000, FormatStatus::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Opened in;
        Open(c.make(), in);
        const ResourceTree tree = Tree(c.binSize);
        RewritePlan plan;
        plan.appended = true;   // a stale value the refusal must clear
        EXPECT_EQ(PlanRewrite(in.image, tree, plan), c.rc);
        EXPECT_TRUE(plan.edits.empty());
        EXPECT_TRUE(plan.patches.empty());
        EXPECT_TRUE(plan.sections.empty());
        EXPECT_FALSE(plan.appended);
    }
}
