// Streaming a plan: the output must be the input spliced and patched as the plan says, whichever way
// each stretch reaches the file (file to file, through memory, through the read window).
#include <gtest/gtest.h>

#include <memory>

#include "pe/ByteSource.h"
#include "pe/PeFormat.h"
#include "pe/RewriteStream.h"
#include "platform/FileIo.h"
#include "platform/Platform.h"
#include "support/FileHelpers.h"
#include "support/FormatStatusPrint.h"
#include "support/PeBuilder.h"

using namespace testpe;

namespace {

constexpr std::uint32_t CheckSumAt = 0x80 + pe::NtOptionalHeader + pe::OptCheckSum;

Bytes Filled(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 11 + (i >> 9));
    return bytes;
}

std::u16string WriteTemp(const Bytes& bytes, const std::u16string& name)
{
    const std::u16string path = testfiles::NewFolder(u"stream") + platform::PathSeparator + name;
    testfiles::Write(path, ToString(bytes));
    return path;
}

// What the plan asks for, worked out on whole buffers: the patches laid over the input, then the
// ranges replaced.
Bytes Expected(const Bytes& input, const RewritePlan& plan, const Bytes& section)
{
    Bytes patched = input;
    for (const auto& [at, bytes] : plan.patches)
        std::copy(bytes.begin(), bytes.end(), patched.begin() + std::ptrdiff_t(at));
    Bytes out;
    std::size_t at = 0;
    for (const RewritePlan::Edit& e : plan.edits) {
        out.insert(out.end(), patched.begin() + std::ptrdiff_t(at), patched.begin() + std::ptrdiff_t(e.start));
        if (e.resources) {
            Bytes placed(e.newLength, 0);
            std::copy(section.begin(), section.end(), placed.begin() + std::ptrdiff_t(plan.resourcePadding));
            out.insert(out.end(), placed.begin(), placed.end());
        }
        at = e.end;
    }
    out.insert(out.end(), patched.begin() + std::ptrdiff_t(at), patched.end());
    return out;
}

void Patch(RewritePlan& plan, std::uint64_t at, std::size_t length, std::uint8_t seed)
{
    plan.patches[at] = Bytes(length, seed);
}

} // namespace

