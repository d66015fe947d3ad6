// Truncated and lying images are refused before anything is written, and never read out of bounds.
#include <gtest/gtest.h>

#include <functional>

#include "pe/ByteSource.h"
#include "pe/PeChecksum.h"
#include "pe/PeImage.h"
#include "formats/ResourceImage.h"
#include "resources/ResourceUpdate.h"
#include "support/FileHelpers.h"
#include "support/FormatStatusPrint.h"
#include "support/PeBuilder.h"

using namespace testpe;

namespace {

// Builds one small valid image, damages a chosen header or directory field in a copy, and expects
// the same refusal whichever way the image is opened. Valid gives the bytes and the file offset of
// the resource directory, the Put helpers overwrite little-endian fields at fixed offsets, and
// Parse opens the image and then reads its resources. The update path must refuse at Begin and
// leave the file's bytes alone. The checksum test shares the fixture but needs just its bytes.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// The signature and file header take 4 + 20 bytes. A PE32+ optional header with 16 data
// directories takes 112 + 16 * 8 = 240, which puts the section headers at 0x188.
constexpr std::size_t Nt = 0x80, Optional = Nt + 24, SectionTable = Optional + 240;

struct Fixture {
    Bytes bytes;
    std::size_t rsrc = 0;   // file offset of the resource directory
};

// Named entries come before numbered ones in a resource directory, so entry 0 of the root is BIN.
// The cases rely on this when they damage a name or walk down entry 0.
Fixture Valid()
{
    ResourceTree tree;
    tree.Put(ResourceKey::Name(u"BIN"), ResourceKey::Id(300), 1033, ResourceData::FromBytes(Text("payload")));
    tree.Put(ResourceKey::Id(6), ResourceKey::Id(33), 1033, ResourceData::FromBytes(Text("strings")));
    const Image image = WithResources(tree);
    return {Build(image), SectionPointer(image, 1)};
}

// Offset of the first entry's subtable (or leaf) at each level, walking entry 0 down.
std::size_t FirstChild(const Fixture& f, std::size_t tableOffset) { return U32At(f.bytes, f.rsrc + tableOffset + 20) & 0x7FFFFFFF; }

// Opens the image and reads its resource directory, as every reader of the image does first.
template <class Where> FormatStatus Parse(Where where)
{
    PeImage image;
    ResourceTree tree;
    // ReadResources runs only after a successful Open, so the status tells which of the two steps
    // refused the image.
    const FormatStatus opened = image.Open(where);
    return opened == FormatStatus::Ok ? image.ReadResources(tree) : opened;
}

// MemorySource reads the bytes in place, so they must stay alive until Parse returns.
FormatStatus ParseInMemory(const Bytes& bytes)
{
    return Parse(std::make_shared<MemorySource>(bytes));
}

} // namespace

