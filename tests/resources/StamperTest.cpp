// The stamping operations on a real target: handles, embedded files and string-table entries.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/DiagnosticLog.h"
#include "platform/Platform.h"
#include "resources/StamperHandle.h"
#include "resources/ResourceStamper.h"
#include "support/FileHelpers.h"
#include "support/ResourceBytes.h"
#include "support/StampFixture.h"

using stampfixture::Bytes;
using stampfixture::FileBytes;

namespace {

const ResourceKey StringType = ResourceKey::Id(ResourceTypeString);
const ResourceKey Bin = ResourceKey::Name(u"BIN");

// String ids map to blocks of 16: 519 / 16 + 1 = 33 with remainder 7, and 516 gives block 33,
// entry 4. A missing block reads as sixteen empty strings, so this helper cannot tell it from a
// block whose entries are all empty.
std::array<std::u16string, 16> Block33(const std::u16string& file, std::uint16_t language)
{
    const auto bytes = stampfixture::Resource(file, StringType, ResourceKey::Id(33), language);
    return bytes ? resbytes::StringEntries(*bytes) : std::array<std::u16string, 16>{};
}

// Everything but the resources a step meant to change must stay byte-identical.
void ExpectOthersUnchanged(const std::u16string& before, const std::u16string& after,
                           const std::vector<std::u16string>& changed)
{
    auto old = stampfixture::AllResources(before);
    auto now = stampfixture::AllResources(after);
    // The changed labels go from both lists, because a resource that was added exists only in the
    // later one while a replaced one is in both with different content.
    const auto drop = [&](auto& list) {
        std::erase_if(list, [&](const auto& entry) {
            return std::find(changed.begin(), changed.end(), entry.first) != changed.end();
        });
    };
    drop(old);
    drop(now);
    EXPECT_EQ(old, now);
}

} // namespace

TEST(Stamper, AHandleWithoutStamperRefusesEverything)
{
    StamperHandle handle;
    EXPECT_EQ(StampFileResource(handle, ResourceType(u"BIN"), u"x", 300, 1), StampNoStamper);
    EXPECT_EQ(StampStringEntry(handle, u"x", 519, 1033, 1), StampNoStamper);
    EXPECT_EQ(StampIcons(handle, u"x.ico", 100), StampNoStamper);
    EXPECT_EQ(StampVersion(handle, u"1.2.3.4"), StampNoStamper);
    // Destroying a handle that holds nothing counts as success, unlike the stamping calls above.
    EXPECT_EQ(DestroyStamper(handle), StampOk);
    ASSERT_EQ(CreateStamper(handle, u"t.exe"), StampOk);
    ASSERT_TRUE(handle);
    EXPECT_EQ(DestroyStamper(handle), StampOk);
    EXPECT_FALSE(handle);
}

TEST(Stamper, AnEmptyTargetPathIsRefusedByEveryOperation)
{
    StamperHandle handle;
    // Creation accepts even an empty path; it is the operations that refuse it.
    ASSERT_EQ(CreateStamper(handle, u""), StampOk);
    // The source is a file that exists, so a code about the source cannot stand in for the missing
    // target path.
    EXPECT_EQ(StampFileResource(handle, ResourceType(u"BIN"), stampfixture::TargetPath(), 300, 0), StampNoTargetPath);
    EXPECT_EQ(StampStringEntry(handle, u"x", 519, 1033, 0), StampNoTargetPath);
    EXPECT_EQ(StampIcons(handle, u"x.ico", 100), StampNoTargetPath);
    // The version's first step tries to load the target.
    EXPECT_EQ(StampVersion(handle, u"1.2.3.4"), StampTargetNotLoadable);
}

