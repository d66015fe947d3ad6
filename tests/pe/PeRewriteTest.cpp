// Rewriting the resources of built images: layouts that grow, move or append, and what must survive.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileIo.h"
#include "platform/Utf.h"
#include "pe/ByteSource.h"
#include "pe/PeImage.h"
#include "pe/PeWriter.h"
#include "formats/ResourceImage.h"
#include "resources/ResourceUpdate.h"
#include "support/FileHelpers.h"
#include "support/FormatStatusPrint.h"
#include "support/PeBuilder.h"
#include "support/ResourceSnapshot.h"

using namespace testpe;

namespace {

// Builds images with known resources and various sections after .rsrc, changes resources through
// an update cycle or by writing a tree directly, and compares the result with the input.
// LayoutImage makes the input, Stamp runs the usual cycle of Begin, two updates and End, and
// snapshots taken before and after show which resources differ. CheckImage looks for structural
// problems in the output. Since Stamp overwrites its target, tests that need the old image keep
// the input bytes or write them to a second file.
ResourceKey Id(std::uint16_t id) { return ResourceKey::Id(id); }
ResourceKey Named(const std::u16string& name) { return ResourceKey::Name(name); }

// A source file for UpdateFromFile, open for as long as the update holds it.
std::shared_ptr<platform::InputFile> Opened(const std::u16string& path)
{
    auto file = std::make_shared<platform::InputFile>();
    // EXPECT rather than ASSERT, because ASSERT can be used only in functions that return void.
    EXPECT_TRUE(file->Open(path));
    return file;
}

// Byte i is seed + 7 * i modulo 256, so Filled(3, 42) is 42, 49, 56. The same arguments give the
// same bytes again, which lets tests state expected content without keeping it, and a different
// seed changes every byte.
Bytes Filled(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// Seven resources that cover numbered and named types, a named resource, one id in two languages,
// language 0 and a code page other than 0. Tests count on the seven. The type written here as
// "bin" is addressed elsewhere as "BIN", so replacing it also checks that case does not matter.
ResourceTree SampleTree()
{
    ResourceTree tree;
    tree.Put(Id(6), Id(33), 1033, ResourceData::FromBytes(Filled(52, 1)));
    tree.Put(Id(6), Id(33), 1031, ResourceData::FromBytes(Filled(40, 2), 1252));
    tree.Put(Id(16), Id(1), 1033, ResourceData::FromBytes(Filled(92, 3)));
    tree.Put(Id(3), Id(1), 1033, ResourceData::FromBytes(Filled(296, 4)));
    tree.Put(Id(14), Id(100), 1033, ResourceData::FromBytes(Filled(20, 5)));
    tree.Put(Named(u"bin"), Id(300), 1033, ResourceData::FromBytes(Filled(33, 6)));
    tree.Put(Named(u"MYDATA"), Named(u"ZED"), 0, ResourceData::FromBytes(Filled(5, 7)));
    return tree;
}

// .reloc holding fix-ups of the .text page only.
Bytes RelocationBlock(std::uint32_t page)
{
    // A relocation block is the page's RVA, the block's size and then 16-bit entries. Here that is
    // 8 bytes of header, one fix-up and a zero entry as padding, 12 in all. Only three bytes of
    // the page are stored, so it must lie below 0x1000000.
    Bytes block(12, 0);
    block[0] = std::uint8_t(page);
    block[1] = std::uint8_t(page >> 8);
    block[2] = std::uint8_t(page >> 16);
    block[4] = 12;
    block[8] = 0x10;
    block[9] = 0xA0;   // type 10 (DIR64) at offset 0x010
    return block;
}

// What follows .rsrc in the image, which decides whether growing resources can stay in place, push
// later sections along or have to go into a new section.
enum class After { Nothing, Reloc, RelocAndDebug, Data, RelocIntoRsrc };

// Section indices matter here and in the callers: .text is 0, .rsrc is 1 and the first section
// added is 2. Every layout also gets an overlay after its sections.
Image LayoutImage(const ResourceTree& tree, After after, bool pe32Plus)
{
    Image image = WithResources(tree, pe32Plus);
    if (after == After::Reloc || after == After::RelocAndDebug || after == After::RelocIntoRsrc) {
        // A fix-up inside .rsrc ties that section to its address, so this variant cannot be
        // handled by moving things about and ends up with an appended section.
        const std::uint32_t page = after == After::RelocIntoRsrc ? SectionRva(image, 1) : SectionRva(image, 0);
        image.sections.push_back({".reloc", RelocationBlock(page), 0x42000040});
        // The relocation directory is given as section index, offset in that section and size: the
        // 12-byte block at the start of section 2.
        image.directories[5] = {2, 0, 12};
    }
    if (after == After::RelocAndDebug) {
        image.sections.push_back({".debug_info", Filled(700, 9), 0x42000040});
        image.sections.push_back({".debug_abbrev", Filled(90, 10), 0x42000040});
        // Names such as .debug_abbrev are longer than the 8 bytes a section header holds and live
        // in the string table behind the symbols, so this layout also tests that the tables are
        // found after a move.
        image.symbolCount = 3;
    }
    if (after == After::Data) image.sections.push_back({".data", Filled(64, 11), 0xC0000040});
    image.overlay = Text("overlay bytes at the end");
    return image;
}

struct Rewritten {
    Bytes input, output;
    Snapshot before, after;
};

std::u16string WriteTemp(const Bytes& bytes, const std::u16string& name = u"image.exe")
{
    const std::u16string path = testfiles::NewFolder(u"pe") + platform::PathSeparator + name;
    testfiles::Write(path, ToString(bytes));
    return path;
}

Bytes ReadBack(const std::u16string& path) { return ToBytes(testfiles::Read(path)); }

// One cycle adding a large BIN resource (so the section must grow) and replacing a string block.
bool Stamp(const std::u16string& path, std::size_t binSize)
{
    // The chain stops at the first step that fails. End is then not reached, and destroying the
    // update discards the cycle, so a false result leaves the target unchanged.
    ResourceUpdate update;
    return update.Begin(path) == FormatStatus::Ok &&
           update.Update(Named(u"BIN"), Id(300), 1033, Filled(binSize, 42)) &&
           update.Update(Id(6), Id(33), 1033, Filled(60, 43)) && update.End(false) == FormatStatus::Ok;
}

// Gives the first section of that name, or null if there is none. The pointer leads into the
// image's own list, so the image must outlive it.
const PeSection* FindSection(const PeImage& image, const std::string& name)
{
    for (const PeSection& s : image.Sections())
        if (s.name == name) return &s;
    return nullptr;
}

// The caller chooses the length, so that a section of the output can be read over the input
// section's raw size and the two compared byte for byte.
Bytes SectionBytes(const PeImage& image, const PeSection& s, std::uint32_t length)
{
    Bytes bytes(length);
    image.Source()->ReadAt(s.pointerToRawData, bytes);
    return bytes;
}

} // namespace

TEST(PeRewrite, LayoutsKeepEverythingElse)
{
    struct Case {
        const char* label;
        After after;
        bool pe32Plus;
        std::size_t binSize;
        bool appends;   // the resources go into a new last section
    };
    // A BIN of 100 bytes fits into the space before the next section, while 20000 bytes do not.
    // Relocations and debug sections may then be moved, but .data may not, because code refers to
    // it by address, so its resources go into a new last section.
    const Case cases[] = {
        {"last section, small growth", After::Nothing, true, 100, false},
        {"last section, big growth", After::Nothing, true, 20000, false},
        {"reloc after, fits the gap", After::Reloc, true, 100, false},
        {"reloc after, moves it", After::Reloc, true, 20000, false},
        {"reloc and debug after, moves them", After::RelocAndDebug, true, 20000, false},
        {"PE32, reloc and debug after", After::RelocAndDebug, false, 20000, false},
        {"data after, fits the gap", After::Data, true, 100, false},
        {"data after, appends", After::Data, true, 20000, true},
        {"PE32, data after, appends", After::Data, false, 20000, true},
        {"reloc fixing rsrc, appends", After::RelocIntoRsrc, true, 20000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Image built = LayoutImage(SampleTree(), c.after, c.pe32Plus);
        const Bytes input = Build(built);
        const std::u16string path = WriteTemp(input);
        const Snapshot before = SnapshotResources(path);
        // Makes sure that the snapshot really sees all of SampleTree; comparing two incomplete
        // snapshots would prove little.
        ASSERT_EQ(before.size(), 7u);
        ASSERT_TRUE(Stamp(path, c.binSize));
        const Bytes output = ReadBack(path);

        // Exactly the two resources changed.
        Snapshot expected = before;
        // Neither replaced resource had a code page, and replacing keeps the old one, so both
        // entries expect 0.
        expected[SnapshotKey(u"BIN", u"#300", 1033)] = {0, Filled(c.binSize, 42)};
        expected[SnapshotKey(u"#6", u"#33", 1033)] = {0, Filled(60, 43)};
        FormatStatus rc = FormatStatus::NotOpened;
        const Snapshot after = SnapshotResources(path, &rc);
        ASSERT_EQ(rc, FormatStatus::Ok);
        EXPECT_EQ(SnapshotDifferences(expected, after), "");
        for (const std::string& problem : CheckImage(output)) ADD_FAILURE() << problem;

        PeImage in, out;
        // Stamp has already overwritten the first file, so the input is written out again to be
        // opened beside the output.
        const std::u16string inputCopy = WriteTemp(input, u"input.exe");
        ASSERT_EQ(in.Open(inputCopy), FormatStatus::Ok);
        ASSERT_EQ(out.Open(path), FormatStatus::Ok);
        EXPECT_EQ(out.Sections().size(), in.Sections().size() + (c.appends ? 1 : 0));
        // Every other section keeps its bytes and, unless it may move, its RVA.
        for (const PeSection& s : in.Sections()) {
            if (s.name == ".rsrc") continue;
            const PeSection* moved = FindSection(out, s.name);
            ASSERT_NE(moved, nullptr) << s.name;
            EXPECT_EQ(SectionBytes(out, *moved, s.sizeOfRawData), SectionBytes(in, s, s.sizeOfRawData)) << s.name;
            // rfind with position 0 matches only at the start, so this tests for the prefix
            // .debug. These sections and .reloc may get a new RVA; the others have to stay, since
            // code and data refer to them by address.
            if (s.name != ".reloc" && s.name.rfind(".debug", 0) != 0) {
                EXPECT_EQ(moved->virtualAddress, s.virtualAddress) << s.name;
            }
        }
        if (const PeSection* reloc = FindSection(out, ".reloc")) {
            // When .reloc moves, its data directory has to follow, or the loader would look for
            // fix-ups at the old address.
            EXPECT_EQ(out.Directory(pe::DirectoryBaseReloc).rva, reloc->virtualAddress);
        }
        EXPECT_EQ(out.NumberOfSymbols(), in.NumberOfSymbols());
        if (in.PointerToSymbolTable() != 0) {
            // The symbol and string tables moved with the data: long names still resolve.
            ASSERT_NE(FindSection(out, ".debug_abbrev"), nullptr);
            // A symbol record is 18 bytes, so three take 54, and the 32 bytes after them reach
            // into the string table that follows directly.
            Bytes symbolsIn(18 * in.NumberOfSymbols() + 32), symbolsOut(symbolsIn.size());
            in.Source()->ReadAt(in.PointerToSymbolTable(), symbolsIn);
            out.Source()->ReadAt(out.PointerToSymbolTable(), symbolsOut);
            EXPECT_EQ(symbolsOut, symbolsIn);
        }
        const Bytes overlay = Text("overlay bytes at the end");
        ASSERT_GE(output.size(), overlay.size());
        EXPECT_EQ(Bytes(output.end() - std::ptrdiff_t(overlay.size()), output.end()), overlay);

        // The same inputs give the same bytes.
        const std::u16string again = WriteTemp(input, u"again.exe");
        // Running the same cycle on a second copy would reveal anything in the output that depends
        // on the run, such as a time stamp or the file's path.
        ASSERT_TRUE(Stamp(again, c.binSize));
        EXPECT_EQ(ReadBack(again), output);
    }
}

TEST(PeRewrite, DebugEntriesFollowMovedData)
{
    // The entry near the headers is patched together with them; the far one on its own, between
    // stretches copied unchanged. With a checksum every byte is also summed on the way.
    struct Case {
        const char* label;
        std::size_t entry;
        bool checksum;
    };
    const Case cases[] = {{"near the headers", 0x100, false},
                          {"far from the headers", 0x30100, false},
                          {"far, with checksum", 0x30100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Image image = LayoutImage(SampleTree(), After::RelocAndDebug, true);
        image.checksum = c.checksum;
        Bytes& text = image.sections[0].data;
        // The far entry needs .text to reach 0x30200. This has to come before the RVAs and
        // pointers below are worked out, because a larger .text shifts the sections after it.
        if (text.size() < c.entry + 0x100) text.resize(c.entry + 0x100, 0xCC);
        // A debug directory in .text pointing at a record in .debug_info, which moves.
        const int debugInfo = 3;
        // The record sits 16 bytes into the section, so a patch that stored just the section's
        // start would be noticed.
        const std::uint32_t recordRva = SectionRva(image, debugInfo) + 16;
        const std::uint32_t recordPointer = SectionPointer(image, debugInfo) + 16;
        const std::size_t entry = c.entry;
        text[entry + 12] = 2;   // IMAGE_DEBUG_TYPE_CODEVIEW
        text[entry + 16] = 24;  // SizeOfData
        // In a debug directory entry, offset 20 holds the record's RVA and offset 24 its file
        // offset. They can shift by different amounts, so both need patching.
        for (int i = 0; i < 4; ++i) {
            text[entry + 20 + i] = std::uint8_t(recordRva >> (8 * i));
            text[entry + 24 + i] = std::uint8_t(recordPointer >> (8 * i));
        }
        // One debug directory entry is 28 bytes long, and it lies in section 0 at the chosen
        // offset.
        image.directories[6] = {0, static_cast<std::uint32_t>(entry), 28};
        const Bytes input = Build(image);
        const std::u16string path = WriteTemp(input);
        ASSERT_TRUE(Stamp(path, 20000));

        PeImage out;
        ASSERT_EQ(out.Open(path), FormatStatus::Ok);
        const PeSection* moved = FindSection(out, ".debug_info");
        ASSERT_NE(moved, nullptr);
        // If the section had stayed where it was, the old values would still be right and the
        // checks below would pass without any patching.
        ASSERT_NE(moved->virtualAddress, SectionRva(image, debugInfo));
        Bytes fields(8);
        ASSERT_TRUE(out.ReadRva(out.Directory(pe::DirectoryDebug).rva + 20, fields.data(), 8));
        const std::uint32_t address = U32At(fields, 0), pointer = U32At(fields, 4);
        EXPECT_EQ(address, moved->virtualAddress + 16);
        EXPECT_EQ(pointer, moved->pointerToRawData + 16);
        // The record is read once by its RVA and once by its file offset. Both must give the 24
        // bytes it had in the input.
        Bytes atAddress(24), atPointer(24);
        ASSERT_TRUE(out.ReadRva(address, atAddress.data(), 24));
        ASSERT_TRUE(out.Source()->ReadAt(pointer, atPointer));
        EXPECT_EQ(atAddress, Bytes(input.begin() + recordPointer, input.begin() + recordPointer + 24));
        EXPECT_EQ(atPointer, atAddress);
        // The rest of .text is as it was.
        const PeSection* code = FindSection(out, ".text");
        ASSERT_NE(code, nullptr);
        Bytes codeBytes = SectionBytes(out, *code, static_cast<std::uint32_t>(text.size()));
        // Bytes 20 to 27 of the entry are the two patched fields. They are put back to their old
        // values, so that any other difference in .text shows up.
        for (int i = 20; i < 28; ++i) codeBytes[entry + i] = text[entry + i];
        EXPECT_EQ(FirstDifferences(codeBytes, text), "");
        const Bytes output = ReadBack(path);
        if (c.checksum) {
            // The offset at 0x3c leads to the PE signature. After 24 bytes of signature and file
            // header, the checksum is at offset 64 of the optional header.
            EXPECT_EQ(U32At(output, U32At(output, 0x3c) + 24 + 64), ReferenceChecksum(output));
        }
        for (const std::string& problem : CheckImage(output)) ADD_FAILURE() << problem;
    }
}

TEST(PeRewrite, DirectoryLargerThanOneReadIsReadWhole)
{
    // Long names put the directory's tables, names and leaf entries past 64 KiB.
    ResourceTree tree = SampleTree();
    for (int i = 0; i < 1500; ++i) {
        // The fixed part is 33 characters, or 66 bytes in UTF-16, so 1500 names alone take more
        // than 99000 bytes.
        std::u16string name = u"RESOURCE_WITH_A_RATHER_LONG_NAME_";
        for (const char digit : std::to_string(i)) name += char16_t(digit);
        tree.Put(Named(u"TABLE"), Named(name), 1033, ResourceData::FromBytes(Filled(3 + i % 5, std::uint8_t(i))));
    }
    const std::u16string path = WriteTemp(Build(LayoutImage(tree, After::Reloc, true)));
    const Snapshot before = SnapshotResources(path);
    // The 1500 added here and the 7 of SampleTree.
    ASSERT_EQ(before.size(), 1507u);
    ResourceUpdate update;
    // Nothing is changed between Begin and End, so any difference afterwards comes from reading or
    // writing the directory itself.
    ASSERT_EQ(update.Begin(path), FormatStatus::Ok);
    ASSERT_EQ(update.End(false), FormatStatus::Ok);
    EXPECT_EQ(SnapshotDifferences(before, SnapshotResources(path)), "");
}

TEST(PeRewrite, ChecksumRecomputedOnlyWhenPresent)
{
    struct Case {
        const char* label;
        bool checksum;
        bool oddLength;
    };
    const Case cases[] = {{"checksum, even", true, false}, {"checksum, odd length", true, true},
                          {"no checksum stays 0", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Image image = LayoutImage(SampleTree(), After::Nothing, true);
        image.checksum = c.checksum;
        // The overlay sets the parity of the file's length: 3 bytes make it odd and 4 keep it
        // even. An odd file ends in half a word, which the checksum has to count as well.
        image.overlay = Text(c.oddLength ? "odd" : "even");
        const std::u16string path = WriteTemp(Build(image));
        ASSERT_TRUE(Stamp(path, 5000));
        const Bytes output = ReadBack(path);
        EXPECT_EQ(output.size() % 2, c.oddLength ? 1u : 0u);
        const std::uint32_t stored = U32At(output, U32At(output, 0x3c) + 24 + 64);
        // A stored 0 means that the image had no checksum, and the rewrite must not invent one.
        if (c.checksum) EXPECT_EQ(stored, ReferenceChecksum(output));
        else EXPECT_EQ(stored, 0u);
    }
}

// The image's bytes in memory read and rewrite exactly as the same bytes in a file: the streamed copy
// then goes through memory instead of from file to file, also without a checksum to sum.
TEST(PeRewrite, AnImageInMemoryRewritesAsItsFileDoes)
{
    struct Case {
        const char* label;
        After after;
        bool checksum;
    };
    const Case cases[] = {{"in place, no checksum", After::Nothing, false},
                          {"in place, checksum", After::Nothing, true},
                          {"appended, no checksum", After::Data, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Image layout = LayoutImage(SampleTree(), c.after, true);
        layout.checksum = c.checksum;
        const Bytes input = Build(layout);
        const std::u16string folder = testfiles::NewFolder(u"memory") + platform::PathSeparator;
        const std::u16string path = folder + u"in.exe";
        testfiles::Write(path, ToString(input));

        PeImage fromFile, fromMemory;
        ASSERT_EQ(fromFile.Open(path), FormatStatus::Ok);
        // The source reads input in place, so input has to outlive the image and the tree whose
        // resources still point into it.
        ASSERT_EQ(fromMemory.Open(std::make_shared<MemorySource>(input)), FormatStatus::Ok);
        ResourceTree fileTree, memoryTree;
        ASSERT_EQ(fromFile.ReadResources(fileTree), FormatStatus::Ok);
        ASSERT_EQ(fromMemory.ReadResources(memoryTree), FormatStatus::Ok);
        // Checked first, because the loop below would pass without comparing anything if the tree
        // were empty.
        ASSERT_EQ(memoryTree.Count(), SampleTree().Count());
        memoryTree.ForEach([&](const ResourceKey& type, const ResourceKey& name, std::uint16_t language,
                               const ResourceData& data) {
            std::vector<std::uint8_t> inMemory, inFile;
            EXPECT_TRUE(data.Read(inMemory));
            const ResourceData* same = fileTree.Find(type, name, language);
            // Inside the lambda this leaves just the current call, and the walk goes on with the
            // next resource.
            ASSERT_NE(same, nullptr);
            EXPECT_TRUE(same->Read(inFile));
            EXPECT_EQ(inMemory, inFile);
            EXPECT_EQ(data.codePage, same->codePage);
        });

        // Both trees get the same replacement and the same removal, so the two outputs have to
        // match byte for byte.
        for (ResourceTree* tree : {&fileTree, &memoryTree}) {
            tree->Put(Named(u"BIN"), Id(300), 1033, ResourceData::FromBytes(Filled(5000, 42)));
            ASSERT_TRUE(tree->Remove(Id(16), Id(1), 1033));
        }
        // Unchanged resources are still read from the opened image while writing, so the output
        // goes to a new name beside the input.
        ASSERT_EQ(WriteWithResources(fromFile, fileTree, folder + u"file.exe"), FormatStatus::Ok);
        ASSERT_EQ(WriteWithResources(fromMemory, memoryTree, folder + u"memory.exe"), FormatStatus::Ok);
        const Bytes written = ReadBack(folder + u"memory.exe");
        EXPECT_EQ(FirstDifferences(written, ReadBack(folder + u"file.exe")), "");
        for (const std::string& problem : CheckImage(written)) ADD_FAILURE() << problem;
    }
}

TEST(PeRewrite, ResourcesFromFilesBetweenOldOnesKeepTheirBytes)
{
    // Summed output reads short old resources through a window of the target; ranges of other
    // files placed between them must not be served from it.
    for (bool checksum : {true, false}) {
        SCOPED_TRACE(checksum ? "checksum" : "no checksum");
        Image image = LayoutImage(SampleTree(), After::Nothing, true);
        image.checksum = checksum;
        const std::u16string path = WriteTemp(Build(image));
        // The range taken from the other file starts at the offset the neighbouring old resource
        // has in the target, so a window keyed by offset alone would hand out the target's bytes.
        std::uint64_t neighbour = 0;
        {
            // The inner block ends this reader before the update opens the same path; only the
            // offset is carried out of it.
            ResourceImage in;
            ASSERT_EQ(in.Load(path), FormatStatus::Ok);
            const ResourceData* old = in.FindExact(Id(6), Id(33), 1033);
            ASSERT_NE(old, nullptr);
            neighbour = old->offset;
        }
        // The small file is 64 KiB, so that the range starting at the neighbour's offset lies
        // within it. The large one is 3 MiB and is taken whole.
        const Bytes small = Filled(0x10000, 77), large = Filled(3u << 20, 78);
        const std::u16string smallPath = WriteTemp(small, u"small.bin"), largePath = WriteTemp(large, u"large.bin");
        const Snapshot before = SnapshotResources(path);
        {
            ResourceUpdate update;
            ASSERT_EQ(update.Begin(path), FormatStatus::Ok);
            // Id 34 sorts directly after the old string block 33, which puts the foreign range
            // among resources copied from the target.
            ASSERT_TRUE(update.UpdateFromFile(Id(6), Id(34), 1033, Opened(smallPath), neighbour, 150));
            ASSERT_TRUE(update.UpdateFromFile(Named(u"PAYLOAD"), Id(300), 1033, Opened(largePath), 0,
                                              static_cast<std::uint32_t>(large.size())));
            ASSERT_EQ(update.End(false), FormatStatus::Ok);
        }
        ResourceImage out;
        ASSERT_EQ(out.Load(path), FormatStatus::Ok);
        Bytes bytes;
        const ResourceData* part = out.FindExact(Id(6), Id(34), 1033);
        ASSERT_NE(part, nullptr);
        ASSERT_TRUE(out.ReadBytes(*part, bytes));
        // The pattern differs from the target's content, so bytes served from the wrong file would
        // not match.
        EXPECT_EQ(bytes, Bytes(small.begin() + std::ptrdiff_t(neighbour), small.begin() + std::ptrdiff_t(neighbour) + 150));
        const ResourceData* whole = out.FindExact(Named(u"PAYLOAD"), Id(300), 1033);
        ASSERT_NE(whole, nullptr);
        ASSERT_TRUE(out.ReadBytes(*whole, bytes));
        // A plain comparison, so that a failure does not print two vectors of 3 MiB.
        EXPECT_TRUE(bytes == large);
        Snapshot after = SnapshotResources(path);
        // With the two additions taken out, what remains must be exactly the old set.
        after.erase(SnapshotKey(u"#6", u"#34", 1033));
        after.erase(SnapshotKey(u"PAYLOAD", u"#300", 1033));
        EXPECT_EQ(SnapshotDifferences(before, after), "");
        const Bytes output = ReadBack(path);
        if (checksum) {
            EXPECT_EQ(U32At(output, U32At(output, 0x3c) + 24 + 64), ReferenceChecksum(output));
        }
    }
}

TEST(PeRewrite, CertificateIsDroppedAndOverlayKept)
{
    // Covers both ways of growing: .rsrc enlarged in place as the last section, and a new section
    // appended after .data.
    for (const After after : {After::Nothing, After::Data}) {
        Image image = LayoutImage(SampleTree(), after, true);
        image.overlay = Text("installer payload offsets relative to here");
        image.certificate = Text("\x08\x00\x00\x00\x00\x02\x02\x00 signature blob");
        const Bytes input = Build(image);
        const std::u16string path = WriteTemp(input);
        ASSERT_TRUE(Stamp(path, 20000));
        const Bytes output = ReadBack(path);
        // Data directories start 112 bytes into a PE32+ optional header. The certificate is entry
        // 4, so its offset and size lie at 4 * 8 = 32 and at 36.
        const std::uint32_t directories = U32At(output, 0x3c) + 24 + 112;
        EXPECT_EQ(U32At(output, directories + 32), 0u);
        EXPECT_EQ(U32At(output, directories + 36), 0u);
        const std::string text = ToString(output);
        EXPECT_EQ(text.find("signature blob"), std::string::npos);
        // Only the zero padding that aligned the certificate follows the overlay now.
        const std::size_t overlayAt = text.rfind(ToString(image.overlay));
        ASSERT_NE(overlayAt, std::string::npos);
        // The overlay has 42 characters, and the certificate had to start at a multiple of 8,
        // which left 6 zero bytes between them.
        EXPECT_EQ(text.substr(overlayAt + image.overlay.size()), std::string(6, '\0'));
        for (const std::string& problem : CheckImage(output)) ADD_FAILURE() << problem;
    }
}

TEST(PeRewrite, FailedAndDiscardedCyclesLeaveTheTargetAlone)
{
    // .data after .rsrc and no room for another section header: growth cannot be placed.
    Image image = LayoutImage(SampleTree(), After::Data, true);
    // The section headers start at 0x188 and three of them take 120 bytes, which ends exactly at
    // 0x200. A fourth, needed to append a section, has no room.
    image.sizeOfHeaders = 0x200;
    const Bytes input = Build(image);
    const std::u16string path = WriteTemp(input);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();

    {
        ResourceUpdate update;
        ASSERT_EQ(update.Begin(path), FormatStatus::Ok);
        ASSERT_TRUE(update.Update(Named(u"BIN"), Id(300), 1033, Filled(20000, 1)));
        // The refusal comes from End, not from Update, because the layout is worked out once all
        // changes are known.
        EXPECT_EQ(update.End(false), FormatStatus::LayoutRefused);
    }
    EXPECT_EQ(FirstDifferences(ReadBack(path), input), "");
    {
        ResourceUpdate update;
        ASSERT_EQ(update.Begin(path), FormatStatus::Ok);
        ASSERT_TRUE(update.Update(Named(u"BIN"), Id(300), 1033, Filled(10, 1)));
        // Passing true discards the changes, and that counts as success.
        EXPECT_EQ(update.End(true), FormatStatus::Ok);
    }
    {
        ResourceUpdate update;   // destroyed without End: discarded
        ASSERT_EQ(update.Begin(path), FormatStatus::Ok);
        ASSERT_TRUE(update.Update(Named(u"BIN"), Id(300), 1033, Filled(10, 1)));
    }
    EXPECT_EQ(FirstDifferences(ReadBack(path), input), "");
    // The target is the folder's one entry, so neither the refused cycle nor the discarded ones
    // left a temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    // A small change still fits the section's gap.
    ASSERT_TRUE(Stamp(path, 100));
    for (const std::string& problem : CheckImage(ReadBack(path))) ADD_FAILURE() << problem;
}

TEST(PeRewrite, ReadWriteReadGivesAnEqualTree)
{
    for (bool pe32Plus : {true, false}) {
        const std::u16string path = WriteTemp(Build(LayoutImage(SampleTree(), After::Reloc, pe32Plus)));
        const Snapshot before = SnapshotResources(path);
        ResourceUpdate update;
        ASSERT_EQ(update.Begin(path), FormatStatus::Ok);
        ASSERT_EQ(update.End(false), FormatStatus::Ok);
        EXPECT_EQ(SnapshotDifferences(before, SnapshotResources(path)), "");
        // Looks at the values themselves, because a code page or neutral language lost in reading
        // would be missing from both snapshots and go unnoticed above.
        EXPECT_EQ(before.at(SnapshotKey(u"#6", u"#33", 1031)).codePage, 1252u);
        EXPECT_TRUE(before.count(SnapshotKey(u"MYDATA", u"ZED", 0)));
    }
}

TEST(PeRewrite, ImageWithoutResourcesGetsASection)
{
    Image image;
    image.sections.push_back({".text", Filled(0x300, 1), 0x60000020});
    image.sections.push_back({".data", Filled(0x40, 2), 0xC0000040});
    const std::u16string path = WriteTemp(Build(image));
    // An image without a resource directory gives an empty set.
    EXPECT_TRUE(SnapshotResources(path).empty());
    ASSERT_TRUE(Stamp(path, 64));
    const Snapshot after = SnapshotResources(path);
    // Stamp replaces nothing here, so its two updates are simply the whole content.
    EXPECT_EQ(after.size(), 2u);
    for (const std::string& problem : CheckImage(ReadBack(path))) ADD_FAILURE() << problem;
}

TEST(PeRewrite, UpdateSemantics)
{
    const std::u16string path = WriteTemp(Build(LayoutImage(SampleTree(), After::Nothing, true)));
    // One open file serves several updates, each with its own range, and is shared with the update
    // until the data is written.
    const std::shared_ptr<platform::InputFile> source = Opened(WriteTemp(Filled(70000, 9), u"package.qpk"));
    ResourceUpdate update;
    ASSERT_EQ(update.Begin(path), FormatStatus::Ok);
    // Replacing keeps the code page; an empty update stores a 0-byte resource, not a deletion.
    ASSERT_TRUE(update.Update(Id(6), Id(33), 1031, {}));
    // Differs in case from the stored type "bin" and from "BIN" below, yet replaces the one and
    // joins the other.
    ASSERT_TRUE(update.Update(Named(u"Bin"), Id(300), 1033, Filled(3, 3)));
    ASSERT_TRUE(update.UpdateFromFile(Named(u"BIN"), Id(301), 1033, source, 0, 70000));
    ASSERT_TRUE(update.UpdateFromFile(Named(u"BIN"), Id(302), 1033, source, 100, 50));
    // A range that runs past the end of the file is refused.
    EXPECT_FALSE(update.UpdateFromFile(Named(u"BIN"), Id(303), 1033, source, 69990, 50));
    // The refused range does not spoil the cycle: End still writes the updates that were accepted.
    ASSERT_EQ(update.End(false), FormatStatus::Ok);

    const Snapshot after = SnapshotResources(path);
    EXPECT_EQ(after.at(SnapshotKey(u"#6", u"#33", 1031)), (SnapshotEntry{1252, {}}));
    EXPECT_EQ(after.at(SnapshotKey(u"BIN", u"#300", 1033)).bytes, Filled(3, 3));
    EXPECT_EQ(after.at(SnapshotKey(u"BIN", u"#301", 1033)).bytes, Filled(70000, 9));
    const Bytes whole = Filled(70000, 9);
    // Offset 100 and length 50 select bytes 100 to 149 of the source.
    EXPECT_EQ(after.at(SnapshotKey(u"BIN", u"#302", 1033)).bytes, Bytes(whole.begin() + 100, whole.begin() + 150));
    EXPECT_EQ(after.count(SnapshotKey(u"BIN", u"#303", 1033)), 0u);
}

TEST(PeRewrite, FindChoosesNeutralThenEnglishThenFirst)
{
    ResourceTree tree;
    tree.Put(Id(6), Id(1), 1036, ResourceData::FromBytes(Text("fr")));
    tree.Put(Id(6), Id(1), 1033, ResourceData::FromBytes(Text("en")));
    tree.Put(Id(6), Id(1), 0, ResourceData::FromBytes(Text("neutral")));
    tree.Put(Id(6), Id(2), 1036, ResourceData::FromBytes(Text("fr")));
    tree.Put(Id(6), Id(2), 1033, ResourceData::FromBytes(Text("en")));
    tree.Put(Id(6), Id(3), 1041, ResourceData::FromBytes(Text("ja")));
    tree.Put(Id(6), Id(3), 1036, ResourceData::FromBytes(Text("fr")));
    ResourceImage image;
    ASSERT_EQ(image.Load(WriteTemp(Build(WithResources(tree)))), FormatStatus::Ok);
    // Id 1 has a neutral entry and id 2 has none, so English wins there. Id 3 has neither and gets
    // 1036 although 1041 was put first, because languages are ordered by number.
    const std::pair<std::uint16_t, const char*> expected[] = {{1, "neutral"}, {2, "en"}, {3, "fr"}};
    for (const auto& [id, text] : expected) {
        const ResourceData* data = image.Find(Id(6), Id(id));
        ASSERT_NE(data, nullptr);
        Bytes bytes;
        ASSERT_TRUE(image.ReadBytes(*data, bytes));
        EXPECT_EQ(ToString(bytes), text) << id;
    }
    // FindExact does not fall back to another language: id 2 has no neutral entry, so the result
    // is null although Find succeeds for the same id.
    EXPECT_EQ(image.FindExact(Id(6), Id(2), 0), nullptr);
    EXPECT_NE(image.FindExact(Id(6), Id(2), 1036), nullptr);
    EXPECT_EQ(image.Find(Id(6), Id(4)), nullptr);
}

TEST(PeRewrite, GrowthPastTwoGibibytesOfImageIsRefused)
{
    // A large uninitialised section puts .rsrc just below 2 GiB, with a small file.
    Image image = WithResources(SampleTree());
    image.sections.insert(image.sections.begin() + 1, {".bss", {}, 0xC0000080, 0x7FFB0000, false});
    // .text takes the page at 0x1000 and .bss starts at 0x2000, so .rsrc begins at 0x2000 +
    // 0x7FFB0000. That leaves 0x4E000 bytes below 2 GiB.
    ASSERT_EQ(SectionRva(image, 2), 0x7FFB2000u);
    // Resource leaves store the RVA of their data, so the section has to be built again for its
    // new address. The directory, too, must now name section 2.
    image.sections[2].data = ResourceSection(SampleTree(), SectionRva(image, 2));
    image.directories[2] = {2, 0, static_cast<std::uint32_t>(image.sections[2].data.size())};
    const std::u16string path = WriteTemp(Build(image));
    // Returns the status of End, so that one helper serves both the accepted and the refused size.
    const auto writeBin = [&path](std::size_t size) {
        ResourceUpdate update;
        EXPECT_EQ(update.Begin(path), FormatStatus::Ok);
        EXPECT_TRUE(update.Update(Named(u"BIN"), Id(300), 1033, Filled(size, 42)));
        return update.End(false);
    };
    // Up to 2 GiB the image grows as usual, ending at 2 GiB at most.
    ASSERT_EQ(writeBin(0x40000), FormatStatus::Ok);
    const Bytes grown = ReadBack(path);
    for (const std::string& problem : CheckImage(grown)) ADD_FAILURE() << problem;
    PeImage read;
    ASSERT_EQ(read.Open(path), FormatStatus::Ok);
    EXPECT_LE(read.SizeOfImage(), 0x80000000u);
    // Further growth is refused and leaves the file as it was.
    EXPECT_EQ(writeBin(0x60000), FormatStatus::TooLarge);
    EXPECT_EQ(FirstDifferences(ReadBack(path), grown), "");
}
