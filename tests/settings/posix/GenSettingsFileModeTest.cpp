// A save replaces the settings file by a new one; the new file must keep the old one's mode.
#include <gtest/gtest.h>

#include "platform/Utf.h"
#include "settings/GenSettingsFile.h"
#include "support/ScratchFolder.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace settings;
using platform::ToUtf8;

namespace {

// Saves settings over an existing file, to a new path and through a symbolic link, then compares
// the permission bits on disk with those expected. ModeOf follows links and gives 0 when stat
// fails, so a missing file shows up as a mismatch, as no case expects mode 0. The umask belongs to
// the whole process, so the cases that change it put it back before the next assertion, which
// could otherwise return early and leave it changed for later tests.
mode_t ModeOf(const std::u16string& path)
{
    struct stat info {};
    return stat(ToUtf8(path).c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(GenSettingsFileMode, ReplacedFileKeepsItsMode)
{
    // 0444 denies writing even to the owner, yet the save must succeed: replacing a file needs
    // write access to its folder, not to the file.
    for (const mode_t mode : {0600, 0640, 0444, 0755}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        ScratchFolder scratch;
        const std::u16string path = scratch.Write(u"GenSettings.xml", "<PackageInstallerGenerator/>");
        ASSERT_EQ(chmod(ToUtf8(path).c_str(), mode), 0);
        GenSettingsFile file;
        file.Set(SourceFile, u"new.qpk");
        ASSERT_EQ(file.SaveTo(path), SettingsFileOk);
        EXPECT_EQ(ModeOf(path), mode);
        GenSettingsFile reloaded;
        ASSERT_EQ(reloaded.LoadFrom(path), SettingsFileOk);
        EXPECT_EQ(reloaded.sourceFile, u"new.qpk");
    }
}

TEST(GenSettingsFileMode, NewFileFollowsTheUmask)
{
    ScratchFolder scratch;
    // A new file starts from 0666, and 0666 & ~027 leaves the 0640 expected below.
    const mode_t previous = umask(027);
    GenSettingsFile file;
    const std::u16string path = scratch.File(u"GenSettings.xml");
    const int result = file.SaveTo(path);
    umask(previous);
    ASSERT_EQ(result, SettingsFileOk);
    EXPECT_EQ(ModeOf(path), 0640);
}

TEST(GenSettingsFileMode, FileOfAnotherOwnerHandsOverNoWriteBits)
{
    if (geteuid() != 0) GTEST_SKIP() << "a file of another owner needs root";
    ScratchFolder scratch;
    const std::u16string path = scratch.Write(u"GenSettings.xml", "<PackageInstallerGenerator/>");
    ASSERT_EQ(chmod(ToUtf8(path).c_str(), 0666), 0);
    ASSERT_EQ(chown(ToUtf8(path).c_str(), 65534, 65534), 0);
    const mode_t previous = umask(022);
    GenSettingsFile file;
    const int result = file.SaveTo(path);
    umask(previous);
    ASSERT_EQ(result, SettingsFileOk);
    struct stat info {};
    ASSERT_EQ(stat(ToUtf8(path).c_str(), &info), 0);
    // The old 0666 must not carry over: 0666 & ~022 is 0644, and the new file belongs to the user
    // who saved it.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(info.st_uid, geteuid());
}

TEST(GenSettingsFileMode, LinkStaysALinkAndItsTargetIsSaved)
{
    ScratchFolder scratch;
    ASSERT_EQ(mkdir(ToUtf8(scratch.File(u"real")).c_str(), 0700), 0);
    const std::u16string target = scratch.Write(u"real/settings.xml", "<PackageInstallerGenerator/>");
    ASSERT_EQ(chmod(ToUtf8(target).c_str(), 0640), 0);
    const std::u16string link = scratch.File(u"GenSettings.xml");
    // The link text is relative, so it resolves against the folder of the link and not the working
    // directory.
    ASSERT_EQ(symlink("real/settings.xml", ToUtf8(link).c_str()), 0);
    GenSettingsFile file;
    file.Set(SourceFile, u"linked.qpk");
    ASSERT_EQ(file.SaveTo(link), SettingsFileOk);

    struct stat info {};
    // lstat looks at the link itself, where stat would follow it and hide a link replaced by a
    // plain file.
    ASSERT_EQ(lstat(ToUtf8(link).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ModeOf(target), 0640u);
    GenSettingsFile reloaded;
    ASSERT_EQ(reloaded.LoadFrom(target), SettingsFileOk);
    EXPECT_EQ(reloaded.sourceFile, u"linked.qpk");
    // The temporary went beside the target, and nothing is left of it.
    EXPECT_EQ(ScratchFolder::Entries(scratch.File(u"real")).size(), 1u);
    // The two entries are the folder "real" and the link.
    EXPECT_EQ(ScratchFolder::Entries(scratch.Path()).size(), 2u);
}

} // namespace