TEST(Stamper, StringEntriesReplaceOneEntryOfOneLanguagesBlock)
{
    // mustExist 1 asks for the block to be there already, while 0 lets it be made. The block
    // column is compared for rows that expect StampOk; the others are judged by the file's bytes.
    struct EntryCase {
        const char* label;
        std::uint32_t stringId;
        std::uint16_t language;
        int mustExist;
        std::u16string text;
        int expected;
        std::array<std::u16string, 16> block;   // block 33 in that language afterwards
    };
    std::array<std::u16string, 16> english{};
    english[0] = u"Neighbour";
    english[4] = u"template.qpk";
    english[7] = u"Mein Programm";
    // Copied before entry 7 is cleared, so the neighbours at 0 and 4 stay in the expected block.
    std::array<std::u16string, 16> emptied = english;
    emptied[7].clear();
    // A block made new has no neighbours to keep, so everything but entry 7 is empty.
    std::array<std::u16string, 16> russianNew{};
    russianNew[7] = u"\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u0430";
    std::array<std::u16string, 16> german{};
    german[0] = u"Nachbar";
    german[4] = u"demo.qpk";
    german[7] = u"Anwendung";
    const EntryCase cases[] = {
        {"display name in 1033", 519, 1033, 1, u"Mein Programm", StampOk, english},
        {"package name in 1031 keeps both neighbours", 516, 1031, 1, u"demo.qpk", StampOk, german},
        {"empty text empties the entry", 519, 1033, 1, u"", StampOk, emptied},
        {"block missing in 1049, must exist", 519, 1049, 1, u"x", StampResourceMissing, {}},
        {"block missing in 1049, made new", 519, 1049, 0, russianNew[7], StampOk, russianNew},
        {"a block too long for its buffer", 519, 1033, 1, std::u16string(4200, u'x'), StampUpdateFailed,
         {u"Neighbour", {}, {}, {}, u"template.qpk", {}, {}, u"Application"}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::u16string target = stampfixture::CopyOfTarget(u"entry");
        ASSERT_FALSE(target.empty());
        const std::vector<std::uint8_t> before = FileBytes(target);
        StamperHandle handle;
        CreateStamper(handle, target);
        // gtest evaluates the streamed message only when the comparison fails, so a passing row
        // stamps once; after a failure the second call runs on whatever the first one left.
        EXPECT_EQ(StampStringEntry(handle, c.text, c.stringId, c.language, c.mustExist), c.expected)
            << StampResultName(StampStringEntry(handle, c.text, c.stringId, c.language, c.mustExist));
        if (c.expected != StampOk) {
            EXPECT_EQ(FileBytes(target), before);
            continue;
        }
        EXPECT_EQ(Block33(target, c.language), c.block);
        // Labels have the form type/name/language, here "#6/#33/1033". The digits are ASCII, so
        // each char can be widened to one UTF-16 unit.
        std::u16string label = u"#6/#33/";
        for (const char ch : std::to_string(c.language)) label += char16_t(ch);
        ExpectOthersUnchanged(stampfixture::TargetPath(), target, {label});
    }
}

TEST(Stamper, TheSecondStringOfABlockStartsFromTheFirstOnesWrite)
{
    const std::u16string target = stampfixture::CopyOfTarget(u"entries");
    StamperHandle handle;
    CreateStamper(handle, target);
    // Entries 4 and 7 share block 33, which is one resource. If the second call started from
    // anything but the first one's result, "demo.qpk" would be gone; the third call shows that an
    // entry already stamped can be stamped again.
    ASSERT_EQ(StampStringEntry(handle, u"demo.qpk", 516, 1036, 1), StampOk);
    ASSERT_EQ(StampStringEntry(handle, u"D\u00e9mo", 519, 1036, 1), StampOk);
    ASSERT_EQ(StampStringEntry(handle, u"D\u00e9mo 2", 519, 1036, 1), StampOk);
    const auto block = Block33(target, 1036);
    EXPECT_EQ(block[4], u"demo.qpk");
    EXPECT_EQ(block[7], u"D\u00e9mo 2");
    // Block 1 of 1033 and block 33 of the other languages are left alone.
    EXPECT_EQ(Block33(target, 1033)[7], u"Application");
    EXPECT_EQ(resbytes::StringEntries(*stampfixture::Resource(target, StringType, ResourceKey::Id(1), 1033))[1],
              u"Block one");
}

TEST(Stamper, FileResourcesEmbedTheWholeFileInUsEnglish)
{
    const std::u16string folder = testfiles::NewFolder(u"file-resource");
    const std::u16string target = stampfixture::CopyOfTarget(u"file-resource-target");
    const std::u16string first = platform::JoinPath(folder, u"first.qpk");
    const std::u16string second = platform::JoinPath(folder, u"second.qpk");
    const std::u16string empty = platform::JoinPath(folder, u"empty.qpk");
    std::string content(70000, '\0');
    // Multiplying by 7 passes through all 256 byte values before repeating, as 7 and 256 share no
    // factor: i = 37 gives 259, kept as 3. The first byte is 0, so a copy that stopped at a zero
    // byte would come out empty, and 70000 bytes exceed a 16-bit length.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(testfiles::Write(first, content));
    ASSERT_TRUE(testfiles::Write(second, "replaced"));
    ASSERT_TRUE(testfiles::Write(empty, ""));
    StamperHandle handle;
    CreateStamper(handle, target);

    ASSERT_EQ(StampFileResource(handle, ResourceType(u"BIN"), first, 300, 1), StampOk);
    EXPECT_EQ(stampfixture::Resource(target, Bin, ResourceKey::Id(300), 1033), Bytes(content));
    ExpectOthersUnchanged(stampfixture::TargetPath(), target, {u"BIN/#300/1033"});
    // The second content replaces the first; the type name is matched without regard to case.
    ASSERT_EQ(StampFileResource(handle, ResourceType(u"bin"), second, 300, 1), StampOk);
    // The resource shrinks from 70000 bytes to 8, so no tail of the earlier content may remain.
    EXPECT_EQ(stampfixture::Resource(target, Bin, ResourceKey::Id(300), 1033), Bytes("replaced"));
    // An empty file is a resource of 0 bytes.
    ASSERT_EQ(StampFileResource(handle, ResourceType(u"BIN"), empty, 300, 1), StampOk);
    // The helper returns an optional, and one without a value is not equal to an empty vector; a
    // resource that was deleted would therefore fail here.
    EXPECT_EQ(stampfixture::Resource(target, Bin, ResourceKey::Id(300), 1033), std::vector<std::uint8_t>{});
    // Without the flag a new id is added; the id's low 16 bits name it.
    ASSERT_EQ(StampFileResource(handle, ResourceType(u"BIN"), second, 0x10000 + 301, 0), StampOk);
    EXPECT_EQ(stampfixture::Resource(target, Bin, ResourceKey::Id(301), 1033), Bytes("replaced"));
}

TEST(Stamper, FileResourcesThatCannotBeWrittenLeaveTheTarget)
{
    const std::u16string folder = testfiles::NewFolder(u"file-refused");
    const std::u16string source = platform::JoinPath(folder, u"p.qpk");
    const std::u16string huge = platform::JoinPath(folder, u"huge.qpk");
    const std::u16string notPe = platform::JoinPath(folder, u"not-pe.exe");
    ASSERT_TRUE(testfiles::Write(source, "package"));
    ASSERT_TRUE(testfiles::Write(notPe, std::string(4096, 'M')));
    // 4 GiB: a resource size cannot hold it, and it must not be cut to its low 32 bits (0).
    {
        ASSERT_TRUE(testfiles::Write(huge, ""));
        std::error_code error;
        // Setting the length avoids building 4 GiB in memory. Cut to 32 bits the size would be 0,
        // which looks like the empty source that the embedding test accepts.
        std::filesystem::resize_file(testfiles::Native(huge), 0x100000000ull, error);
        // Without this stop the source would still be empty on a file system that cannot hold the
        // size, and its row would test the wrong thing.
        ASSERT_FALSE(error) << error.message();
    }
    struct RefusedCase {
        const char* label;
        std::u16string target;
        std::u16string source;
        std::uint32_t id;
        int mustExist;
        int expected;
    };
    // The rows that use this target share one copy, which works because each row checks that its
    // file is unchanged.
    const std::u16string target = stampfixture::CopyOfTarget(u"file-refused-target");
    // In the rows that fail on the target the source is readable, and in the rows that fail on the
    // source BIN 300 is there, so each code has one cause. A file that is no PE image gives
    // StampUpdateFailed even with the flag set, not StampResourceMissing.
    const RefusedCase cases[] = {
        {"must exist, but BIN 301 does not", target, source, 301, 1, StampResourceMissing},
        {"a source of 4 GiB", target, huge, 300, 1, StampSourceNotRead},
        {"a folder as source", target, folder, 300, 1, StampSourceNotOpened},
        {"a target that is no PE image, flag set", notPe, source, 300, 1, StampUpdateFailed},
        {"a target that is no PE image", notPe, source, 300, 0, StampUpdateFailed},
        {"a missing target", platform::JoinPath(folder, u"missing.exe"), source, 300, 0, StampUpdateFailed},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::uint8_t> before = FileBytes(c.target);
        StamperHandle handle;
        CreateStamper(handle, c.target);
        EXPECT_EQ(StampFileResource(handle, ResourceType(u"BIN"), c.source, c.id, c.mustExist), c.expected);
        EXPECT_EQ(FileBytes(c.target), before);
    }
    platform::RemoveFile(huge);
}

TEST(Stamper, AMissingSourceIsNotedInTheDiagnosticFile)
{
    const std::u16string log = platform::DiagnosticLogPath();
    ASSERT_FALSE(log.empty());
    const std::u16string logFolder = platform::RemoveFileSpec(log);
    if (!platform::IsDirectory(logFolder)) {
        ASSERT_TRUE(platform::CreateFolder(logFolder));
    }
    // Old text is put there first so that the comparison below proves the file is replaced and not
    // appended to.
    testfiles::Write(log, "old content that must go");
    const std::u16string target = stampfixture::CopyOfTarget(u"missing-source");
    const std::u16string source = platform::JoinPath(platform::RemoveFileSpec(target), u"gone.qpk");
    StamperHandle handle;
    CreateStamper(handle, target);
    EXPECT_EQ(StampFileResource(handle, ResourceType(u"BIN"), source, 300, 1), StampSourceNotOpened);
    std::string expected = "2\r\nfile ";
    // Each UTF-16 unit is cut to one char, so the comparison holds for source paths of plain
    // ASCII.
    for (const char16_t c : source) expected += static_cast<char>(c);
    EXPECT_EQ(testfiles::Read(log), expected);
    platform::RemoveFile(log);
}

TEST(Stamper, TargetsThatCannotBeLoadedGetEachOperationsCode)
{
    const std::u16string folder = testfiles::NewFolder(u"unloadable");
    const std::u16string garbage = platform::JoinPath(folder, u"garbage.exe");
    const std::u16string cut = platform::JoinPath(folder, u"cut.exe");
    const std::u16string source = platform::JoinPath(folder, u"p.qpk");
    const std::u16string icon = platform::JoinPath(folder, u"i.ico");
    ASSERT_TRUE(testfiles::Write(garbage, std::string(2048, 'Z')));
    // The first half of a real executable keeps its leading bytes but not the whole image, a
    // different failure from 2048 bytes of 'Z'.
    std::vector<std::uint8_t> fixture = FileBytes(stampfixture::TargetPath());
    fixture.resize(fixture.size() / 2);
    ASSERT_TRUE(stampfixture::WriteBytes(cut, fixture));
    ASSERT_TRUE(testfiles::Write(source, "package"));
    // A well-formed icon file, so that the failure of StampIcons comes from the target's group and
    // not from its source.
    ASSERT_TRUE(stampfixture::WriteBytes(icon, resbytes::IcoFile({resbytes::Bitmap(16, 8, 1)})));
    for (const std::u16string& target : {garbage, cut, platform::JoinPath(folder, u"missing.exe")}) {
        SCOPED_TRACE(std::string(target.begin(), target.end()));
        const std::vector<std::uint8_t> before = FileBytes(target);
        StamperHandle handle;
        CreateStamper(handle, target);
        EXPECT_EQ(StampStringEntry(handle, u"x", 519, 1033, 1), StampTargetNotLoadable);
        EXPECT_EQ(StampVersion(handle, u"1.2.3.4"), StampTargetNotLoadable);
        // Called directly because StampVersion already stops at its string step and would not
        // reach the fixed numbers.
        EXPECT_EQ(handle->SetFixedVersion(u"1.2.3.4"), StampUpdateFailed);
        EXPECT_EQ(StampIcons(handle, icon, 100), StampResourceMissing);
        EXPECT_EQ(StampFileResource(handle, ResourceType(u"BIN"), source, 300, 1), StampUpdateFailed);
        // One comparison after all five refusals covers every one of them.
        EXPECT_EQ(FileBytes(target), before);
    }
}
