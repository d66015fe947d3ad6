// Host services that behave alike on both hosts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Platform.h"
#include "platform/Utf.h"
#include "support/FileHelpers.h"

using namespace platform;

using testfiles::Sep;

// Exercises the host layer on real files: path splitting, existence tests, copying, renaming,
// instance markers, the temp folder and streamed output. The file tests work in folders from
// testfiles::NewFolder, and set up and read back content with the testfiles helpers, so the
// platform calls are not checked against themselves. The range test writes through an OutputFile
// while an InputFile stays open as its source, once within one folder and, where possible, once
// across file systems.
TEST(Platform, RemoveFileSpecDropsTheLastComponent)
{
    EXPECT_EQ(platform::RemoveFileSpec(Sep(u"a|b|c.exe")), Sep(u"a|b"));
    // A bare name and an empty path both give an empty folder, so a caller must be ready for an
    // empty result.
    EXPECT_EQ(platform::RemoveFileSpec(u"c.exe"), u"");
    EXPECT_EQ(platform::RemoveFileSpec(u""), u"");
    EXPECT_EQ(platform::RemoveFileSpec(platform::ExecutablePath()).empty(), false);
}

TEST(Platform, ExistenceTestsCountFoldersAsExisting)
{
    const std::u16string folder = testfiles::NewFolder(u"exist");
    const std::u16string file = platform::JoinPath(folder, u"f.txt");
    ASSERT_TRUE(testfiles::Write(file, "x"));
    EXPECT_TRUE(platform::PathExists(folder));
    EXPECT_TRUE(platform::PathExists(file));
    EXPECT_TRUE(platform::IsDirectory(folder));
    EXPECT_FALSE(platform::IsDirectory(file));
    EXPECT_FALSE(platform::PathExists(platform::JoinPath(folder, u"missing")));
    EXPECT_FALSE(platform::PathExists(u""));
    // False also means that the folder is already there, so the result alone does not tell whether
    // the folder can be used.
    EXPECT_FALSE(platform::CreateFolder(folder));
    EXPECT_FALSE(platform::CreateFolder(platform::JoinPath(file, u"sub")));  // parent is a file
}

TEST(Platform, CopyRenameAndRemoveReplaceWholeFiles)
{
    const std::u16string folder = testfiles::NewFolder(u"copy");
    const std::u16string a = platform::JoinPath(folder, u"a.bin");
    const std::u16string b = platform::JoinPath(folder, u"b.bin");
    // The explicit length keeps the leading NUL, which would otherwise end the string at once.
    const std::string bytes("\0\x01\xff long enough to matter", 26);
    ASSERT_TRUE(testfiles::Write(a, bytes));
    // At 31 bytes this is longer than the 26 copied over it, so a copy that did not cut the target
    // would leave five old bytes at the end.
    ASSERT_TRUE(testfiles::Write(b, "older and longer content than a"));
    EXPECT_TRUE(platform::CopyFileReplacing(a, b));
    EXPECT_EQ(testfiles::Read(b), bytes);
    // A missing source must fail without touching the target, which is why b is read once more
    // below.
    EXPECT_FALSE(platform::CopyFileReplacing(platform::JoinPath(folder, u"missing"), b));
    EXPECT_EQ(testfiles::Read(b), bytes);

    // Only a name is made here, no file. It lies in the target's own folder, so the rename stays
    // within one file system.
    const std::u16string sibling = platform::SiblingTempPath(b);
    EXPECT_EQ(platform::RemoveFileSpec(sibling), folder);
    EXPECT_FALSE(platform::PathExists(sibling));
    ASSERT_TRUE(testfiles::Write(sibling, "new"));
    EXPECT_TRUE(platform::RenameReplacing(sibling, b));
    EXPECT_EQ(testfiles::Read(b), "new");
    EXPECT_TRUE(platform::RemoveFile(b));
    EXPECT_FALSE(platform::PathExists(b));
    // Removing what is no longer there counts as a failure, not as done.
    EXPECT_FALSE(platform::RemoveFile(b));
}

TEST(Platform, RenameOverScratchLeavesOneFileWhateverHappens)
{
    const std::u16string folder = testfiles::NewFolder(u"scratch");
    const std::u16string target = platform::JoinPath(folder, u"copy.exe");
    const std::u16string next = platform::JoinPath(folder, u"next.tmp");
    // Lists the whole folder, so a backup or temporary file left behind by the rename would show
    // up. The order of a directory listing is unspecified, which does not matter while one entry
    // is expected.
    const auto names = [&] {
        std::vector<std::u16string> found;
        for (const auto& entry : std::filesystem::directory_iterator(testfiles::Native(folder)))
            found.push_back(entry.path().filename().u16string());
        return found;
    };
    ASSERT_TRUE(testfiles::Write(next, "first"));
    EXPECT_TRUE(platform::RenameOverScratch(next, target));   // nothing there yet
    ASSERT_TRUE(testfiles::Write(next, "second"));
    EXPECT_TRUE(platform::RenameOverScratch(next, target));
    EXPECT_EQ(testfiles::Read(target), "second");
    EXPECT_EQ(names(), std::vector<std::u16string>{u"copy.exe"});

    // A new file that cannot move leaves the old one in place, under its name.
    EXPECT_FALSE(platform::RenameOverScratch(platform::JoinPath(folder, u"missing.tmp"), target));
    EXPECT_EQ(testfiles::Read(target), "second");
    EXPECT_EQ(names(), std::vector<std::u16string>{u"copy.exe"});
}