TEST(PeHostile, RefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* label;
        std::function<void(Fixture&)> damage;
        FormatStatus expected;
    };
    // SectionTable + 40 is the header of .rsrc, the second section. Within it, 8 is the virtual
    // size, 16 the raw size and 20 the raw pointer. In a resource table the first entry follows a
    // 16-byte header, with its name at 16 and its child at 20.
    const Case cases[] = {
        {"empty file", [](Fixture& f) { f.bytes.clear(); }, FormatStatus::NotAnImage},
        {"truncated DOS header", [](Fixture& f) { f.bytes.resize(30); }, FormatStatus::NotAnImage},
        {"e_lfanew past the end", [](Fixture& f) { Put32(f.bytes, 0x3c, 0xFFFFFF00); }, FormatStatus::NotAnImage},
        {"no PE signature", [](Fixture& f) { f.bytes[Nt + 1] = 'X'; }, FormatStatus::NotAnImage},
        {"unknown optional header", [](Fixture& f) { Put16(f.bytes, Optional, 0x107); }, FormatStatus::NotAnImage},
        {"optional header past the end", [](Fixture& f) { Put32(f.bytes, 0x3c, std::uint32_t(f.bytes.size() - 30)); },
         FormatStatus::NotAnImage},
        {"section table overruns the file", [](Fixture& f) { Put16(f.bytes, Nt + 6, 0xFFFF); }, FormatStatus::BadHeaders},
        {"section data past the end", [](Fixture& f) { Put32(f.bytes, SectionTable + 40 + 16, 0x10000000); },
         FormatStatus::BadHeaders},
        {"section end overflows 32 bits",
         [](Fixture& f) {
             // Added to a section RVA of 0x100 or more, this virtual size passes 2^32. A check
             // done in 32 bits would see a small end address and accept it.
             Put32(f.bytes, SectionTable + 40 + 8, 0xFFFFFF00);
         },
         FormatStatus::BadHeaders},
        {"resources in a section without raw pointer", [](Fixture& f) { Put32(f.bytes, SectionTable + 40 + 20, 0); },
         FormatStatus::BadResources},
        {"file alignment 0", [](Fixture& f) { Put32(f.bytes, Optional + 36, 0); }, FormatStatus::BadHeaders},
        {"too many data directories", [](Fixture& f) { Put32(f.bytes, Optional + 108, 1000); }, FormatStatus::BadHeaders},
        {"directory outside the section",
         [](Fixture& f) { Put32(f.bytes, Optional + 112 + 16, U32At(f.bytes, Optional + 112 + 16) + 0x100000); },
         FormatStatus::BadResources},
        {"subtable outside the section", [](Fixture& f) { Put32(f.bytes, f.rsrc + 20, 0xFFFFFFF0); }, FormatStatus::BadResources},
        {"table pointing at itself", [](Fixture& f) { Put32(f.bytes, f.rsrc + 20, 0x80000000); }, FormatStatus::BadResources},
        {"subtable pointing back at the root",
         [](Fixture& f) { Put32(f.bytes, f.rsrc + FirstChild(f, 0) + 20, 0x80000000); }, FormatStatus::BadResources},
        {"entry counts overflow", [](Fixture& f) { Put32(f.bytes, f.rsrc + 12, 0xFFFFFFFF); }, FormatStatus::BadResources},
        {"leaf at the type level", [](Fixture& f) { Put32(f.bytes, f.rsrc + 20, FirstChild(f, 0)); }, FormatStatus::BadResources},
        {"subtable at the language level",
         [](Fixture& f) {
             // Two steps down from the root lead to the language table. Its entry is then pointed
             // back at that table with the high bit set, which marks a subtable where a leaf is
             // due.
             const std::size_t language = FirstChild(f, FirstChild(f, 0));
             Put32(f.bytes, f.rsrc + language + 20, 0x80000000 | std::uint32_t(language));
         },
         FormatStatus::BadResources},
        {"name outside the section", [](Fixture& f) { Put32(f.bytes, f.rsrc + 16, 0xFFFFFFF0); }, FormatStatus::BadResources},
        {"DataRVA not mappable",
         [](Fixture& f) {
             // Three steps lead through type, name and language to the leaf, whose first field is
             // the data's RVA and whose second, 4 bytes on, is its size.
             const std::size_t leaf = FirstChild(f, FirstChild(f, FirstChild(f, 0)));
             Put32(f.bytes, f.rsrc + leaf, 0xFFFFFF00);
         },
         FormatStatus::BadResources},
        {"data size past the section",
         [](Fixture& f) {
             const std::size_t leaf = FirstChild(f, FirstChild(f, FirstChild(f, 0)));
             Put32(f.bytes, f.rsrc + leaf + 4, 0x7FFFFFFF);
         },
         FormatStatus::BadResources},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh fixture for each case, because the damage is done in place and must not add up.
        Fixture f = Valid();
        c.damage(f);
        const std::u16string path = testfiles::NewFolder(u"hostile") + u"/bad.exe";
        testfiles::Write(path, ToString(f.bytes));
        EXPECT_EQ(Parse(path), c.expected);
        EXPECT_EQ(ParseInMemory(f.bytes), c.expected);
        ResourceUpdate update;
        EXPECT_EQ(update.Begin(path), c.expected);
        // End reports NotOpened rather than Ok, so a caller that ignores the failed Begin still
        // learns that nothing was written.
        EXPECT_EQ(update.End(false), FormatStatus::NotOpened);   // nothing was begun
        EXPECT_EQ(ToBytes(testfiles::Read(path)), f.bytes);
    }
}