TEST(RewriteStream, OutputIsTheInputSplicedAndPatched)
{
    const Bytes input = Filled(0x140000, 1);   // more than one 1 MiB chunk
    const std::u16string inputPath = WriteTemp(input, u"input.exe");
    const Bytes other = Filled(0x30000, 2);
    auto otherFile = std::make_shared<platform::InputFile>();
    ASSERT_TRUE(otherFile->Open(WriteTemp(other, u"other.bin")));
    auto inputFile = std::make_shared<platform::InputFile>();
    ASSERT_TRUE(inputFile->Open(inputPath));

    // Resources from memory, from another file, and from the input itself at an offset the other
    // file's range also starts at, so that a window kept for the wrong file would show.
    ResourceTree tree;
    tree.Put(ResourceKey::Id(6), ResourceKey::Id(1), 1033, ResourceData::FromBytes(Filled(77, 3)));
    tree.Put(ResourceKey::Id(6), ResourceKey::Id(2), 1033, ResourceData::FromFile(inputFile, 0x1000, 300));
    tree.Put(ResourceKey::Id(6), ResourceKey::Id(3), 1033, ResourceData::FromFile(otherFile, 0x1000, 300));
    tree.Put(ResourceKey::Id(10), ResourceKey::Id(4), 1033, ResourceData::FromFile(otherFile, 0, 0x30000));
    RsrcLayout layout;
    ASSERT_TRUE(BuildRsrcLayout(tree, 0x5000, layout));
    Bytes section = layout.directory;
    for (const RsrcLayout::Blob& blob : layout.blobs) {
        section.resize(blob.offset, 0);
        Bytes data;
        ASSERT_TRUE(blob.data->Read(data));
        section.insert(section.end(), data.begin(), data.end());
    }
    const std::uint64_t sectionRaw = (section.size() + 0x1FF) / 0x200 * 0x200;

    struct Case {
        const char* label;
        bool checksum;
        bool appended;   // the resources inserted at the end, after padding, rather than replacing a range
        bool chained;    // patches close enough all the way to make one stretch longer than a chunk
    };
    const Case cases[] = {{"replaced, no checksum", false, false, false}, {"replaced, checksum", true, false, false},
                          {"appended, no checksum", false, true, false}, {"appended, checksum", true, true, false},
                          {"chained, no checksum", false, false, true}, {"chained, checksum", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RewritePlan plan;
        plan.layout = layout;
        plan.checksum = c.checksum;
        plan.checkSumOffset = CheckSumAt;
        // Patches close together (copied as one stretch), one far off and one just before the
        // replaced range; chained, one of them lies across the end of the stretch's first chunk.
        Patch(plan, 6, 2, 0xA1);
        Patch(plan, CheckSumAt, 4, 0);
        Patch(plan, 0x300, 40, 0xA2);
        Patch(plan, 0x40010, 8, 0xA3);
        Patch(plan, 0x10FFFC, 4, 0xA5);
        if (c.chained) {
            for (std::uint64_t at = 0x8400; at < 0x108400; at += 0x8000) Patch(plan, at, 4, std::uint8_t(at >> 12));
            Patch(plan, 0xFFFFE, 4, 0xA4);
        }
        if (c.appended) {
            plan.appended = true;
            plan.resourcePadding = 0x1F0;
            plan.edits.push_back({0x120010, 0x120010, plan.resourcePadding + sectionRaw, true});
            plan.edits.push_back({0x130000, 0x138000, 0, false});
        } else {
            plan.edits.push_back({0x110000, 0x118000, sectionRaw, true});
            plan.edits.push_back({0x13FF00, input.size(), 0, false});
        }
        const std::u16string outPath = WriteTemp({}, u"out.exe");
        ASSERT_EQ(WriteRewrite(plan, FileSource(*inputFile), outPath, platform::Durability::Scratch), FormatStatus::Ok);
        const Bytes output = ToBytes(testfiles::Read(outPath));
        Bytes expected = Expected(input, plan, section);
        if (c.checksum) {
            EXPECT_EQ(U32At(output, CheckSumAt), ReferenceChecksum(expected));
            std::copy_n(output.begin() + CheckSumAt, 4, expected.begin() + CheckSumAt);
        }
        ASSERT_EQ(output.size(), expected.size());
        EXPECT_EQ(FirstDifferences(output, expected), "");
    }
}

TEST(RewriteStream, AnUnreadableResourceFailsTheWrite)
{
    const Bytes input = Filled(0x2000, 4);
    platform::InputFile inputFile;
    ASSERT_TRUE(inputFile.Open(WriteTemp(input, u"input.exe")));
    auto shortFile = std::make_shared<platform::InputFile>();
    ASSERT_TRUE(shortFile->Open(WriteTemp(Filled(100, 5), u"short.bin")));
    ResourceTree tree;
    tree.Put(ResourceKey::Id(10), ResourceKey::Id(1), 0, ResourceData::FromFile(shortFile, 50, 100));   // past its end
    for (bool checksum : {false, true}) {
        SCOPED_TRACE(checksum ? "checksum" : "no checksum");
        RewritePlan plan;
        ASSERT_TRUE(BuildRsrcLayout(tree, 0x3000, plan.layout));
        plan.checksum = checksum;
        plan.checkSumOffset = CheckSumAt;
        plan.edits.push_back({0x1000, 0x1200, 0x200, true});
        EXPECT_EQ(WriteRewrite(plan, FileSource(inputFile), WriteTemp({}, u"out.exe"), platform::Durability::Scratch),
                  FormatStatus::WriteFailed);
    }
}
