// The settings record: construction, per-language fallbacks and copies.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "settings/GenSettings.h"

TEST(GenSettings, NewRecordHasDefaults)
{
    const GenSettings record;
    for (int key = SourceFile; key <= IconPath; ++key) EXPECT_EQ(record.Get(key), u"") << key;
    EXPECT_EQ(record.generatorFolder, platform::RemoveFileSpec(platform::ExecutablePath()));
    EXPECT_FALSE(record.generatorFolder.empty());
    EXPECT_EQ(record.packageExtension, u"qpk");
    EXPECT_EQ(record.installerExtension, u"exe");
    EXPECT_EQ(record.iconExtension, u"ico");
    ASSERT_EQ(record.displayNameSet.size(), 7u);
    for (std::uint16_t language : SupportedLanguages) EXPECT_EQ(record.displayNameSet.at(language), 0);
    EXPECT_TRUE(record.displayNames.empty());
    EXPECT_EQ(record.force + record.targetFileDefaulted + record.displayNameDefaulted + record.versionDefaulted, 0);
}

TEST(GenSettings, DisplayNameFallsBackPerLanguage)
{
    GenSettings record;
    record.Set(DisplayName, u"Notes");
    EXPECT_EQ(record.Get(DisplayName, 1031), u"Notes");

    record.Set(DisplayName, u"Notizen", 1031, 1);
    EXPECT_EQ(record.Get(DisplayName, 1031), u"Notizen");
    EXPECT_EQ(record.Get(DisplayName, 0), u"Notes");
    EXPECT_EQ(record.displayNameSet.at(1031), 1);

    // An entry of its own wins even when empty.
    record.Set(DisplayName, u"", 1036, 1);
    EXPECT_EQ(record.Get(DisplayName, 1036), u"");

    // Flag 0 stores the name but does not mark the language as set.
    record.Set(DisplayName, u"Nombre", 3082, 0);
    EXPECT_EQ(record.Get(DisplayName, 3082), u"Nombre");
    EXPECT_EQ(record.displayNameSet.at(3082), 0);
}

TEST(GenSettings, KeysOutsideTheTableDoNothing)
{
    GenSettings record;
    record.Set(6, u"x");
    record.Set(-1, u"x");
    EXPECT_EQ(record.Get(6), u"");
    EXPECT_EQ(record.Get(-1), u"");
    record.targetFileDefaulted = record.displayNameDefaulted = record.versionDefaulted = 1;
    for (int key : {0, 1, 5, 6}) EXPECT_EQ(record.WasDefaulted(key), 0) << key;
    EXPECT_EQ(record.WasDefaulted(TargetFile), 1);
    EXPECT_EQ(record.WasDefaulted(DisplayName), 1);
    EXPECT_EQ(record.WasDefaulted(Version), 1);
}

// The copies are the compiler's; what can break is a member that shares its state between copies.
TEST(GenSettings, CopiesReplaceLanguageMapsAndShareNothing)
{
    GenSettings source;
    source.Set(SourceFile, u"a.qpk");
    source.Set(DisplayName, u"Deutsch", 1031, 1);
    GenSettings target;
    target.Set(DisplayName, u"Italiano", 1040, 1);

    target = source;
    const GenSettings copy(source);
    EXPECT_EQ(target.displayNames.count(1040), 0u);
    EXPECT_EQ(target.displayNameSet.at(1040), 0);
    EXPECT_EQ(target.Get(DisplayName, 1031), u"Deutsch");

    source.Set(DisplayName, u"Changed", 1031, 1);
    source.Set(SourceFile, u"b.qpk");
    const GenSettings* copies[] = {&target, &copy};
    for (const GenSettings* kept : copies) {
        EXPECT_EQ(kept->Get(DisplayName, 1031), u"Deutsch");
        EXPECT_EQ(kept->Get(SourceFile), u"a.qpk");
    }
}