TEST(PeHostile, EveryTruncationIsRefused)
{
    const Fixture f = Valid();
    const std::u16string path = testfiles::NewFolder(u"truncated") + u"/cut.exe";
    // Steps of 3 pass through odd and even lengths and all four remainders modulo 4. The full
    // length is left out by the loop's bound, since that file is valid.
    for (std::size_t size = 0; size < f.bytes.size(); size += 3) {
        testfiles::Write(path, ToString(Bytes(f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(size))));
        EXPECT_NE(Parse(path), FormatStatus::Ok) << size;
        EXPECT_NE(ParseInMemory(Bytes(f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(size))), FormatStatus::Ok) << size;
    }
}

TEST(PeChecksum, StreamedInAnyPiecesEqualsTheReference)
{
    // 2 MiB of 0xFF: the largest words, so that a sum held too long in a narrow lane overflows.
    const std::pair<std::size_t, std::uint8_t> cases[] = {{1000, 0xA5}, {1001, 0xA5}, {4097, 0xA5}, {(2u << 20) + 1, 0xFF}};
    for (const auto& [size, fill] : cases) {
        Bytes file = Valid().bytes;
        // Resizing cuts or pads the file, so it need not be a loadable image any more. The
        // checksum works on plain bytes and does not mind.
        file.resize(size, fill);
        file[size - 1] = 0xFF;   // the odd byte must count as a low byte
        // The field itself is summed as zeros.
        Put32(file, Optional + 64, 0);
        const std::uint32_t expected = ReferenceChecksum(file);
        // Pieces of 1 and 3 bytes split 16-bit words between calls, so the sum has to carry a
        // pending byte from one Add to the next. Pieces of 64 keep words whole.
        for (std::size_t piece : {1, 3, 64}) {
            PeChecksum sum;
            for (std::size_t at = 0; at < file.size(); at += piece)
                sum.Add(file.data() + at, std::min(piece, file.size() - at));
            EXPECT_EQ(sum.Finish(), expected) << size << " in pieces of " << piece;
        }
    }
}

// .text moved down over the resource RVA, its bytes an empty directory: the reader took the
// resources from .text while the rewrite replaced .rsrc, so an added resource never read back.
TEST(PeHostile, SectionsOverlappingInMemoryAreRefused)
{
    ResourceTree tree;
    tree.Put(ResourceKey::Name(u"BIN"), ResourceKey::Id(300), 1033, ResourceData::FromBytes(Text("payload")));
    Image layout = WithResources(tree);
    // The size stays the same and only the content becomes zeros, which read as a directory with
    // no entries.
    layout.sections[0].data.assign(layout.sections[0].data.size(), 0);
    Bytes bytes = Build(layout);
    const std::uint32_t rsrcRva = SectionRva(layout, 1);
    // Offset 12 of a section header is its RVA. Only the header is patched, after building, so the
    // data stays where the builder put it in the file.
    Put32(bytes, SectionTable + 12, rsrcRva - 0x100);   // .text now maps [rsrc - 0x100, rsrc + 0x200)

    const std::u16string path = testfiles::NewFolder(u"overlap") + u"/overlap.exe";
    testfiles::Write(path, ToString(bytes));
    EXPECT_EQ(Parse(path), FormatStatus::BadHeaders);
    EXPECT_EQ(ParseInMemory(bytes), FormatStatus::BadHeaders);
    ResourceUpdate update;
    EXPECT_EQ(update.Begin(path), FormatStatus::BadHeaders);
    EXPECT_EQ(ToBytes(testfiles::Read(path)), bytes);

    // Sections that only touch are fine.
    Put32(bytes, SectionTable + 12, rsrcRva - 0x300);
    testfiles::Write(path, ToString(bytes));
    ResourceImage image;
    EXPECT_EQ(image.Load(path), FormatStatus::Ok);
    ASSERT_NE(image.Find(ResourceKey::Name(u"BIN"), ResourceKey::Id(300)), nullptr);
}
