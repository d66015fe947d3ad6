// Reading version information: the translation choice, the fixed block and the strings.
#include <gtest/gtest.h>

#include "pe/ByteWriter.h"
#include "ownversion/FileVersionInfo.h"
#include "formats/VersionInfoBuilder.h"
#include "ownversion/VersionInfoReading.h"

namespace {

// An entry holds the language in its low word and the code page in its high word, so 0x04B00409 is
// language 0x0409 with code page 0x04B0.
std::vector<std::uint8_t> TranslationBytes(std::initializer_list<std::uint32_t> entries)
{
    ByteWriter out;
    for (const std::uint32_t entry : entries) out.PutU32(entry);
    return out.Take();
}

// File and product version differ in every part, so a mix-up of the two shows in the checks. The
// table key and the translations are set apart from each other, which lets a test make them
// disagree.
VersionRecord Record(std::u16string tableKey, std::vector<std::uint32_t> translations)
{
    VersionRecord record;
    record.fileVersion = {1, 2, 3, 4};
    record.productVersion = {5, 6, 7, 8};
    record.tableKey = std::move(tableKey);
    record.translations = std::move(translations);
    record.strings = {{u"CompanyName", u"Company"}, {u"ProductVersion", u"5, 6, 7, 8"},
                      {u"OriginalFileName", u"orig.exe"}, {u"Comments", u""}};
    return record;
}

} // namespace

TEST(FileVersionInfo, TheTranslationFollowsTheUsersLanguage)
{
    struct ChoiceCase {
        const char* label;
        std::uint16_t user;
        std::vector<std::uint8_t> translations;
        std::uint32_t expected;
    };
    // Together the cases fix an order: an exact language beats an earlier entry that shares only
    // the low byte, neutral (language 0) beats English, and English beats the first entry. The low
    // byte alone decides what is English: 0x0109 ends in 09 and counts, though its low ten bits
    // differ from 0x0009.
    const ChoiceCase cases[] = {
        {"German user, U.S. English only: English by its low bits", 0x0407, TranslationBytes({0x04B00409}), 0x04B00409},
        {"British user, German and U.S. English: same low 8 bits", 0x0809, TranslationBytes({0x04B00407, 0x04B00409}),
         0x04B00409},
        {"Japanese user, German and French: the first", 0x0411, TranslationBytes({0x04B00407, 0x04B0040C}),
         0x04B00407},
        {"exact language before an earlier primary match", 0x0807, TranslationBytes({0x04B00407, 0x04E40807}),
         0x04E40807},
        {"neutral before English", 0x0411, TranslationBytes({0x04B00409, 0x04B00000}), 0x04B00000},
        {"eight bits, not ten: 0x0109 counts as English", 0x0411, TranslationBytes({0x04B00407, 0x04B00109}),
         0x04B00109},
        {"a trailing partial entry is ignored", 0x0409, {0x09, 0x04, 0xB0, 0x04, 0x07}, 0x04B00409},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts at zero for each case, so a choice left from the case before cannot pass.
        std::uint32_t chosen = 0;
        ASSERT_TRUE(ChooseTranslation(c.translations, c.user, chosen));
        EXPECT_EQ(chosen, c.expected);
    }
    std::uint32_t chosen = 0;
    // With no entry there is not even a first one to fall back on, so the choice fails.
    EXPECT_FALSE(ChooseTranslation({}, 0x0409, chosen));
}

TEST(FileVersionInfo, FindTranslationComparesSixteenThenEightBits)
{
    const std::uint32_t entries[] = {0x04B00407, 0x04B00809};
    std::uint32_t result = 0;
    // The flag picks the comparison: false needs all sixteen language bits to match, true only the
    // low eight. So 0x0409 misses 0x0809 below until the flag is true, when both end in 09.
    EXPECT_TRUE(FileVersionInfo::FindTranslation(entries, sizeof entries, 0x0809, false, result));
    EXPECT_EQ(result, 0x04B00809u);
    EXPECT_FALSE(FileVersionInfo::FindTranslation(entries, sizeof entries, 0x0409, false, result));
    EXPECT_TRUE(FileVersionInfo::FindTranslation(entries, sizeof entries, 0x0409, true, result));
    EXPECT_EQ(result, 0x04B00809u);
    // The length is in bytes: one entry's worth finds only the first.
    EXPECT_FALSE(FileVersionInfo::FindTranslation(entries, 4, 0x0809, false, result));
    EXPECT_FALSE(FileVersionInfo::FindTranslation(nullptr, 0, 0, true, result));
}

