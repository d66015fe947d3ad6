// Host services that behave alike on both hosts.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "support/FileHelpers.h"

using testfiles::Sep;

TEST(Platform, RemoveFileSpecDropsTheLastComponent)
{
    EXPECT_EQ(platform::RemoveFileSpec(Sep(u"a|b|c.exe")), Sep(u"a|b"));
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
    EXPECT_FALSE(platform::CreateFolder(folder));
    EXPECT_FALSE(platform::CreateFolder(platform::JoinPath(file, u"sub")));  // parent is a file
}

TEST(Platform, CopyRenameAndRemoveReplaceWholeFiles)
{
    const std::u16string folder = testfiles::NewFolder(u"copy");
    const std::u16string a = platform::JoinPath(folder, u"a.bin");
    const std::u16string b = platform::JoinPath(folder, u"b.bin");
    const std::string bytes("\0\x01\xff long enough to matter", 26);
    ASSERT_TRUE(testfiles::Write(a, bytes));
    ASSERT_TRUE(testfiles::Write(b, "older and longer content than a"));
    EXPECT_TRUE(platform::CopyFileReplacing(a, b));
    EXPECT_EQ(testfiles::Read(b), bytes);
    EXPECT_FALSE(platform::CopyFileReplacing(platform::JoinPath(folder, u"missing"), b));
    EXPECT_EQ(testfiles::Read(b), bytes);

    const std::u16string sibling = platform::SiblingTempPath(b);
    EXPECT_EQ(platform::RemoveFileSpec(sibling), folder);
    EXPECT_FALSE(platform::PathExists(sibling));
    ASSERT_TRUE(testfiles::Write(sibling, "new"));
    EXPECT_TRUE(platform::RenameReplacing(sibling, b));
    EXPECT_EQ(testfiles::Read(b), "new");
    EXPECT_TRUE(platform::RemoveFile(b));
    EXPECT_FALSE(platform::PathExists(b));
    EXPECT_FALSE(platform::RemoveFile(b));
}

TEST(Platform, InstanceMarkerIsHeldUntilClosed)
{
    const std::u16string name = u"Global\\PackwrightTestMarker";
    bool exists = true;
    const platform::InstanceHandle first = platform::CreateInstanceMarker(name, exists);
    EXPECT_FALSE(exists);
    EXPECT_NE(first, 0);

    bool secondExists = false;
    const platform::InstanceHandle second = platform::CreateInstanceMarker(name, secondExists);
    EXPECT_TRUE(secondExists);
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
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), platform::PathSeparator);
    EXPECT_TRUE(platform::IsDirectory(folder));
    EXPECT_EQ(platform::TempFolder(), folder);
}