TEST(Platform, InstanceMarkerIsHeldUntilClosed)
{
    const std::u16string name = u"Global\\PackwrightTestMarker";
    // Each flag starts with the opposite of the expected value, so the test passes only if the
    // call really writes it.
    bool exists = true;
    const platform::InstanceHandle first = platform::CreateInstanceMarker(name, exists);
    EXPECT_FALSE(exists);
    EXPECT_NE(first, 0);

    bool secondExists = false;
    const platform::InstanceHandle second = platform::CreateInstanceMarker(name, secondExists);
    EXPECT_TRUE(secondExists);
    // Closing the second handle and then the first leaves no holder, so the third call finds the
    // name free again.
    platform::CloseInstanceMarker(second);

    platform::CloseInstanceMarker(first);
    bool thirdExists = true;
    const platform::InstanceHandle third = platform::CreateInstanceMarker(name, thirdExists);
    EXPECT_FALSE(thirdExists);
    platform::CloseInstanceMarker(third);
}

TEST(Platform, TempFolderEndsWithSeparator)
{
    const std::u16string folder = platform::TempFolder();
    // Must stop the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), platform::PathSeparator);
    EXPECT_TRUE(platform::IsDirectory(folder));
    // A second call gives the same folder, so parts of one run can ask for it independently.
    EXPECT_EQ(platform::TempFolder(), folder);
}

namespace {

// Makes test bytes that reveal a shifted copy. The product alone repeats every 256 bytes; the
// shifted index changes every 512, so byte 0 is 0 and byte 512 is 1.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
    return bytes;
}

// A range of another file between written bytes, with a patch over bytes written before it.
void ExpectRangeCopied(const std::u16string& sourceFolder, const std::u16string& targetFolder)
{
    const std::string source = Pattern((3u << 20) + 777);   // more than one chunk of any fallback
    const std::u16string from = platform::JoinPath(sourceFolder, u"source.bin");
    const std::u16string to = platform::JoinPath(targetFolder, u"target.bin");
    ASSERT_TRUE(testfiles::Write(from, source));
    platform::InputFile in;
    ASSERT_TRUE(in.Open(from));
    // Neither number is a multiple of a page or block size. The range ends at 12345 + 2621443 =
    // 2633788, inside the 3146505 bytes of the source.
    const std::size_t offset = 12345, length = (5u << 19) + 3;
    for (const platform::Durability durability : {platform::Durability::Synced, platform::Durability::Scratch}) {
        platform::OutputFile out;
        ASSERT_TRUE(out.Create(to, durability));
        EXPECT_TRUE(out.Write("head", 4));
        // The range lands at the current write position, after the four bytes of "head", and moves
        // it on, so "tail" follows directly.
        EXPECT_TRUE(out.CopyFrom(in, offset, length));
        EXPECT_TRUE(out.Write("tail", 4));
        // Overwrites offsets 1 and 2, turning "head" into "hEAd", although those bytes were
        // written long before.
        EXPECT_TRUE(out.WriteAt(1, "EA", 2));
        EXPECT_TRUE(out.Close());
        EXPECT_EQ(testfiles::Read(to), "hEAd" + source.substr(offset, length) + "tail");
    }

    // A range past the source's end fails, and so does everything after it.
    platform::OutputFile out;
    ASSERT_TRUE(out.Create(to));
    // Ten bytes are left from this offset, so eleven is one too many. The failure sticks to the
    // file: the later write and Close report it too.
    EXPECT_FALSE(out.CopyFrom(in, source.size() - 10, 11));
    EXPECT_FALSE(out.Write("x", 1));
    EXPECT_FALSE(out.Close());
    EXPECT_TRUE(platform::SyncFile(from));
    EXPECT_FALSE(platform::SyncFile(platform::JoinPath(sourceFolder, u"missing.bin")));
}

} // namespace

TEST(Platform, OutputFileCopiesARangeOfAnotherFile)
{
    const std::u16string folder = testfiles::NewFolder(u"range");
    ExpectRangeCopied(folder, folder);
#ifndef _WIN32
    // From another file system the kernel cannot copy; the bytes go through memory instead.
    char shm[] = "/dev/shm/pw-range-XXXXXX";
    // mkdtemp fills in the X characters in place and returns null where the folder cannot be made;
    // the cross-file-system half is then skipped.
    if (mkdtemp(shm)) {
        ExpectRangeCopied(FromUtf8(shm), folder);
        // Runs even if the helper stops early, because a failed ASSERT returns only from the
        // function it stands in.
        std::filesystem::remove_all(shm);
    }
#endif
}
