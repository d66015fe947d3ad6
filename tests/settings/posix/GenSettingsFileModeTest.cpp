// A save replaces the settings file by a new one; the new file must keep the old one's mode.
#include <gtest/gtest.h>

#include "platform/Utf.h"
#include "settings/GenSettingsFile.h"
#include "support/ScratchFolder.h"

#include <sys/stat.h>

using namespace settings;
using platform::ToUtf8;

namespace {

mode_t ModeOf(const std::u16string& path)
{
    struct stat info {};
    return stat(ToUtf8(path).c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(GenSettingsFileMode, ReplacedFileKeepsItsMode)
{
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
    const mode_t previous = umask(027);
    GenSettingsFile file;
    const std::u16string path = scratch.File(u"GenSettings.xml");
    const int result = file.SaveTo(path);
    umask(previous);
    ASSERT_EQ(result, SettingsFileOk);
    EXPECT_EQ(ModeOf(path), 0640);
}

} // namespace
