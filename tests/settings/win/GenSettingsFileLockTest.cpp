// A save over a settings file that another program holds open must leave that file as it was.
#include <gtest/gtest.h>

#include "platform/Utf.h"
#include "settings/GenSettingsFile.h"
#include "support/ScratchFolder.h"

#include <windows.h>

using namespace settings;
using platform::ToWide;


TEST(GenSettingsFileLock, HeldTargetKeepsItsContent)
{
    ScratchFolder scratch;
    const std::string old = "<PackageInstallerGenerator><installer sourceFile=\"kept.qpk\"/></PackageInstallerGenerator>";
    const std::u16string target = scratch.Write(u"GenSettings.xml", old);
    const HANDLE held = CreateFileW(ToWide(target).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    GenSettingsFile file;
    file.Set(SourceFile, u"new.qpk");
    EXPECT_EQ(file.SaveTo(target), SettingsFileUnreadable);
    CloseHandle(held);

    EXPECT_EQ(ScratchFolder::Read(target), old);
    EXPECT_EQ(ScratchFolder::Entries(scratch.Path()).size(), 1u);  // no temporary left behind
}
