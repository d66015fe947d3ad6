// Paths far longer than a Windows path buffer: on this host they are ordinary paths.
#include <gtest/gtest.h>

#include <filesystem>

#include "generator/SettingsValidator.h"
#include "support/FileHelpers.h"

using namespace generator;
using settings::GenSettings;

TEST(SettingsValidatorLongPaths, ExistingLongPathIsAcceptedWhole)
{
    std::u16string folder = testfiles::NewFolder(u"long");
    for (int level = 0; level < 4; ++level) folder = platform::JoinPath(folder, std::u16string(200, u'a' + level));
    std::filesystem::create_directories(testfiles::Native(folder));
    ASSERT_TRUE(testfiles::Write(platform::JoinPath(folder, u"demo.qpk"), "x"));
    ASSERT_GT(folder.size(), 800u);

    GenSettings record;
    record.sourceFile = u"\"" + platform::JoinPath(folder, u"demo.qpk") + u"\"";
    ValidationWarnings warnings;
    EXPECT_EQ(SettingsValidator::Check(record, warnings), 0);
    EXPECT_EQ(record.targetPath, folder);
    EXPECT_EQ(record.targetFile, u"demo.exe");
    EXPECT_TRUE(warnings.empty());
}

// A name made up for a too-long one is not tested again, even when the package's name holds a
// character the installer name may not have (possible only where ':' is a file-name character).
TEST(SettingsValidatorLongPaths, ReplacementNameIsNotTestedAgain)
{
    const std::u16string folder = testfiles::NewFolder(u"colon");
    ASSERT_TRUE(testfiles::Write(platform::JoinPath(folder, u"a:b.qpk"), "x"));
    GenSettings record;
    record.sourceFile = platform::JoinPath(folder, u"a:b.qpk");
    record.targetFile = std::u16string(300, u'n');
    record.force = true;
    ValidationWarnings warnings;
    EXPECT_EQ(SettingsValidator::Check(record, warnings), 0);
    EXPECT_EQ(record.targetFile, u"a:b.exe");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings.count(FileNameTooLong) && warnings.at(FileNameTooLong).value.empty());
}
