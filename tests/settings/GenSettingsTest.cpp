// The settings record: construction, per-language fallbacks and copies.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "settings/GenSettings.h"

using namespace settings;

// The record is const, so the test also requires that reading works without changing anything.
TEST(GenSettings, NewRecordHasDefaults)
{
    const GenSettings record;
    // Runs by number from SourceFile to IconPath and so needs the keys between them to be
    // consecutive. Get answers an unset key with an empty string.
    for (int key = SourceFile; key <= IconPath; ++key) EXPECT_EQ(record.Get(key), u"") << key;
    // The folder is that of the running program, which here is the test program itself.
    EXPECT_EQ(record.generatorFolder, platform::RemoveFileSpec(platform::ExecutablePath()));
    EXPECT_FALSE(record.generatorFolder.empty());
    EXPECT_EQ(record.packageExtension, u"qpk");
    EXPECT_EQ(record.installerExtension, u"exe");
    EXPECT_EQ(record.iconExtension, u"ico");
    // Each supported language has an entry from the start, set to false. The size is asserted
    // first because at() throws where an entry is missing.
    ASSERT_EQ(record.displayNameSet.size(), 7u);
    for (std::uint16_t language : SupportedLanguages) EXPECT_FALSE(record.displayNameSet.at(language));
    EXPECT_TRUE(record.displayNames.empty());
    // One check for four flags: all must be false.
    EXPECT_FALSE(record.force || record.targetFileDefaulted || record.displayNameDefaulted || record.versionDefaulted);
}

// Covers the order of lookup: a language's own entry first, then the general name.
TEST(GenSettings, DisplayNameFallsBackPerLanguage)
{
    GenSettings record;
    record.Set(DisplayName, u"Notes");
    EXPECT_EQ(record.Get(DisplayName, 1031), u"Notes");

    record.Set(DisplayName, u"Notizen", 1031, true);
    EXPECT_EQ(record.Get(DisplayName, 1031), u"Notizen");
    // Language 0 reads the general name, which setting 1031 must leave alone.
    EXPECT_EQ(record.Get(DisplayName, 0), u"Notes");
    EXPECT_TRUE(record.displayNameSet.at(1031));

    // An entry of its own wins even when empty.
    record.Set(DisplayName, u"", 1036, true);
    EXPECT_EQ(record.Get(DisplayName, 1036), u"");

    // Flag 0 stores the name but does not mark the language as set.
    record.Set(DisplayName, u"Nombre", 3082, false);
    EXPECT_EQ(record.Get(DisplayName, 3082), u"Nombre");
    EXPECT_FALSE(record.displayNameSet.at(3082));
}

// A key out of range is ignored when setting and reads as empty, so callers get no error to
// handle.
TEST(GenSettings, KeysOutsideTheTableDoNothing)
{
    GenSettings record;
    record.Set(6, u"x");
    record.Set(-1, u"x");
    EXPECT_EQ(record.Get(6), u"");
    EXPECT_EQ(record.Get(-1), u"");
    // All three flags are raised at once, so the false answers for the other keys show that
    // WasDefaulted goes by the key and does not just report that some flag is set.
    record.targetFileDefaulted = record.displayNameDefaulted = record.versionDefaulted = true;
    for (int key : {0, 1, 5, 6}) EXPECT_FALSE(record.WasDefaulted(key)) << key;
    EXPECT_TRUE(record.WasDefaulted(TargetFile));
    EXPECT_TRUE(record.WasDefaulted(DisplayName));
    EXPECT_TRUE(record.WasDefaulted(Version));
}

// The copies are the compiler's; what can break is a member that shares its state between copies.
TEST(GenSettings, CopiesReplaceLanguageMapsAndShareNothing)
{
    // Source and target start with different languages, which makes a merge distinguishable from a
    // replacement.
    GenSettings source;
    source.Set(SourceFile, u"a.qpk");
    source.Set(DisplayName, u"Deutsch", 1031, true);
    GenSettings target;
    target.Set(DisplayName, u"Italiano", 1040, true);

    // Assignment and copy construction are two separate paths, so both are used. Afterwards 1040
    // must be gone from the target, name and flag alike.
    target = source;
    const GenSettings copy(source);
    EXPECT_EQ(target.displayNames.count(1040), 0u);
    EXPECT_FALSE(target.displayNameSet.at(1040));
    EXPECT_EQ(target.Get(DisplayName, 1031), u"Deutsch");

    // Changed only after copying: a map or string shared with a copy would now show the new value
    // there.
    source.Set(DisplayName, u"Changed", 1031, true);
    source.Set(SourceFile, u"b.qpk");
    // Holds pointers, so the loop examines the two copies themselves and not further copies of
    // them.
    const GenSettings* copies[] = {&target, &copy};
    for (const GenSettings* kept : copies) {
        EXPECT_EQ(kept->Get(DisplayName, 1031), u"Deutsch");
        EXPECT_EQ(kept->Get(SourceFile), u"a.qpk");
    }
}