TEST(FileVersionInfo, FillsFixedBlockAndStringsFromTheChosenTable)
{
    FileVersionInfo info;
    const std::vector<std::uint8_t> blob = SerializeVersionItem(VersionInfoTree(Record(u"040904b0", {0x04B00409})));
    // The user's language 0x0407 is not in the blob, so the strings are reached through the
    // fallback to the English entry. Its table key is the language followed by the code page,
    // 040904b0, the reverse of the order in the number 0x04B00409.
    FillFromVersionBuffer(info, blob, 0x0407);
    EXPECT_EQ(info.fixedInfo[0], 0xFEEF04BDu);
    EXPECT_EQ(info.fixedInfo[2], 0x00010002u);
    EXPECT_EQ(info.fixedInfo[3], 0x00030004u);
    EXPECT_EQ(info.fixedInfo[4], 0x00050006u);
    EXPECT_EQ(info.fixedInfo[5], 0x00070008u);
    EXPECT_EQ(info.GetProductVersion(), u"5, 6, 7, 8");
    EXPECT_EQ(info.strings[0], u"Company");
    EXPECT_EQ(info.strings[5], u"orig.exe");
    EXPECT_EQ(info.strings[8], u"");   // present but empty reads as absent
    EXPECT_EQ(info.strings[6], u"");   // ProductName absent

    info.Reset();
    EXPECT_EQ(info.fixedInfo, (std::array<std::uint32_t, 13>{}));
    EXPECT_EQ(info.GetProductVersion(), u"");
}

TEST(FileVersionInfo, MissingPartsLeaveTheirFieldsEmpty)
{
    struct PartCase {
        const char* label;
        VersionItem tree;
        bool fixed;
        std::u16string productVersion;
    };
    VersionItem shortFixed = VersionInfoTree(Record(u"040904b0", {0x04B00409}));
    // The fixed block is 13 values of four bytes, 52 in all. At 48 it lacks the last one, and the
    // whole block is dropped: even the signature, which lies within the 48 bytes, is expected to
    // read as 0. The length is a field of its own and has to be cut along with the bytes.
    shortFixed.value.resize(48);
    shortFixed.valueLength = 48;
    VersionItem noTranslation = VersionInfoTree(Record(u"040904b0", {0x04B00409}));
    // Without the translation no table is chosen, although the string table itself is still in the
    // tree.
    noTranslation.children.pop_back();
    const PartCase cases[] = {
        {"fixed block of 48 bytes: strings still read", shortFixed, false, u"5, 6, 7, 8"},
        {"no translation: no strings", noTranslation, true, u""},
        {"translation names a table that is not there", VersionInfoTree(Record(u"040904b0", {0x04B00407})), true, u""},
        {"table keys match without regard to case", VersionInfoTree(Record(u"040904B0", {0x04B00409})), true,
         u"5, 6, 7, 8"},
    };
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.label);
        FileVersionInfo info;
        FillFromVersionBuffer(info, SerializeVersionItem(c.tree), 0x0409);
        EXPECT_EQ(info.fixedInfo[0], c.fixed ? 0xFEEF04BDu : 0u);
        EXPECT_EQ(info.GetProductVersion(), c.productVersion);
    }
}

TEST(FileVersionInfo, AFileWithoutVersionInformationReadsAsReset)
{
    FileVersionInfo info;
    // Old values are planted first, to show that a failed read clears the object instead of
    // leaving the previous file's data in it.
    info.strings[7] = u"stale";
    info.fixedInfo[0] = 1;
    EXPECT_FALSE(info.ReadFromFile(u"no-such-file.exe"));
    EXPECT_EQ(info.GetProductVersion(), u"");
    EXPECT_EQ(info.fixedInfo[0], 0u);
}

TEST(FileVersionInfo, TheProgramsOwnRecordHoldsItsVersion)
{
    FileVersionInfo info;
    FillFromVersionBuffer(info, BuiltInVersionInfo(), 0x0407);
    EXPECT_EQ(info.GetProductVersion(), u"1, 0, 0, 1");
    EXPECT_EQ(info.strings[2], u"1, 0, 0, 1");
    // Version 1, 0, 0, 1 packs into 0x00010000 for the first two parts and 0x00000001 for the last
    // two.
    EXPECT_EQ(info.fixedInfo[2], 0x00010000u);
    EXPECT_EQ(info.fixedInfo[3], 0x00000001u);
}
