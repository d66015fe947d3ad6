// Saves that fail after the old settings file exists: a write-protected folder and a target
// that cannot be replaced. Each runs in a child with a mount namespace of its own.
#include <gtest/gtest.h>

#include "settings/GenSettingsFile.h"
#include "support/ScratchFolder.h"

#include "platform/Utf.h"

#include <cstdlib>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace settings;
using platform::ToUtf8;

namespace {

const std::string OldContent = "<PackageInstallerGenerator version=\"old\"><installer sourceFile=\"kept.qpk\"/>"
                               "</PackageInstallerGenerator>";

bool PrivateMounts() { return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0; }

// Exit codes of the children: 0 when everything was as expected, else the step that went wrong.
int SaveIntoReadOnlyFolder(const std::u16string& folder, const std::u16string& target)
{
    const std::string native = ToUtf8(folder);
    if (!PrivateMounts()) return 10;
    if (mount(native.c_str(), native.c_str(), nullptr, MS_BIND, nullptr) != 0) return 11;
    if (mount(nullptr, native.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) return 12;
    GenSettingsFile file;
    file.Set(SourceFile, u"new.qpk");
    if (file.SaveTo(target) != SettingsFileNotWritable) return 20;
    if (ScratchFolder::Read(target) != OldContent) return 21;
    return ScratchFolder::Entries(folder).size() == 1 ? 0 : 22;
}

int SaveOverABusyTarget(const std::u16string& folder, const std::u16string& target, const std::u16string& cover)
{
    if (!PrivateMounts()) return 10;
    // A file mounted over the target: it can be read, but nothing can be renamed over it.
    if (mount(ToUtf8(cover).c_str(), ToUtf8(target).c_str(), nullptr, MS_BIND, nullptr) != 0) return 11;
    GenSettingsFile file;
    file.Set(SourceFile, u"new.qpk");
    if (file.SaveTo(target) != SettingsFileUnreadable) return 20;
    if (ScratchFolder::Read(target) != "cover") return 21;
    return ScratchFolder::Entries(folder).size() == 2 ? 0 : 22;  // the target and the cover, no temporary
}

// The folder read-only, the file in it on a writable mount of its own: rewritten where it is.
int SaveInPlace(const std::u16string& folder, const std::u16string& target)
{
    const std::string native = ToUtf8(folder);
    if (!PrivateMounts()) return 10;
    if (mount(ToUtf8(target).c_str(), ToUtf8(target).c_str(), nullptr, MS_BIND, nullptr) != 0) return 11;
    if (mount(native.c_str(), native.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return 12;
    if (mount(nullptr, native.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) return 13;
    GenSettingsFile file;
    file.Set(SourceFile, u"new.qpk");
    if (file.SaveTo(target) != SettingsFileOk) return 20;
    GenSettingsFile reloaded;
    if (reloaded.LoadFrom(target) != SettingsFileOk || reloaded.sourceFile != u"new.qpk") return 21;
    return ScratchFolder::Entries(folder).size() == 1 ? 0 : 22;
}

class GenSettingsFileMountTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "mount namespaces need root";
        testing::FLAGS_gtest_death_test_style = "threadsafe";
    }
    ScratchFolder scratch;
};

TEST_F(GenSettingsFileMountTest, WriteProtectedFolderKeepsTheOldFile)
{
    const std::u16string target = scratch.Write(u"GenSettings.xml", OldContent);
    EXPECT_EXIT(std::exit(SaveIntoReadOnlyFolder(scratch.Path(), target)), testing::ExitedWithCode(0), "");
    EXPECT_EQ(ScratchFolder::Read(target), OldContent);
}

TEST_F(GenSettingsFileMountTest, FailedReplaceKeepsTheOldFileAndReportsIt)
{
    const std::u16string target = scratch.Write(u"GenSettings.xml", OldContent);
    const std::u16string cover = scratch.Write(u"cover", "cover");
    EXPECT_EXIT(std::exit(SaveOverABusyTarget(scratch.Path(), target, cover)), testing::ExitedWithCode(0), "");
    EXPECT_EQ(ScratchFolder::Read(target), OldContent);
}

TEST_F(GenSettingsFileMountTest, WritableFileInAReadOnlyFolderIsRewrittenInPlace)
{
    const std::u16string target = scratch.Write(u"GenSettings.xml", OldContent);
    EXPECT_EXIT(std::exit(SaveInPlace(scratch.Path(), target)), testing::ExitedWithCode(0), "");
}

} // namespace
